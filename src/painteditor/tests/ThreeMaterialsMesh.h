#pragma once

// A mesh of the viewport tests, as OBJ text with its material library, and the GL manager, folder and scene
// resource that the scene tests import it through.
#include "archive/src/FileSystemArchive.h"
#include "oglutils/src/QGLManager_.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ShaderResources.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace Qvx::test {

// Three materials side by side in the plane z = 0, facing +z: Wood on the left, Metal in the middle, Bare on the
// right, two triangles each.
inline constexpr char kThreeMaterialsObj[] = R"(mtllib three.mtl
v -3 -1 0
v -1 -1 0
v -1 1 0
v -3 1 0
v 1 -1 0
v 1 1 0
v 3 -1 0
v 3 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
usemtl Wood
f 1/1/1 2/2/1 3/3/1
f 1/1/1 3/3/1 4/4/1
usemtl Metal
f 2/1/1 5/2/1 6/3/1
f 2/1/1 6/3/1 3/4/1
usemtl Bare
f 5/1/1 7/2/1 8/3/1
f 5/1/1 8/3/1 6/4/1
)";
inline constexpr char kThreeMaterialsMtl[] = "newmtl Wood\nKd 1 0 0\nnewmtl Metal\nKd 0 1 0\nnewmtl Bare\nKd 0 0 1\n";

// The OpenGL manager with a context for the calling thread, a folder holding the mesh, and its scene resource
// whose materials take the given uids.
class ThreeMaterialsScene
{
public:
    // Empty on success, else why the scene could not be made.
    QString start(const QHash<QByteArray, uint64_t>& uids)
    {
        initShaderResources();
        manager = std::make_unique<QGLManager_>();
        QString message;
        if (!manager->isInitialized(&message))
            return message.isEmpty() ? QStringLiteral("no usable OpenGL") : message;
        manager->createThreadContext(QThread::currentThread(), false);
        manager->runInContext([] {});
        if (!dir.isValid())
            return QStringLiteral("no temporary folder");
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        if (!folder->mount())
            return QStringLiteral("the folder does not mount");
        resources = registry.createContext(QStringLiteral("meshes"), folder.get());
        for (const auto& [name, text] :
            { std::make_pair("three.obj", kThreeMaterialsObj), std::make_pair("three.mtl", kThreeMaterialsMtl) }) {
            QFile out(dir.filePath(QString::fromLatin1(name)));
            if (!out.open(QIODevice::WriteOnly))
                return QStringLiteral("cannot write ") + QString::fromLatin1(name);
            out.write(text);
        }
        scene = ownResource(
            new ResourceScene(QStringLiteral("three.obj"), QUrl::fromLocalFile(dir.filePath("three.obj")), resources));
        scene->setLoadOptions(ResourceScene::IMPORT_NORMALIZED, 0, uids);
        return QString();
    }
    // The scene, the folder and the manager go, in that order.
    void stop()
    {
        scene = Owner<ResourceScene>();
        folder.reset();
        manager.reset();
    }

    std::unique_ptr<QGLManager_> manager;
    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* resources = nullptr;
    Owner<ResourceScene> scene;
    ecs::World world;
};

} // namespace Qvx::test
