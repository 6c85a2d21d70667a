// Renders on request through the render service, over the paint engine's own front end: the integration holds
// the two-layer document (the lower layer at Multiply, opacity 1, the upper at Normal, opacity 0.5, on a 256 x
// 256 texture set with a basecolor and a roughness channel, over a one-quad scene) and the render-service
// delegate is the service's. A worker thread asks through invokeMethod while a frame is held; the surfaces and
// textures delivered are checked against the blend equations and through PNG dumps compared by ImageMagick.

#include "RealEngineFixture.h"
#include "engineintegration/src/RenderServiceDelegate.h"
#include "image/src/Surface.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/OglTexture.h"
#include "painteditor/src/LayerPreviewService.h"
#include "painteditor/src/LayerThumbnails.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "paintengine/tests/support/UniformLayerFixture.h"
#include "renderservice/src/RenderService.h"

#include <QImage>
#include <QProcess>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

using namespace EngineIntegrationTest;
using Qvx::PaintEngine::Test::kLower;
using Qvx::PaintEngine::Test::kUpper;
using Qvx::PaintEngine::Test::QuadScene;
using Qvx::PaintEngine::Test::Rgba;
using Qvx::PaintEngine::Test::TestUniformLayer;
using Qvx::PaintEngine::Test::twoLayerExpected;
using Qvx::PaintEngine::Test::UniformBlendMirror;

namespace {

std::array<int, 4> bytesOf(const Rgba& v)
{
    return { int(std::lround(v[0] * 255)), int(std::lround(v[1] * 255)), int(std::lround(v[2] * 255)),
        int(std::lround(v[3] * 255)) };
}

// The largest difference of the first `components` bytes of every `stride`-byte pixel from `want`.
int worstDifference(const uint8_t* pixels, size_t count, int stride, const std::array<int, 4>& want, int components)
{
    int worst = 0;
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < components; ++c)
            worst = std::max(worst, std::abs(int(pixels[i * size_t(stride) + size_t(c)]) - want[size_t(c)]));
    return worst;
}

// An RGBA8 surface as an RGBA image, row 0 on top.
QImage imageOf(const Surfaces::Surface& surface)
{
    QImage image(surface.width(), surface.height(), QImage::Format_RGBA8888);
    for (int y = 0; y < surface.height(); ++y)
        std::memcpy(image.scanLine(y), surface.row(y), size_t(surface.width()) * 4);
    return image;
}

// A texture's level 0 read back with glGetTexImage, as an RGBA image with the texture's top row on top.
QImage readBack(GLuint texture, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + size_t(height - 1 - y) * size_t(width) * 4, size_t(width) * 4);
    return image;
}

// ImageMagick's count of differing pixels between two files ("compare -metric AE" writes it to stderr).
QString differingPixels(const QString& a, const QString& b)
{
    QProcess compare;
    compare.start(
        QStringLiteral("compare"), { QStringLiteral("-metric"), QStringLiteral("AE"), a, b, QStringLiteral("null:") });
    if (!compare.waitForFinished(60000))
        return QStringLiteral("compare did not finish");
    return QString::fromLocal8Bit(compare.readAllStandardError()).trimmed();
}

class RealRenderTest : public RealEngineFixture
{
protected:
    void SetUp() override
    {
        RealEngineFixture::SetUp();
        Qvx::DataTypeRegistry::registerClass<TestUniformLayer>();
        ASSERT_TRUE(quad.load());

        // The fixture's texture set becomes the quad's, 256 x 256, its main stack with an RGB8 basecolor and an
        // L8 roughness channel holding the two layers.
        material.setPrimitive("sceneMaterialUID", Primitive(quad.materialUid));
        material.setPrimitive("resolutionLog2", Primitive(Int2(8, 8)));
        stack.removeAt("channels", 1);
        stack.removeAt("channels", 0);
        addChannel(stack, Qvx::PaintData::DataChannelType_BaseColor, Qvx::PaintData::DataChannelFormat_RGB8);
        addChannel(stack, Qvx::PaintData::DataChannelType_Roughness, Qvx::PaintData::DataChannelFormat_L8);
        Object layers = stack.getObject("stack");
        layerStackUid = layers.uid();
        addLayer(layers, kLower, Qvx::PaintEngine::Test::kBlendMultiply, 1.0f);
        addLayer(layers, kUpper, Qvx::PaintEngine::BlendNormal, 0.5f);

        EngineIntegrationServices s = realServices([](EngineFrontEndBinding& binding) {
            binding.frontEnd().backEnd()->factory().registerType<TestUniformLayer, UniformBlendMirror>();
        });
        SceneResources resources;
        resources.meshScene = quad.scene.get();
        resources.collisionMesh = quad.collision.get();
        integration = std::make_unique<EngineIntegration>(
            1, &thread, resources, &context, "TEST", EngineIntegration::TiledOutputs, std::move(s));
        ASSERT_NE(real, nullptr);
        delegate = new RenderServiceDelegate;
        RenderService::instance().setDelegate(delegate);
        delegate->setEngineIntegration(integration.get());
    }
    void TearDown() override
    {
        RenderService::instance().setDelegate(nullptr);
        integration.reset(); // before the scene it paints on
        quad.reset();
        RealEngineFixture::TearDown();
    }

    void addLayer(Object layers, const Rgba& c, uint32_t mode, float opacity)
    {
        Object layer = append(layers, "items", "TestUniformLayer");
        layer.setPrimitive("enabled", Primitive(true));
        layer.setPrimitive("red", Primitive(float(c[0])));
        layer.setPrimitive("green", Primitive(float(c[1])));
        layer.setPrimitive("blue", Primitive(float(c[2])));
        layer.setPrimitive("alpha", Primitive(float(c[3])));
        layer.setPrimitive("mode", Primitive(mode));
        layer.setPrimitive("opacity", Primitive(opacity));
    }
    RenderDesc descOf(int channel) const
    {
        RenderDesc d;
        d.uid = layerStackUid;
        d.resolutionLog2 = { { 8, 8 } };
        d.channel = channel;
        d.renderOptions.kind = PaintEngine::PostProcessSettings::Flattened;
        return d;
    }
    QString dump(const QImage& image, const QString& name)
    {
        const QString path = pngDir.filePath(name);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }

    QuadScene quad;
    QTemporaryDir pngDir;
    RenderServiceDelegate* delegate = nullptr; // owned by the service
    uint64_t layerStackUid = 0;
};

// Two requests from a worker, one blocking and one queued, made while a frame is held: both wait for it, then
// run in order, each callback with exactly its descs and one entry per desc.
TEST_F(RealRenderTest, RequestsFromAWorkerWaitForTheFrameAndDeliverTheBlendedLayers)
{
    // A frame of the integration's own, held at its delivery.
    real->holdOutputs();
    integration->processChanges();
    ASSERT_TRUE(integration->isEngineBusy());

    const RenderDescList surfaceDescs { descOf(Qvx::PaintData::DataChannelType_BaseColor),
        descOf(Qvx::PaintData::DataChannelType_Roughness) };
    const RenderDescList textureDescs { descOf(Qvx::PaintData::DataChannelType_BaseColor) };
    std::vector<QString> order;
    RenderDescList surfaceGot, textureGot;
    RenderSurfaceList surfaces;
    RenderResultList textures;
    std::atomic<bool> blockingOk { false };
    std::atomic<bool> worked { false };
    std::unique_ptr<QThread> worker(QThread::create([&] {
        bool ok = false;
        const bool invoked = QMetaObject::invokeMethod(&RenderService::instance(), "render",
            Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok), Q_ARG(RenderDescList, surfaceDescs),
            Q_ARG(SurfaceRenderCallback,
                SurfaceRenderCallback([&](const RenderDescList& descs, const RenderSurfaceList& s) {
                    order.push_back(QStringLiteral("surfaces"));
                    surfaceGot = descs;
                    surfaces = s;
                })));
        blockingOk = invoked && ok;
        QMetaObject::invokeMethod(&RenderService::instance(), "render", Qt::QueuedConnection,
            Q_ARG(RenderDescList, textureDescs),
            Q_ARG(TextureRenderCallback,
                TextureRenderCallback([&](const RenderDescList& descs, const RenderResultList& r) {
                    order.push_back(QStringLiteral("textures"));
                    textureGot = descs;
                    textures = r;
                })));
        worked = true;
    }));
    worker->start();
    // Unbounded: the test's ctest time-out ends a hang.
    while (!worked.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    worker->wait();
    QCoreApplication::processEvents(); // the queued request
    EXPECT_TRUE(blockingOk.load());
    EXPECT_TRUE(order.empty()) << "served while the frame was held";
    EXPECT_TRUE(delegate->hasPendingRequests());
    EXPECT_TRUE(integration->isEngineBusy());

    real->releaseOutputs();
    while (order.size() < 2) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    EXPECT_EQ(order, (std::vector<QString> { QStringLiteral("surfaces"), QStringLiteral("textures") }));
    EXPECT_EQ(surfaceGot, surfaceDescs);
    EXPECT_EQ(textureGot, textureDescs);
    ASSERT_EQ(surfaces.size(), 2u);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_FALSE(delegate->hasPendingRequests());

    // Basecolor: RGBA bytes of the blended colours; roughness: the grey and its alpha.
    ASSERT_TRUE(surfaces[0]);
    ASSERT_TRUE(surfaces[1]);
    const Surfaces::Surface& colour = *surfaces[0];
    ASSERT_EQ(colour.width(), 256);
    ASSERT_EQ(colour.height(), 256);
    ASSERT_EQ(colour.format(), Image::RGBA8);
    const std::array<int, 4> colourWant = bytesOf(twoLayerExpected(0.5f, false));
    int worst = 0;
    for (int y = 0; y < 256; ++y)
        worst = std::max(worst, worstDifference(colour.row(y), 256, 4, colourWant, 4));
    EXPECT_LE(worst, 1) << int(colour.row(0)[0]) << " " << int(colour.row(0)[1]) << " " << int(colour.row(0)[2]) << " "
                        << int(colour.row(0)[3]);
    const Surfaces::Surface& rough = *surfaces[1];
    ASSERT_EQ(rough.width(), 256);
    ASSERT_EQ(rough.height(), 256);
    ASSERT_EQ(rough.format(), Image::LUMA8);
    const Rgba grey = twoLayerExpected(0.5f, true);
    worst = 0;
    for (int y = 0; y < 256; ++y)
        worst = std::max(worst, worstDifference(rough.row(y), 256, 2, bytesOf({ grey[0], grey[1], 0, 0 }), 2));
    EXPECT_LE(worst, 1) << int(rough.row(0)[0]) << " " << int(rough.row(0)[1]);

    // The surface's PNG equals the direct read-back of the same output's texture and of that texture once
    // taken over.
    ASSERT_TRUE(textures[0]);
    ASSERT_TRUE(textures[0]->isComplete());
    const QString surfacePng = dump(imageOf(colour), QStringLiteral("surface.png"));
    const OglUtils::OglTexture shown = textures[0]->texture();
    ASSERT_NE(shown.id, 0u);
    ASSERT_EQ(shown.desc.width, 256u);
    ASSERT_EQ(shown.desc.height, 256u);
    const QString directPng = dump(readBack(shown.id, 256, 256), QStringLiteral("direct.png"));
    const OglUtils::OglTexture taken = textures[0]->takeTexture();
    ASSERT_EQ(taken.id, shown.id);
    EXPECT_TRUE(textures[0]->isTaken());
    textures.clear(); // the wrapper goes; the taken texture stays ours
    ASSERT_TRUE(glIsTexture(taken.id));
    const QString takenPng = dump(readBack(taken.id, 256, 256), QStringLiteral("taken.png"));
    EXPECT_EQ(differingPixels(surfacePng, directPng), QStringLiteral("0"));
    EXPECT_EQ(differingPixels(surfacePng, takenPng), QStringLiteral("0"));
    glDeleteTextures(1, &taken.id);
}

// Release with one request in flight and one queued returns only after both callbacks, in order, and leaves
// the delegate detached.
TEST_F(RealRenderTest, ReleaseWithOneRequestInFlightAndOneQueuedReturnsAfterBoth)
{
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    std::vector<QString> order;
    std::vector<size_t> counts;
    const auto logging = [&](const QString& name) {
        return SurfaceRenderCallback([&order, &counts, name](const RenderDescList&, const RenderSurfaceList& s) {
            order.push_back(name);
            counts.push_back(s.size());
        });
    };
    ASSERT_TRUE(RenderService::instance().render({ descOf(Qvx::PaintData::DataChannelType_BaseColor) }, logging("A")));
    ASSERT_TRUE(integration->isEngineBusy()) << "A goes out at once to an idle engine";
    ASSERT_TRUE(RenderService::instance().render(
        { descOf(Qvx::PaintData::DataChannelType_Roughness), descOf(Qvx::PaintData::DataChannelType_BaseColor) },
        logging("B")));
    EXPECT_TRUE(order.empty());
    delegate->releaseEngineIntegration();
    EXPECT_EQ(order, (std::vector<QString> { QStringLiteral("A"), QStringLiteral("B") }));
    EXPECT_EQ(counts, (std::vector<size_t> { 1u, 2u }));
    EXPECT_FALSE(delegate->hasPendingRequests());
}

// The layer stack panel's store: a 64-pixel square thumbnail of the basecolor per object.
class ThumbnailStore : public Qvx::LayerThumbnails
{
public:
    int32_t currentChannelType() const override { return Qvx::PaintData::DataChannelType_BaseColor; }
    QSize previewSize() const override { return QSize(64, 64); }
    void setPreview(const Object& object, const Qvx::ThumbnailKey& key, const QImage& image) override
    {
        if (key.kind == 1)
            images[object.uid()] = image;
    }
    std::map<uint64_t, QImage> images;
};

// A layer holding one uniform fill: its thumbnail, asked by the layer preview service as the engine's frames
// announce changes and rendered by the engine, shows the fill's colour everywhere.
TEST_F(RealRenderTest, AUniformFillsThumbnailHasItsColour)
{
    Object layers = stack.getObject("stack");
    while (layers.arraySize("items") > 0)
        layers.removeAt("items", 0);
    const std::array<float, 3> colour { 0.2f, 0.6f, 0.9f };
    const Object actions = addColorLayer(layers);
    addFill(actions, Qvx::PaintData::DataChannelType_BaseColor, colour);
    integration->processChanges();
    ASSERT_TRUE(frameEnds());

    Qvx::K7AppState::resetInstance();
    Qvx::K7AppState::instance()->setEditedStack(stack);
    ThumbnailStore store;
    {
        Qvx::LayerPreviewService service(integration.get(), &store);
        EXPECT_TRUE(spinUntil([&] {
            integration->processChanges();
            return store.images.count(actions.uid()) != 0;
        })) << "no thumbnail of the fill layer";
    }
    Qvx::K7AppState::resetInstance();

    const auto found = store.images.find(actions.uid());
    ASSERT_NE(found, store.images.end());
    const QImage& image = found->second;
    ASSERT_EQ(image.size(), QSize(64, 64));
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    const std::array<int, 4> want = bytesOf({ colour[0], colour[1], colour[2], 1.f });
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            for (const auto& [got, expected] : { std::make_pair(qRed(p), want[0]), std::make_pair(qGreen(p), want[1]),
                     std::make_pair(qBlue(p), want[2]), std::make_pair(qAlpha(p), want[3]) })
                worst = std::max(worst, std::abs(got - expected));
        }
    EXPECT_LE(worst, 1) << std::hex << image.pixel(0, 0);
}

} // namespace
