// Smart-mask thumbnails on llvmpipe: the preview document (a black layer under a white one the smart mask
// masks, basecolor, height, roughness and metallic) rendered by a real paint engine on the preview sphere; the
// shared renderer made once with its ambient occlusion at full strength; nothing without the previews' service;
// and the computation run on the "Preview Thread" while the main thread's timer keeps ticking.
#include "previewengines/src/SmartMaskPreviewsEngine.h"

#include "archive/src/FileSystemArchive.h"
#include "archive/src/QtResourceArchive.h"
#include "data/src/DataContext.h"
#include "datapreview/src/IDataPreview.h"
#include "datapreview/src/MaterialRenderer.h"
#include "datapreview/src/PreviewResources.h"
#include "datapreview/tests/PreviewEngineFixture.h"
#include "datapreview/tests/ReferenceImage.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/PreviewsUtils.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"
#include "smartmask/src/SmartMask.h"
#include "utils/src/RunningThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace Qvx::PreviewEngines {
namespace {

// The engine's thread and the previews' share their textures only in one share group.
const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);

// The previews' service as the engines read it, over a real paint engine and the module's preview sphere.
struct TestDataPreview : IDataPreview
{
    IEngineFrontEnd* engine() const override { return frontEnd; }
    PreviewMesh meshMaps(int shape) const override
    {
        if (shape != PreviewShapeEdges || !sphere)
            return {};
        if (litSphere.scene.rawPointer())
            return litSphere;
        return PreviewMesh { WeakRef<ResourceScene>(sphere->selfReference().block(), sphere), {} };
    }
    AbstractResource* environmentMap() const override { return nullptr; }
    AbstractResource* maskEnvironmentMap() const override { return maskEnvironment; }
    ResourceShader* shader() const override { return builtIn; }
    ResourceShader* defaultShader() const override { return builtIn; }

    IEngineFrontEnd* frontEnd = nullptr;
    ResourceScene* sphere = nullptr;
    ResourceShader* builtIn = nullptr;
    AbstractResource* maskEnvironment = nullptr;
    PreviewMesh litSphere;
};

class SmartMaskPreviewsEngineTest : public test::PreviewEngineFixture
{
protected:
    void SetUp() override
    {
        PreviewEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        registerSmartMaskClasses();
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        shelf = registry.createContext(QStringLiteral("shelf"), folder.get());
        QFile file(dir.filePath(QStringLiteral("preview.glsl")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("//: param custom { \"default\": 0.25 }\n"
                   "uniform float ao_intensity;\n"
                   "//: param custom { \"default\": 0.5 }\n"
                   "uniform float glow;\n"
                   "void shade(V2F inputs)\n"
                   "{\n"
                   "  albedoOutput(vec3(ao_intensity * glow));\n"
                   "}\n");
        file.close();
        shader = ownShader(QStringLiteral("preview-material-shader"), QUrl::fromLocalFile(file.fileName()), shelf, {});
        ASSERT_TRUE(shader);

        service.frontEnd = engine.get();
        service.sphere = sphere.get();
        service.builtIn = shader.get();
        IDataPreview::setInstance(&service);
    }

    void TearDown() override
    {
        IDataPreview::setInstance(nullptr);
        masks.clear();
        tearDownWith([this] { previewEngine.reset(); });
        shader = Owner<ResourceShader>();
    }

    // A smart mask of one uniform mask fill of `value`.
    SmartMask* mask(float value)
    {
        Object stack = maskDocument.createObject("DataStackActions");
        Object fill = createFillAction(maskDocument, 0, false, {});
        fill.getObjectAt("sources", 0).setPrimitive("color", Primitive(PaintData::Float3(value, value, value)));
        stack.appendObject("items", fill);
        masks.push_back(SmartMask::create(QStringLiteral("mask%1").arg(masks.size()), stack, shelf));
        EXPECT_TRUE(masks.back());
        return masks.back().get();
    }

    QMap<QString, QImage> preview(SmartMask* smartMask)
    {
        std::unique_ptr<IPreviewsComputation> computation(previewEngine->createComputation(smartMask, hints));
        EXPECT_NE(computation, nullptr);
        return computation ? computation->compute(hints) : QMap<QString, QImage>();
    }

    QTemporaryDir dir;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    Owner<ResourceShader> shader;
    TestDataPreview service;
    DataContext maskDocument;
    std::vector<Owner<SmartMask>> masks;
    std::unique_ptr<SmartMaskPreviewsEngine> previewEngine = std::make_unique<SmartMaskPreviewsEngine>();
    PreviewComputationHints hints { QSize(128, 128), 1, 1 };
};

TEST_F(SmartMaskPreviewsEngineTest, TheMaskShowsTheWhiteLayerWhereItIsWhiteAndTheBlackOneElsewhere)
{
    EXPECT_EQ(previewEngine->renderer(), nullptr);
    const QMap<QString, QImage> white = preview(mask(1.f));
    MaterialRenderer* renderer = previewEngine->renderer();
    ASSERT_NE(renderer, nullptr);
    const QMap<QString, QImage> black = preview(mask(0.f));
    // Made once, for every smart mask.
    EXPECT_EQ(previewEngine->renderer(), renderer);

    for (const auto* previews : { &white, &black })
        EXPECT_EQ(previews->keys(),
            (QStringList { kDefaultPreviewKey, QStringLiteral("basecolor"), QStringLiteral("height"),
                QStringLiteral("metallic"), QStringLiteral("roughness") }));
    const QImage lit = white.value(QStringLiteral("basecolor"));
    const QImage unlit = black.value(QStringLiteral("basecolor"));
    ASSERT_EQ(lit.size(), QSize(128, 128));
    ASSERT_EQ(unlit.size(), QSize(128, 128));
    EXPECT_GE(qRed(lit.pixel(64, 64)), 254);
    EXPECT_LE(qRed(unlit.pixel(64, 64)), 1);
    // The layers' own colours: rough, fully metallic.
    EXPECT_GE(qRed(white.value(QStringLiteral("roughness")).pixel(64, 64)), 254);
    EXPECT_GE(qRed(white.value(QStringLiteral("metallic")).pixel(64, 64)), 254);

    // The sphere: opaque in the middle, clear in the corners.
    const QImage picture = white.value(kDefaultPreviewKey);
    ASSERT_EQ(picture.size(), QSize(128, 128));
    EXPECT_EQ(qAlpha(picture.pixel(64, 64)), 255);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);

    // The built-in shader's ambient occlusion at full strength; its other parameters as declared.
    const Object tweaks = renderer->shaderTweaks();
    ASSERT_EQ(tweaks.arraySize("tweaks"), 2u);
    EXPECT_FLOAT_EQ(tweaks.getObjectAt("tweaks", 0).getPrimitive("value").floatValue(), 1.f);
    EXPECT_FLOAT_EQ(tweaks.getObjectAt("tweaks", 1).getPrimitive("value").floatValue(), 0.5f);
}

TEST_F(SmartMaskPreviewsEngineTest, OnTheLitSphereAWhiteMaskShowsItsWhiteLayerAndABlackOneItsBlack)
{
    // The base colour the layers paint, shaded by the sphere's ambient occlusion alone: the editor's own shader
    // shows the rough, fully metallic layers as their reflections, which tell little about the mask.
    QFile file(dir.filePath(QStringLiteral("flat.glsl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import lib-sampler.glsl\n"
               "//: param auto channel_basecolor\n"
               "uniform SamplerSparse basecolor_tex;\n"
               "void shade(V2F inputs)\n"
               "{\n"
               "  albedoOutput(getBaseColor(basecolor_tex, inputs.sparse_coord));\n"
               "  diffuseShadingOutput(vec3(getAO(inputs.sparse_coord)));\n"
               "}\n");
    file.close();
    // Held by the fixture, so that it outlives the engine's renderer.
    shader = ownShader(QStringLiteral("flat"), QUrl::fromLocalFile(file.fileName()), shelf, AbstractResource::Usages());
    ASSERT_TRUE(shader);
    service.builtIn = shader.get();
    service.maskEnvironment = image(QStringLiteral("qt:///mask_map.exr"));
    service.litSphere = litSphere(QStringLiteral("sphere_edges_preview"));
    ASSERT_NE(service.litSphere.scene.rawPointer(), nullptr);
    const QImage white = preview(mask(1.f)).value(kDefaultPreviewKey);
    const QImage black = preview(mask(0.f)).value(kDefaultPreviewKey);
    ASSERT_EQ(white.size(), QSize(128, 128));
    ASSERT_EQ(black.size(), QSize(128, 128));
    const QRgb lit = white.pixel(64, 64);
    const QRgb dark = black.pixel(64, 64);
    EXPECT_EQ(qAlpha(lit), 255);
    EXPECT_EQ(qAlpha(dark), 255);
    EXPECT_GT(qGray(lit), qGray(dark) + 64) << std::hex << lit << " " << dark;
    test::expectNearReference(white, QStringLiteral("smart-mask-white"), 0.01);
    test::expectNearReference(black, QStringLiteral("smart-mask-black"), 0.01);
}

TEST_F(SmartMaskPreviewsEngineTest, WithoutThePreviewsServiceOrForAnotherResourceNothingIsComputed)
{
    SmartMask* smartMask = mask(1.f);
    EXPECT_EQ(previewEngine->createComputation(shader.get(), hints), nullptr);
    IDataPreview::setInstance(nullptr);
    EXPECT_EQ(previewEngine->createComputation(smartMask, hints), nullptr);
    EXPECT_EQ(previewEngine->renderer(), nullptr);
    EXPECT_EQ(previewEngine->stateHash(smartMask), previewEngine->stateHash(smartMask));
    EXPECT_EQ(previewEngine->stateHash(nullptr), 0u);
}

TEST_F(SmartMaskPreviewsEngineTest, ThePreviewIsComputedOnThePreviewThreadWhileTheMainThreadTurns)
{
    RunningThread previewThread("Preview Thread");
    manager->createThreadContext(&previewThread, false);
    {
        PreviewsManager_ previews;
        previews.moveProcessorToThread(&previewThread);
        previews.setHints(hints);
        previews.registerResourceEngine(SmartMask::staticMetaObject, previewEngine.release());
        SmartMask* smartMask = mask(1.f);
        QSignalSpy updated(&previews, &PreviewsManager_::previewsUpdated);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start();
        previews.previews(smartMask);
        ASSERT_TRUE(QTest::qWaitFor([&] { return updated.count() > 0; }, 60000));
        EXPECT_GT(ticks, 2);
        const QImage shown = previews.icon(smartMask).pixmap(128, 128).toImage();
        EXPECT_EQ(qAlpha(shown.pixel(64, 64)), 255);
        // The engine goes with the manager, its renderer in a GL task on this thread.
        manager->runInContext([] {});
    }
    previewThread.quit();
    previewThread.wait();
}

} // namespace
} // namespace Qvx::PreviewEngines
