// The sphere previews' holder: made once with its engine, context and shaders, installed as the previews'
// service; the chosen shader falls back on the built-in one; mesh tables by shape; the collision meshes of a
// scene made once, and again for a new scene at the address of a deleted one.
#include "datapreview/src/DataPreview.h"

#include "archive/src/QtResourceArchive.h"
#include "datapreview/tests/PreviewEngineFixture.h"
#include "engineintegration/src/IEngineFrontEnd.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

class DataPreviewTest : public test::PreviewEngineFixture
{
protected:
    void SetUp() override
    {
        PreviewEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DataPreview::create(&engineThread);
        preview = DataPreview::instance();
        ASSERT_NE(preview, nullptr);
    }

    void TearDown() override
    {
        tearDownWith([] { DataPreview::destroy(); });
    }

    DataPreview* preview = nullptr;
};

TEST_F(DataPreviewTest, MadeOnceWithItsEngineContextAndShaders)
{
    DataPreview::create(&engineThread);
    EXPECT_EQ(DataPreview::instance(), preview);
    EXPECT_EQ(IDataPreview::instance(), preview);
    EXPECT_NE(preview->engine(), nullptr);
    EXPECT_NE(registry.findContext(QStringLiteral("datapreview")), nullptr);
    ASSERT_NE(preview->defaultShader(), nullptr);
    EXPECT_EQ(preview->defaultShader()->name(), QStringLiteral("preview-material-shader"));
    EXPECT_EQ(preview->shader(), nullptr);

    // Empty, or a file that is no shader: the built-in one, as a resource of its own.
    for (const QString& url : { QString(), QStringLiteral("qt:///no-such-shader.glsl") }) {
        preview->setShader(url);
        ASSERT_NE(preview->shader(), nullptr) << url.toStdString();
        EXPECT_NE(preview->shader(), preview->defaultShader());
        EXPECT_EQ(preview->shader()->name(), QStringLiteral("preview-material-shader"));
    }

    // Each sphere has its six map usages; another shape has nothing.
    for (const int shape : { int(IDataPreview::PreviewShapeRounded), int(IDataPreview::PreviewShapeEdges) }) {
        std::vector<int> usages;
        for (const auto& entry : preview->meshMaps(shape).meshMaps)
            usages.push_back(entry.first);
        EXPECT_EQ(usages, (std::vector<int> { 1, 2, 3, 4, 5, 6 })) << shape;
    }
    const PreviewMesh none = preview->meshMaps(0);
    EXPECT_TRUE(none.scene.isNull());
    EXPECT_TRUE(none.meshMaps.empty());

    manager->runInContext([] { DataPreview::destroy(); });
    EXPECT_EQ(DataPreview::instance(), nullptr);
    EXPECT_EQ(IDataPreview::instance(), nullptr);
    EXPECT_EQ(registry.findContext(QStringLiteral("datapreview")), nullptr);
}

TEST_F(DataPreviewTest, BothSpheresTheirMapsAndBothEnvironmentsLoadFromTheBuiltInResources)
{
    for (const int shape : { int(IDataPreview::PreviewShapeRounded), int(IDataPreview::PreviewShapeEdges) }) {
        const PreviewMesh mesh = preview->meshMaps(shape);
        ASSERT_FALSE(mesh.scene.isNull()) << shape;
        EXPECT_EQ(mesh.meshMaps.size(), 6u) << shape;
        for (const auto& [usage, image] : mesh.meshMaps)
            EXPECT_NE(image, nullptr) << "shape " << shape << ", usage " << usage;
    }
    EXPECT_NE(preview->meshMaps(IDataPreview::PreviewShapeRounded).scene.rawPointer(),
        preview->meshMaps(IDataPreview::PreviewShapeEdges).scene.rawPointer());
    ASSERT_NE(preview->environmentMap(), nullptr);
    EXPECT_EQ(preview->environmentMap()->name(), QStringLiteral("preview-material-envMap"));
    ASSERT_NE(preview->maskEnvironmentMap(), nullptr);
    EXPECT_EQ(preview->maskEnvironmentMap()->name(), QStringLiteral("preview-mask-envMap"));
}

TEST_F(DataPreviewTest, AScenesCollisionMeshIsMadeOnceAndAgainForANewSceneAtAReusedAddress)
{
    Owner<ResourceScene> first
        = ownScene(QStringLiteral("first"), QUrl(QStringLiteral("qt:///plane_stroke_preview.fbx")));
    ASSERT_TRUE(first);
    ResourceScene* address = first.get();
    const SceneResources once = preview->sceneResources(address);
    ASSERT_TRUE(once.collisionMesh);
    EXPECT_EQ(once.meshScene.data(), address);
    EXPECT_EQ(preview->sceneResources(address).collisionMesh.data(), once.collisionMesh.data());
    preview->setScene(address);

    // A new scene where the deleted one was gets its own entry, not the dead one.
    first = Owner<ResourceScene>();
    std::vector<Owner<ResourceScene>> tries;
    for (int i = 0; i < 8 && (tries.empty() || tries.back().get() != address); ++i)
        tries.push_back(ownScene(QStringLiteral("again"), QUrl(QStringLiteral("qt:///plane_stroke_preview.fbx"))));
    ResourceScene* second = tries.back().get();
    ASSERT_NE(second, nullptr);
    const SceneResources again = preview->sceneResources(second);
    EXPECT_EQ(again.meshScene.data(), second);
    ASSERT_TRUE(again.collisionMesh);
    if (second != address)
        GTEST_SKIP() << "the allocator did not reuse the address";
    preview->setScene(second);
}

} // namespace
} // namespace Qvx
