#pragma once

// A shelf for preset tests: a folder archive with one image resource in it, and the Qt messages a test sees
// (debug errors go through Qt's handler).

#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourcesManager.h"
#include "resources/tests/ImageTestSupport.h"
#include "resources/tests/ResourceTestSupport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::ResourcesTest {

// The context "shelf" over a temporary folder holding the image "stone.png" (version "ab12.image"), so that
// "resource://shelf/stone.png?version=ab12.image" names it.
struct ShelfWithStone
{
    explicit ShelfWithStone(ResourcesManager_& registry)
        : folder(std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite))
    {
        EXPECT_TRUE(folder->mount());
        context = registry.createContext(QStringLiteral("shelf"), folder.get());
        {
            ArchiveDevice device(folder.get(), QUrl(QStringLiteral("stone.image")), QIODevice::WriteOnly);
            QString error;
            EXPECT_TRUE(writeImageResourceData(patternSurface(Image::RGBA8, 8, 4, false), device.device(), error));
        }
        stone = ResourceImage::create(
            QStringLiteral("stone.png"), QUrl(QStringLiteral("/stone.image")), context, "ab12.image");
        EXPECT_TRUE(stone);
    }

    QTemporaryDir dir;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* context = nullptr;
    Owner<ResourceImage> stone;
};

// A registry of its own, the shelf, and a temporary folder for the files a test writes.
struct ShelfFixture : ::testing::Test
{
    // Validates and loads the resource as the resources manager does.
    static void load(AbstractResource& resource)
    {
        ASSERT_TRUE(resource.isValid());
        resource.tryLockForWrite();
        resource.load();
        resource.unlock();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    RegistryScope scope;
    ShelfWithStone shelfSpace { *scope.registry };
    ResourceContext* shelf = shelfSpace.context;
    Owner<ResourceImage>& stone = shelfSpace.stone;
};

struct QtMessages
{
    QtMessages()
    {
        current = this;
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { current->texts << text; });
    }
    ~QtMessages()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QStringList texts;
    QtMessageHandler previous;
    static inline QtMessages* current = nullptr;
};

} // namespace Qvx::ResourcesTest
