#pragma once

// A scene resource imported from OBJ text written in a temporary folder (mounted as an archive, through which
// the import reads), with known material uids.
#include "archive/src/FileSystemArchive.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceScene.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace Qvx::test {

class ObjSceneFixture
{
public:
    // The scene of `obj` (and `mtl`, "scene.mtl" when the OBJ names it), loaded unless `load` is false; null
    // when a file cannot be written.
    Owner<ResourceScene> import(const QByteArray& obj, const QByteArray& mtl, const QHash<QByteArray, uint64_t>& uids,
        bool splitPerUdim = false, bool load = true)
    {
        if (!folder) {
            folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
            if (!folder->mount())
                return Owner<ResourceScene>();
        }
        if (!write(QStringLiteral("scene.obj"), obj) || !write(QStringLiteral("scene.mtl"), mtl))
            return Owner<ResourceScene>();
        Owner<ResourceScene> scene
            = ownScene(QStringLiteral("scene"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("scene.obj"))));
        scene->setMetaData(SceneKeys::splitMeshesPerUdim(), splitPerUdim);
        scene->setLoadOptions(ResourceScene::IMPORT_NORMALIZED, 0, uids);
        if (load)
            scene->load();
        return scene;
    }

    QTemporaryDir dir;
    std::unique_ptr<FileSystemArchive> folder;

private:
    bool write(const QString& name, const QByteArray& text)
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
};

} // namespace Qvx::test
