// The engine from document to fenced textures: a document made in code whose layer stack holds two test
// layers, each blending a uniform colour over its input with the engine's blend node (the lower at Multiply,
// opacity 1, the upper at Normal, opacity 0.5), rendered by the front end on its engine thread over a one-quad
// scene. The results are read back on the test's own context after their fences and compared with the blend
// equations evaluated here (within 1/255), and a PNG dump is checked by PIL. An opacity change then drops both
// results, and new registrations render the new pixels.

#include "data/src/UidIndex.h"
#include "image/src/Surface.h"
#include "log/tests/RecordingDelegate.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/tiles/EngineTileOutputWriter.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/UniformLayerFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Qvx::PaintEngine::Test {

// A layer whose one node (capabilities 0x18: keeps its cache over a partial change, redraws regions) fills
// its tiles with a colour; told to, it redraws only its second tile.
class TestPartialLayer : public PaintData::DataLayerBase
{
    QVX_DATA_CLASS(TestPartialLayer)
};
QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(TestPartialLayer, PaintData::DataLayerBase)

class PartialNode : public EngineDagNodeUniform
{
public:
    using EngineDagNodeUniform::EngineDagNodeUniform;
    uint32_t jobTraits() const override { return 0x18; }
    bool usesInput(uint32_t) const override { return false; }
    void createTileRenderer(EngineNodeRenderContext& context) override
    {
        if (std::exchange(throwNext, false))
            throw std::runtime_error("the test node failed");
        context.queue->addOwned(std::make_unique<Renderer>(tileRendererContext(context, *this), *this));
    }

    class Renderer : public EngineDagNodeUniform::TileRenderer
    {
    public:
        Renderer(const EngineTileRendererContext& context, PartialNode& node)
            : TileRenderer(context, node.value)
            , node_(node)
        {
        }
        // A renderer that finishes leaves its node's content valid.
        ~Renderer() override { node_.setContentMask(-1); }
        void renderTile(EngineTilePosition tile) override
        {
            if (node_.secondTileOnly && tile.column != 1)
                return;
            TileRenderer::renderTile(tile);
        }
        PartialNode& node_;
    };
    bool secondTileOnly = false;
    bool throwNext = false; // the next frame's renderers cannot be made
};

class PartialMirror : public EngineCompositingBase
{
public:
    class Branch : public DagBranch
    {
    public:
        Branch(PartialMirror& owner, uint32_t channel)
            : DagBranch(owner, channel)
            , node(&owner, channel)
        {
            node.value = { 0.25f, 0.5f, 0.75f, 1.0f };
            node.input(0).connect(&inputBridge);
            outputBridge.connect(&node);
        }
        void update(EngineChannelChange& change) override { node.invalidateChannels(change); }
        PartialNode node;
    };
    using EngineCompositingBase::EngineCompositingBase;
    void onUnhandledChange(const EngineChangeSet*) override { }
    DagBranch* createBranch(uint32_t channel) override { return new Branch(*this, channel); }
    Branch* branch(uint32_t channel) const
    {
        const auto it = branches().find(channel);
        return it == branches().end() ? nullptr : static_cast<Branch*>(it->second);
    }
};

namespace {

class FirstResultTest : public FrontEndTest
{
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        frontEnd->backEnd()->factory().registerType<TestUniformLayer, UniformBlendMirror>();
        frontEnd->backEnd()->factory().registerType<TestPartialLayer, PartialMirror>();
        ASSERT_TRUE(quad.load());
        sceneMaterial_ = quad.materialUid;
    }
    void TearDown() override
    {
        results.clear();
        FrontEndTest::TearDown();
        quad.reset();
    }

    void buildDocument(const Int2& resolutionLog2)
    {
        auto material = std::make_unique<DataMaterial>();
        material->uid = 1;
        material->sceneMaterialUID = sceneMaterial_;
        material->resolutionLog2 = resolutionLog2;
        auto stack = std::make_unique<DataMaterialStack>();
        stack->uid = 2;
        const std::pair<DataChannelType, DataChannelFormat> channels[] = {
            { DataChannelType_BaseColor, DataChannelFormat_RGB8 },
            { DataChannelType_Roughness, DataChannelFormat_L8 },
        };
        uint64_t uid = 3;
        for (const auto& [type, format] : channels) {
            auto channel = std::make_unique<DataChannel>();
            channel->uid = uid++;
            channel->type = type;
            channel->format = format;
            stack->channels.pushBack(std::move(channel));
        }
        auto layerStack = std::make_unique<DataStackLayers>();
        layerStack->uid = kLayerStackUid;
        const auto layer = [&](uint64_t layerUid, const Rgba& c, uint32_t mode, float opacity) {
            auto l = std::make_unique<TestUniformLayer>();
            l->uid = layerUid;
            l->enabled = true;
            l->red = float(c[0]);
            l->green = float(c[1]);
            l->blue = float(c[2]);
            l->alpha = float(c[3]);
            l->mode = mode;
            l->opacity = opacity;
            uids.registerObject(l.get());
            layers.push_back(l.get());
            layerStack->items.pushBack(std::move(l));
        };
        if (partialLayer) {
            auto l = std::make_unique<TestPartialLayer>();
            l->uid = 20;
            l->enabled = true;
            layerStack->items.pushBack(std::move(l));
        } else {
            layer(20, kLower, kBlendMultiply, 1.0f);
            layer(21, kUpper, BlendNormal, 0.5f);
        }
        stack->stack.reset(std::move(layerStack));
        material->stacks.pushBack(std::move(stack));
        document.materials.pushBack(std::move(material));
    }

    using FrontEndTest::registerChannel;
    std::unique_ptr<EngineResult> registerChannel(DataChannelType channel, int32_t kind)
    {
        return registerChannel(kLayerStackUid, channel, kind);
    }
    void start(const Int2& resolutionLog2)
    {
        buildDocument(resolutionLog2);
        frontEnd->setDocument(document);
        frontEnd->setSceneResources(quad.resources());
    }
    void renderBoth()
    {
        results.clear();
        results.push_back(registerChannel(DataChannelType_BaseColor, PostProcessSettings::Flattened));
        results.push_back(registerChannel(DataChannelType_Roughness, PostProcessSettings::Single));
        ASSERT_NE(results[0], nullptr);
        ASSERT_NE(results[1], nullptr);
        ASSERT_TRUE(renderAndWait());
    }
    // Level 0 of the delivered texture in RGBA bytes, after the result's fence.
    std::vector<uint8_t> readResult(EngineResult& result, OglUtils::OglTextureDesc& desc)
    {
        return resultTexels(result, desc);
    }
    static int worstDifference(const std::vector<uint8_t>& pixels, const std::array<int, 4>& want, int components)
    {
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            for (int c = 0; c < components; ++c)
                worst = std::max(worst, std::abs(int(pixels[i + size_t(c)]) - want[size_t(c)]));
        return worst;
    }
    static std::array<int, 4> bytes(const Rgba& v)
    {
        return { int(std::lround(v[0] * 255)), int(std::lround(v[1] * 255)), int(std::lround(v[2] * 255)),
            int(std::lround(v[3] * 255)) };
    }
    // Both channels of the current results against the equations; the basecolor also through a PNG and PIL.
    void checkResults(float upperOpacity, uint32_t width = 256, uint32_t height = 256)
    {
        ASSERT_EQ(results[0]->status(), EngineResult::TextureDelivered);
        ASSERT_EQ(results[1]->status(), EngineResult::TextureDelivered);
        OglUtils::OglTextureDesc desc;
        const std::vector<uint8_t> colour = readResult(*results[0], desc);
        EXPECT_EQ(desc.width, width);
        EXPECT_EQ(desc.height, height);
        const std::array<int, 4> colourWant = bytes(twoLayerExpected(upperOpacity, false));
        EXPECT_LE(worstDifference(colour, colourWant, 4), 1);
        const Rgba grey = twoLayerExpected(upperOpacity, true);
        const std::vector<uint8_t> rough = readResult(*results[1], desc);
        EXPECT_EQ(desc.internalFormat, GLenum(GL_RG8));
        // An RG texture reads back as (grey, alpha, 0, 1).
        EXPECT_LE(worstDifference(rough, bytes({ grey[0], grey[1], 0, 1 }), 2), 1);

        Image::Surface surface;
        ASSERT_TRUE(Image::surfaceFromGLTexture(results[0]->peekTexture(), surface));
        QImage image(surface.width(), surface.height(), QImage::Format_RGBA8888);
        for (int y = 0; y < surface.height(); ++y)
            std::memcpy(image.scanLine(y), surface.row(y), size_t(surface.width()) * 4);
        const QString png = dir.filePath(QStringLiteral("basecolor.png"));
        ASSERT_TRUE(image.save(png));
        QProcess python;
        QStringList args { QStringLiteral(LIMNEX_TEST_DATA_DIR "/check_result_png.py"), png };
        for (int v : colourWant)
            args << QString::number(v);
        args << QStringLiteral("1");
        python.start(QStringLiteral("/usr/bin/python3"), args);
        ASSERT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardOutput().toStdString()
                                        << python.readAllStandardError().toStdString();
    }

    static constexpr uint64_t kLayerStackUid = 10;

    uint64_t sceneMaterial_ = 0;
    bool partialLayer = false;
    QTemporaryDir dir;
    QuadScene quad;
    UidIndex uids;
    std::vector<TestUniformLayer*> layers;
    std::vector<std::unique_ptr<EngineResult>> results;
};

TEST_F(FirstResultTest, TwoBlendedLayersGiveFencedTexturesThatFollowAnOpacityChange)
{
    start(Int2(8, 8));
    renderBoth();
    checkResults(0.5f);

    int dirty = 0;
    for (const std::unique_ptr<EngineResult>& r : results)
        QObject::connect(r.get(), &EngineResult::dirty, [&] { ++dirty; });
    layers[1]->opacity = 1.0f;
    frontEnd->update(document, { { layers[1]->uid, TestUniformLayer::staticDescriptor(), kOpacityField } }, uids);
    EXPECT_EQ(dirty, 2);
    renderBoth();
    checkResults(1.0f);
}

// A rendered frame leaves the blend and uniform nodes' content valid, so a later partial change of the upper
// blend's first tile (of two, 1024 x 512 each) keeps its cache and redraws that tile only: the blend's opacity
// is moved behind the engine's back, and the second tile still shows the old opacity.
TEST_F(FirstResultTest, APartialChangeAfterARenderedFrameKeepsTheCacheAndRedrawsOnlyItsTile)
{
    start(Int2(11, 9));
    renderBoth();
    checkResults(0.5f, 2048, 512);
    auto* upper = dynamic_cast<UniformBlendMirror*>(frontEnd->findEngineObject(layers[1]->uid));
    ASSERT_NE(upper, nullptr);
    UniformBlendMirror::Branch* branch = upper->branch(DataChannelType_BaseColor);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->uniform.contentMask(), -1);
    EXPECT_EQ(branch->blend.contentMask(), -1);
    ASSERT_TRUE(branch->blend.hasCache());

    branch->blend.setBlending({ BlendNormal, 1.0f });
    branch->blend.dirtyTiles().addRect(EngineRect::make(0, 0, 1024, 512));
    branch->blend.setFlags(4);
    frontEnd->update(document, {}, uids);
    EXPECT_TRUE(branch->blend.hasCache()) << "a partial change of a rendered blend keeps its cache";
    renderBoth();
    ASSERT_EQ(results[0]->status(), EngineResult::TextureDelivered);
    OglUtils::OglTextureDesc desc;
    const std::vector<uint8_t> pixels = readResult(*results[0], desc);
    ASSERT_EQ(desc.width, 2048u);
    ASSERT_EQ(desc.height, 512u);
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    for (size_t y = 0; y < 512; ++y) {
        const auto row = pixels.begin() + std::ptrdiff_t(y * 2048 * 4);
        first.insert(first.end(), row, row + 1024 * 4);
        second.insert(second.end(), row + 1024 * 4, row + 2048 * 4);
    }
    EXPECT_LE(worstDifference(first, bytes(twoLayerExpected(1.0f, false)), 4), 1) << "the changed tile is redrawn";
    EXPECT_LE(worstDifference(second, bytes(twoLayerExpected(0.5f, false)), 4), 1) << "the other comes from the cache";
}

// 2048 x 512 texels are two tiles of 1024 x 512: a flattened output is one texture made from both.
TEST_F(FirstResultTest, AFlattenedOutputOfTwoTilesIsOneTexture)
{
    start(Int2(11, 9));
    renderBoth();
    checkResults(0.5f, 2048, 512);
}

// A tiled (kind 4) output over a node that reports a partial change of its whole second tile gets only that
// tile, at (1024, 0), and the right half of the UV square.
TEST_F(FirstResultTest, APartialChangeOfTheSecondTileDeliversThatTileOnly)
{
    partialLayer = true;
    start(Int2(11, 9));
    std::unique_ptr<EngineResult> first = registerChannel(DataChannelType_BaseColor, PostProcessSettings::Tiled);
    ASSERT_NE(first, nullptr);
    frontEnd->requestRender();
    frontEnd->waitIdle();
    // Without a partial change there is no dirty grid: the whole image comes as one texture.
    ASSERT_EQ(first->status(), EngineResult::TextureDelivered);
    EXPECT_EQ(first->texture().desc.width, 2048u);

    auto* mirror = dynamic_cast<PartialMirror*>(frontEnd->findEngineObject(20));
    ASSERT_NE(mirror, nullptr);
    PartialMirror::Branch* branch = mirror->branch(DataChannelType_BaseColor);
    ASSERT_NE(branch, nullptr);
    ASSERT_TRUE(branch->node.hasCache());
    branch->node.secondTileOnly = true;
    branch->node.setFlags(4); // an input changed in part
    frontEnd->update(document, {}, uids);
    EXPECT_TRUE(first->dropped());
    EXPECT_TRUE(branch->node.hasCache()) << "a partial change keeps the cache of this kind";

    std::unique_ptr<EngineResult> second = registerChannel(DataChannelType_BaseColor, PostProcessSettings::Tiled);
    ASSERT_NE(second, nullptr);
    frontEnd->requestRender();
    frontEnd->waitIdle();
    ASSERT_EQ(second->status(), EngineResult::TilesDelivered);
    ASSERT_EQ(second->tiles().size(), 1u);
    const EnginePositionedTexture& tile = second->tiles().front();
    EXPECT_EQ(tile.x, 1024);
    EXPECT_EQ(tile.y, 0);
    EXPECT_EQ(second->uvRect(), (EngineUvRect { 0.5f, 0.0f, 1.0f, 1.0f }));
    second->waitFence();
    ASSERT_EQ(tile.desc.width, 1024u);
    ASSERT_EQ(tile.desc.height, 512u);
    std::vector<uint8_t> pixels(size_t(1024) * 512 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, tile.name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_LE(worstDifference(pixels, bytes({ 0.25, 0.5, 0.75, 1.0 }), 4), 1);
}

// A frame whose node throws while the frame enqueues its renderers (under a budgets override, too) is logged
// and leaves nothing behind: the next frame renders the node's pixels and runs with the engine's own budgets.
TEST_F(FirstResultTest, AFailedFrameLeavesTheEngineClean)
{
    partialLayer = true;
    start(Int2(11, 9));
    std::unique_ptr<EngineResult> result = registerChannel(DataChannelType_BaseColor, PostProcessSettings::Flattened);
    ASSERT_NE(result, nullptr);
    auto* mirror = dynamic_cast<PartialMirror*>(frontEnd->findEngineObject(20));
    ASSERT_NE(mirror, nullptr);
    PartialMirror::Branch* branch = mirror->branch(DataChannelType_BaseColor);
    ASSERT_NE(branch, nullptr);
    EngineBudgets preview = frontEndBudgets();
    preview[BackEndResourceSet::kResultSurfaces] /= 2;
    branch->node.throwNext = true;
    {
        GlobalRecorder log;
        frontEnd->requestRender(preview);
        frontEnd->waitIdle();
        EXPECT_EQ(log.recorder->messages().filter(QStringLiteral("the frame failed")),
            QStringList({ "Engine MAIN: the frame failed: the test node failed" }));
    }
    EXPECT_NE(result->status(), EngineResult::TextureDelivered);
    EXPECT_EQ(frontEnd->backEnd()->resourceSet()->budgetsInForce(), frontEndBudgets());
    EXPECT_EQ(frontEnd->backEnd()->progress().first, frontEnd->backEnd()->progress().second);

    frontEnd->requestRender();
    frontEnd->waitIdle();
    ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
    OglUtils::OglTextureDesc desc;
    const std::vector<uint8_t> pixels = readResult(*result, desc);
    ASSERT_EQ(desc.width, 2048u);
    ASSERT_EQ(desc.height, 512u);
    EXPECT_LE(worstDifference(pixels, bytes({ 0.25, 0.5, 0.75, 1.0 }), 4), 1);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
