// The material stack computation on llvmpipe over the paint engine's own front end: a uniform fill of one
// channel rendered on the preview sphere gives a picture whose middle is opaque and whose corners are clear, and
// the "basecolor" image read back at the render size; channel outputs follow the stack's channel types; a data error
// keeps the checkerboard.
#include "datapreview/src/MaterialStackComputation.h"

#include "archive/src/QtResourceArchive.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datapreview/src/MaterialRenderer.h"
#include "datapreview/src/PreviewResources.h"
#include "datapreview/tests/PreviewEngineFixture.h"
#include "datapreview/tests/ReferenceImage.h"
#include "datautils/src/DocumentBuilders.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "previews/src/PreviewComputationHints.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// The engine's thread and the computation's share their textures only in one share group.
const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);

// A linear value as the 8-bit sRGB byte a base-colour channel stores.
int srgbByte(float linear)
{
    const float encoded = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.f / 2.4f) - 0.055f;
    return int(std::lround(encoded * 255.f));
}

class MaterialStackComputationTest : public test::PreviewEngineFixture
{
protected:
    void SetUp() override
    {
        PreviewEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        renderer = std::make_unique<MaterialRenderer>();
        renderer->setMesh(sphereMesh());
        document = createPreviewDocument(sphere.get(), QSize(7, 7), &stack);
        ASSERT_NE(document, nullptr);
    }

    void TearDown() override
    {
        tearDownWith([this] { renderer.reset(); });
    }

    // A uniform fill of (0.8, 0.3, 0.1) on the base colour, with the base-colour channel in the stack.
    void addBaseColourFill()
    {
        stack.appendObject("channels", createChannel(stack, 1));
        Object layer = createFillLayer(*document, 1, { { 1u, PaintData::Float3(0.8f, 0.3f, 0.1f) } });
        Object layers = stack.getObject("stack");
        layers.clearArray("items");
        layers.appendObject("items", layer);
    }

    std::unique_ptr<MaterialRenderer> renderer;
    std::shared_ptr<DataContext> document;
    Object stack;
};

TEST_F(MaterialStackComputationTest, AUniformFillGivesAnOpaqueSphereAndItsBaseColourImage)
{
    addBaseColourFill();
    MaterialStackComputation computation(document, stack, renderer.get(), engine.get());
    EXPECT_EQ(computation.cacheVersion(), 9);
    // Lit by the editor's shader under the sky; previews cached for the renderer without it are stale.
    renderer->setShader(litShader());
    renderer->setEnvironmentMap(image(QStringLiteral("qt:///glazed_patio_1k.exr")));
    EXPECT_NE(computation.cacheVersion(), 9);
    const QMap<QString, QImage> previews = computation.compute(PreviewComputationHints(QSize(128, 128), 1, 1));
    ASSERT_TRUE(previews.contains(QStringLiteral("__DEFAULT_PREVIEW__")));
    EXPECT_EQ(previews.keys(), (QStringList { QStringLiteral("__DEFAULT_PREVIEW__"), QStringLiteral("basecolor") }));
    const QImage picture = previews.value(QStringLiteral("__DEFAULT_PREVIEW__"));
    ASSERT_EQ(picture.size(), QSize(128, 128));
    const QRgb centre = picture.pixel(64, 64);
    EXPECT_EQ(qAlpha(centre), 255);
    EXPECT_GT(qRed(centre) + qGreen(centre) + qBlue(centre), 0);
    for (const QPoint& corner : { QPoint(0, 0), QPoint(127, 0), QPoint(0, 127), QPoint(127, 127) })
        EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << corner.x() << ", " << corner.y();
    test::expectNearReference(picture, QStringLiteral("uniform-fill-sphere"), 0.01);

    const QImage colour = previews.value(QStringLiteral("basecolor"));
    ASSERT_EQ(colour.size(), QSize(128, 128));
    // The channel as the engine delivered it: the fill's colour, sRGB-encoded, opaque everywhere.
    const int want[3] = { srgbByte(0.8f), srgbByte(0.3f), srgbByte(0.1f) };
    int worst = 0;
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x) {
            const QRgb p = colour.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - want[0]), std::abs(qGreen(p) - want[1]),
                std::abs(qBlue(p) - want[2]), 255 - qAlpha(p) });
        }
    EXPECT_LE(worst, 1) << std::hex << colour.pixel(64, 64);
}

TEST_F(MaterialStackComputationTest, SupersampledHintsGiveLargerImages)
{
    addBaseColourFill();
    MaterialStackComputation computation(document, stack, renderer.get(), engine.get());
    const QMap<QString, QImage> previews = computation.compute(PreviewComputationHints(QSize(64, 64), 4, 0));
    EXPECT_EQ(previews.value(QStringLiteral("__DEFAULT_PREVIEW__")).size(), QSize(128, 128));
    EXPECT_EQ(previews.value(QStringLiteral("basecolor")).size(), QSize(128, 128));
    // Multisampled with four samples: resolved at the preview size.
    const QMap<QString, QImage> multisampled = computation.compute(PreviewComputationHints(QSize(64, 64), 4, 1));
    EXPECT_EQ(multisampled.value(QStringLiteral("__DEFAULT_PREVIEW__")).size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(multisampled.value(QStringLiteral("__DEFAULT_PREVIEW__")).pixel(32, 32)), 255);
}

TEST_F(MaterialStackComputationTest, RenderStackChannelsRequestsOneOutputPerChannelType)
{
    addBaseColourFill();
    const Object root = document->root();
    std::vector<PreviewChannelOutput> outputs;
    manager->runInContext([&] { outputs = renderStackChannels(root, stack, 0x81, *engine, QSize(7, 7)); });
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].channelType, 0x1u);
    EXPECT_EQ(outputs[1].channelType, 0x80u);
    manager->runInContext([&] { outputs = renderStackChannels(root, stack, 0, *engine, QSize(7, 7)); });
    ASSERT_LE(outputs.size(), 1u);
    for (const PreviewChannelOutput& output : outputs)
        EXPECT_EQ(output.channelType, 0u);
    manager->runInContext([&] { outputs.clear(); });

    const struct
    {
        Object document;
        const char* message;
    } errors[] = {
        { Object(), "Null object access is invalid." },
        { stack, "Bad typed access : invalid type" },
    };
    for (const auto& e : errors) {
        try {
            renderStackChannels(e.document, stack, 1, *engine, QSize(7, 7));
            ADD_FAILURE() << "no error for " << e.message;
        } catch (const DataException& exception) {
            EXPECT_STREQ(exception.what(), e.message);
        }
    }
}

TEST_F(MaterialStackComputationTest, ADataErrorKeepsTheCheckerboard)
{
    addBaseColourFill();
    // A stack cut loose from its texture set has no resolution to read.
    Object loose = stack.clone();
    MaterialStackComputation computation(document, loose, renderer.get(), engine.get());
    const QMap<QString, QImage> previews = computation.compute(PreviewComputationHints(QSize(128, 128), 1, 1));
    ASSERT_EQ(previews.keys(), QStringList { QStringLiteral("__DEFAULT_PREVIEW__") });
    const QImage placeholder = previews.first();
    EXPECT_EQ(placeholder.size(), QSize(128, 128));
    EXPECT_NE(placeholder.pixel(0, 0), placeholder.pixel(16, 0));
}

} // namespace
} // namespace Qvx
