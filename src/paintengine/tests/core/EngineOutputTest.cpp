// Engine outputs on their own: the default colours of channels, how settings adapt to the job read, how a
// channel output finds its pin (and what it logs when it cannot), and what an output without a source holds.

#include "paintengine/src/core/EngineOutput.h"

#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDirtyTileGrid.h"
#include "paintengine/src/core/EngineResult.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/tiles/EngineTileRendererCopy.h"
#include "paintengine/tests/support/CriticalLines.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/MirrorFixture.h"
#include "paintengine/tests/support/SceneFixture.h"
#include "paintengine/tests/support/SurfaceFixture.h"

#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

using P = PostProcessSettings;
namespace PT = Qvx::PaintEngine::Test;

// The colours are compared as exact floats, with no tolerance, so 0.04f or 0.7f must come out of
// channelDefaultColor as the very same float value.
TEST(EngineOutputDefaults, EveryChannelTypeHasItsDefaultColour)
{
    struct Row
    {
        int32_t channel;
        std::array<float, 4> colour;
    };
    // The last row joins 0x400000 and 1. Both have a colour of their own, yet the pair must give
    // the black fallback: the value is matched as a whole, since a test of single bits would
    // return the grey or the normal blue.
    const Row rows[] = {
        { 1, { 0.5f, 0.5f, 0.5f, 1.f } }, // basecolor
        { 4096, { 0.5f, 0.5f, 0.5f, 1.f } }, // ior
        { 0x2000000, { 0.5f, 0.5f, 0.5f, 1.f } }, // specularlevel
        { 4, { 0.04f, 0.04f, 0.04f, 1.f } }, // specular
        { 8, { 1.f, 1.f, 1.f, 1.f } }, // opacity
        { 0x4000, { 1.f, 1.f, 1.f, 1.f } }, // user0
        { 0x200000, { 1.f, 1.f, 1.f, 1.f } }, // user7
        { 64, { 0.7f, 0.7f, 0.7f, 1.f } }, // glossiness
        { 128, { 0.3f, 0.3f, 0.3f, 1.f } }, // roughness
        { 0x400000, { 0.5f, 0.5f, 1.f, 1.f } }, // normal
        { 2, { 0.f, 0.f, 0.f, 1.f } }, // height: no default of its own
        { 0x400000 | 1, { 0.f, 0.f, 0.f, 1.f } }, // not one channel
    };
    for (const Row& r : rows) {
        EXPECT_EQ(channelDefaultColor(r.channel), r.colour) << std::hex << r.channel;
    }
}

// normalizeSettings rewrites output.settings in place from two facts about the job, its component
// count and its size, so the result can differ from what the caller asked for. Here it is run
// directly, with no surface and no rendering.
TEST(EngineOutputSettings, SettingsAdaptToTheJobRead)
{
    struct Row
    {
        const char* name;
        // The braces give kind, alphaMode, paddingFill and dilation in that order, then two flags.
        // The fifth value is the slope flag; the sixth has to come through unchanged on tiled
        // work.
        P in;
        uint32_t components;
        // Log2 of the requested width and height, with -1 on both axes for no request. { 9, 10 }
        // asks for 512 x 1024 against the job's 1024 x 1024, so kind 4 falls back to 3, while {
        // 10, 10 } keeps it.
        std::array<int32_t, 2> log2Size;
        P out;
    };
    // The job: 2^10 x 2^10.
    const Row rows[] = {
        { "one component drops alpha work", { 4, 2, 1, 0 }, 1, { -1, -1 }, { 4, 0, 1, 0 } },
        { "unlimited dilation drops padding", { 2, 1, 2, -1 }, 4, { -1, -1 }, { 2, 1, 0, -1 } },
        { "slope drops alpha and padding and cannot stay tiled", { 4, 2, 1, 0, true }, 4, { -1, -1 },
            { 3, 0, 0, 0, true } },
        { "another size cannot stay tiled", { 4, 0, 0, 0 }, 4, { 9, 10 }, { 3, 0, 0, 0 } },
        { "the job's own size stays tiled", { 4, 0, 0, 0 }, 4, { 10, 10 }, { 4, 0, 0, 0 } },
        { "a flat premultiply cannot stay tiled", { 4, 3, 0, 0 }, 4, { -1, -1 }, { 3, 3, 0, 0 } },
        { "coverage padding cannot stay tiled", { 4, 0, 3, 0 }, 4, { -1, -1 }, { 3, 0, 3, 0 } },
        { "tiled work stays tiled", { 4, 1, 2, 3, false, true }, 4, { -1, -1 }, { 4, 1, 2, 3, false, true } },
        { "a one-texture kind keeps its kind", { 1, 3, 3, 0 }, 4, { 8, 8 }, { 1, 3, 3, 0 } },
    };
    Testing::TestGraph g;
    Testing::TestNode node(&g.owner, 1, 0x18);
    g.settle();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EngineDagNodeContext job(node, 1);
        // A count of 1 leaves no alpha component to work on, which is what clears alphaMode in the
        // first row; the other rows use 4.
        job.outputFormat.count = r.components;
        job.sizeLog2 = { 10, 10 };
        EngineChannelOutputRequest request;
        request.log2Size = r.log2Size;
        EngineOutput output(request, r.in, 1);
        output.normalizeSettings(job);
        // The whole struct is compared, so a row also fails when a setting it does not name is
        // changed on the way.
        EXPECT_EQ(output.settings, r.out) << output.settings.kind << " " << output.settings.alphaMode << " "
                                          << output.settings.paddingFill << " " << output.settings.dilation;
    }
}

// The state of an output before it is connected or updated: it wants computing unless its kind is
// 0, has no surface, and is not dirty, since dirty stands for a change upstream after connecting.
TEST(EngineOutputSettings, OnlyKindZeroIsNeverComputed)
{
    for (int32_t kind : { 0, 1, 2, 3, 4 }) {
        EngineOutput output(EngineChannelOutputRequest {}, P { kind }, 7);
        EXPECT_EQ(output.needsUpdate, kind != 0);
        EXPECT_FALSE(output.dirty);
        EXPECT_EQ(output.id(), 7u);
        EXPECT_EQ(output.key(), 0u);
        EXPECT_EQ(output.surface(), nullptr);
        // A new box is inverted, with entry 0 above entry 3, so it holds nothing. A box of zeros
        // would fail here, because it would stand for a point at the origin.
        EXPECT_GT(output.bounds3D()[0], output.bounds3D()[3]);
    }
}

class EngineOutputConnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source = std::make_unique<PaintData::DataDocument>();
        // 100 texture set, 101 stack, 102 and 103 channels, 104 layer stack, 105 and 106 layers.
        source->materials.pushBack(
            PT::makeTextureSet(uid, { PaintData::DataChannelType_BaseColor, PaintData::DataChannelType_Roughness }, 2));
        engine.setDocument(*source);
    }
    // Connects a new output to the given object on channel 1. The output is handed back through
    // out even when connect returns false, so a test can look at its pin after a refusal.
    bool connect(uint64_t object, int32_t pinSelector, EngineOutput*& out)
    {
        EngineChannelOutputRequest request;
        request.objectUid = object;
        request.channelType = 1;
        request.pinSelector = pinSelector;
        // Outputs stay in the fixture because a connected one must outlive this call to see later
        // changes. Each is held by pointer, so the addresses given out stay valid when the vector
        // grows.
        outputs.push_back(std::make_unique<EngineOutput>(request, P { 1 }, outputs.size() + 1));
        out = outputs.back().get();
        return out->connect(engine.registry);
    }

    // makeTextureSet numbers the objects it creates from here, and the tests use the resulting
    // uids as literals. A third channel in SetUp would move the layer stack from 104 to 105 and
    // break them.
    uint64_t uid = 100;
    std::unique_ptr<PaintData::DataDocument> source;
    PT::MirrorHarness engine;
    std::vector<std::unique_ptr<EngineOutput>> outputs; // before the harness goes: they leave their pins
    // Clearing here disconnects the outputs while the harness and its registry are still whole,
    // before the destruction of any member begins.
    void TearDown() override { outputs.clear(); }
};

// Selector 0 reads the object's result, 1 what lies below it and 2 a node of its own on another
// input. A true return from connect does not mean that a pin was found, so pin() is checked
// separately.
TEST_F(EngineOutputConnect, AnOutputReadsThePinItsSelectorNames)
{
    PT::TestLayer* layer = engine.mirror<PT::TestLayer>(105);
    ASSERT_NE(layer, nullptr);
    EngineOutput* result = nullptr;
    ASSERT_TRUE(connect(105, 0, result));
    EXPECT_EQ(result->owner(), layer);
    // This check has to follow connect: connecting is what creates the branch for channel 1, and
    // the next line dereferences it.
    ASSERT_NE(layer->branch(1), nullptr) << "the branch is made on demand";
    EXPECT_EQ(result->sourceNode(), &layer->branch(1)->node);

    // What lies below the layer: the same channel of whatever feeds it, never the layer's own node.
    EngineOutput* below = nullptr;
    ASSERT_TRUE(connect(105, 1, below));
    EXPECT_NE(below->pin(), nullptr);
    EXPECT_NE(below->sourceNode(), &layer->branch(1)->node);

    // The layer's node reads nothing on input 1, and an unknown selector names no pin: both connect nothing,
    // and neither is an error.
    for (int32_t selector : { 2, 3, -1 }) {
        EngineOutput* none = nullptr;
        // Captures critical log lines from here on, so it is created before connect; the empty
        // list at the end shows that finding no pin is silent.
        PT::CriticalLines lines;
        EXPECT_TRUE(connect(105, selector, none)) << selector;
        EXPECT_EQ(none->pin(), nullptr) << selector;
        EXPECT_EQ(none->sourceNode(), nullptr) << selector;
        EXPECT_TRUE(lines.take().isEmpty());
    }

    // The layer stack's result is its top layer's node: selector 2 finds no node of the stack's own.
    EngineOutput* stackBlend = nullptr;
    ASSERT_TRUE(connect(104, 2, stackBlend));
    EXPECT_EQ(stackBlend->pin(), nullptr);
    EngineOutput* stackResult = nullptr;
    ASSERT_TRUE(connect(104, 0, stackResult));
    ASSERT_NE(stackResult->sourceNode(), nullptr);
    // The output belongs to the layer stack it was asked for, while the node it reads belongs to a
    // layer, so owner() cannot be used to find the source node's object.
    EXPECT_NE(stackResult->sourceNode()->owner(), stackResult->owner());

    // A change upstream marks the connected output dirty and leaves the others alone.
    EXPECT_FALSE(result->dirty);
    // The dirty flag is read only after settle(), which carries the change through. The output
    // below the layer reads a node upstream of this one, so the change does not reach it.
    layer->branch(1)->node.invalidateChannels(EngineChannelChange { 0, 1 });
    engine.settle();
    EXPECT_TRUE(result->dirty);
    EXPECT_FALSE(below->dirty);
}

// Two kinds of refusal are covered: uids that no object has, and uids 100 and 102, which exist as
// a texture set and a channel but cannot be read as compositing nodes.
TEST_F(EngineOutputConnect, AnOutputWithoutACompositingObjectIsRefusedWithAMessage)
{
    struct Row
    {
        uint64_t uid;
        const char* message;
    };
    // 18446744073709551615 is the largest 64-bit value. It must be printed unsigned; formatted as
    // a signed number it would appear as -1.
    const Row rows[] = {
        { 9999, "Data object '9999' is not found. Invalid render result." },
        { 18446744073709551615ull, "Data object '18446744073709551615' is not found. Invalid render result." },
        { 100, "Data object '100' is not a compositing node. Invalid render result." },
        { 102, "Data object '102' is not a compositing node. Invalid render result." },
    };
    for (const Row& r : rows) {
        PT::CriticalLines lines;
        EngineOutput* output = nullptr;
        EXPECT_FALSE(connect(r.uid, 0, output));
        EXPECT_EQ(output->pin(), nullptr);
        const QStringList logged = lines.take();
        // The count is asserted before logged[0] is used, and it also shows that a refusal logs
        // one line and no more. The text is matched at the end, leaving room for a prefix.
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].contains("[EngineOutput]")) << logged[0].toStdString();
        EXPECT_TRUE(logged[0].endsWith(QLatin1String(r.message))) << logged[0].toStdString();
    }
}

class EngineOutputFill : public PT::SurfaceTest
{
};

// fillEmpty gives an output with no source a surface of the right size. It holds the channel's
// default colour for kind 1, or when matte or colour padding is set; otherwise it stays without
// tiles.
TEST_F(EngineOutputFill, AnOutputWithoutASourceIsFilledOrLeftWithoutTiles)
{
    struct Row
    {
        const char* name;
        P settings;
        int32_t channel;
        std::array<int32_t, 2> log2Size;
        uint32_t width;
        uint32_t height;
        bool filled;
        // Expected RGBA bytes. Roughness is 0.3, and 0.3 x 255 = 76.5, which gives 77. Alpha is 0
        // here, although the channel's default colour has alpha 1.
        std::array<uint8_t, 4> texel;
    };
    const Row rows[] = {
        { "roughness kind 1", { 1 }, 128, { 8, 8 }, 256, 256, true, { 77, 77, 77, 0 } },
        { "kind 3 without matte or colour padding", { 3 }, 128, { 8, 8 }, 256, 256, false, {} },
        { "kind 3 with matte", { 3, 2 }, 1, { 6, 5 }, 64, 32, true, { 128, 128, 128, 0 } },
        { "kind 2 with colour padding", { 2, 0, 1 }, 0x400000, { 5, 5 }, 32, 32, true, { 128, 128, 255, 0 } },
        { "no size, no job, no texture set", { 1 }, 8, { -1, 4 }, 16, 16, true, { 255, 255, 255, 0 } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EngineChannelOutputRequest request;
        request.channelType = r.channel;
        request.log2Size = r.log2Size;
        EngineOutput output(request, r.settings, 1);
        output.fillEmpty(*pool);
        EXPECT_FALSE(output.needsUpdate);
        ASSERT_NE(output.surface(), nullptr);
        EXPECT_EQ(output.surface()->mode(), 0);
        EXPECT_EQ(output.surface()->desc().width, r.width);
        EXPECT_EQ(output.surface()->desc().height, r.height);
        EngineSurface* s = output.surface()->firstSurface();
        // Even unfilled, the surface exists and reports its size; only the texture is absent, so
        // there is nothing to read back.
        if (!r.filled) {
            EXPECT_TRUE(output.surface()->isEmpty());
            continue;
        }
        ASSERT_NE(s, nullptr);
        const std::vector<uint8_t> px = readBytes(s->texture().texture());
        ASSERT_EQ(px.size(), size_t(r.width) * r.height * 4);
        int bad = 0;
        // Counts the bytes that are off by more than 1, which allows for rounding of values such
        // as 76.5 and 127.5. i % 4 picks the colour component.
        for (size_t i = 0; i < px.size(); ++i)
            bad += std::abs(int(px[i]) - int(r.texel[i % 4])) > 1;
        EXPECT_EQ(bad, 0) << int(px[0]) << " " << int(px[1]) << " " << int(px[2]) << " " << int(px[3]);
    }
}

// Follows one output through connect, attachProducer and update, and checks whether the job's
// cache is copied whole, rendered by tiles or not touched, depending on the kind, the job's flags
// and the changed rectangles.
TEST_F(EngineOutputFill, AnOutputResolvesTheCacheOfTheJobItReads)
{
    Testing::TestGraph g;
    auto node = g.node(0x18, 1);
    g.settle();
    const std::vector<uint8_t> pixels = noise(size_t(64) * 64 * 4, 9);
    // At 64 x 64 the cache is in tile grid mode but needs just the one tile at (0, 0), so its
    // pixels can be compared with the result's first surface directly.
    EngineTiledSurface cache(pool.get(), kTileGridMode, OglUtils::OglTextureDesc { 64, 64, 0, GL_RGBA8 });
    cache.tileAt(0, 0) = surfaceWith(64, 64, GL_RGBA8, pixels.data());

    EngineTileRendererQueue queue;
    EngineOutputFrameContext frame;
    frame.pool = pool.get();
    frame.queue = &queue;
    struct Row
    {
        const char* name;
        int32_t kind;
        uint32_t jobFlags;
        bool markChanged;
        int32_t mode; // of the resolved surface, -1 none
    };
    // The three flags are set together to make the job a partial update by region. Kind 4 then
    // looks at the changed rectangles, while kind 2 still copies the whole cache.
    constexpr uint32_t kPartialRegion = EngineDagNodeContext::KeepsOnPartial | EngineDagNodeContext::RegionUpdate
        | EngineDagNodeContext::PartialChange;
    const Row rows[] = {
        { "a whole-texture kind copies the cache", 2, 0, false, 0 },
        { "a tiled kind without a region change reads it whole", 4, 0, false, 0 },
        { "a tiled kind over an unchanged region keeps what it had", 4, kPartialRegion, false, -1 },
        { "a tiled kind over a changed region renders it tile by tile", 4, kPartialRegion, true, kTileGridMode },
        { "kind 2 never reads by region", 2, kPartialRegion, false, 0 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The last read of a job nobody keeps drops the node's output: each row starts with the cache again.
        node->setCache(cache);
        node->setContentMask(-1);
        EngineChannelOutputRequest request;
        request.channelType = 1;
        EngineOutput output(request, PostProcessSettings { r.kind }, 1);
        output.connect(node.get());
        EngineDagFrameJobs jobs(1, { 6, 6, nullptr, 0 });
        EngineDagNodeContext& job = jobs.frameContext(*node);
        // Attaching registers the output as a reader of the job, raising readerCount to 1.
        // update() gives that read back, so the pair must stay balanced or the count would not
        // return to 0.
        ASSERT_EQ(output.attachProducer(), &job);
        EXPECT_EQ(job.readerCount, 1u);
        job.flags |= r.jobFlags;
        // Resetting the layout to one 64 x 64 tile leaves no rectangle marked. That is the
        // unchanged region case, in which update() finishes without making a surface.
        job.modifiedRects().reset(EngineDirtyTileLayout { 1, 1, 64, 64 });
        if (r.markChanged)
            job.modifiedRects().addRect(EngineRect::make(0, 0, 64, 64));
        output.update(frame);
        EXPECT_FALSE(output.needsUpdate);
        EXPECT_EQ(job.readerCount, 0u) << "the output's read is over";
        if (r.mode < 0) {
            EXPECT_EQ(output.surface(), nullptr);
            continue;
        }
        ASSERT_NE(output.surface(), nullptr);
        EXPECT_EQ(output.surface()->mode(), r.mode);
        EngineSurface* s = output.surface()->firstSurface();
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s, cache.tileAt(0, 0).get()) << "never the cache's own surface: the result takes the texture";
        EXPECT_EQ(readBytes(s->texture().texture()), pixels);
        EXPECT_TRUE(output.fullChange());
        EXPECT_EQ(output.key(), 0u);
    }
}

// An output in a frame with a texture set takes its key from that set and its box from the frame.
// Whether the change counts as whole depends on the kind of source and on boundsTracked.
TEST_F(EngineOutputFill, TheTextureSetGivesTheKeyTheChangedBoxAndWhetherTheChangeIsWhole)
{
    PT::MirrorHarness engine;
    uint64_t uid = 100;
    PaintData::DataDocument source;
    source.materials.pushBack(PT::makeTextureSet(uid, { PaintData::DataChannelType_BaseColor }, 0, 7));
    engine.setDocument(source);
    EngineMaterial& textureSet = *engine.root->materialMirrors()[0];
    PT::SceneFixture scene({ { 7, "A", 0.f } });
    EngineFrameContext::BackEndReferences backEnd;
    backEnd.surfacePool = pool.get();
    EngineFrameContext frameContext(scene.request(), backEnd, engine.root.get(), 1);
    // This box is what the outputs and the delivered result must report below, replacing the
    // inverted box an output starts with.
    frameContext.mergeBounds({ 1.f, 2.f, 3.f, 4.f, 5.f, 6.f });

    EngineTileRendererQueue queue;
    EngineOutputFrameContext frame;
    frame.args = &frameContext.textureSetContext(textureSet);
    frame.queue = &queue;
    ASSERT_EQ(frame.surfacePool(), pool.get()) << "the frame's pool when none is given";

    // A single texture: a whole change whatever the scene reports.
    const std::vector<uint8_t> pixels = noise(size_t(16) * 16 * 4, 2);
    EngineMaterialOutputRequest request;
    request.texture = makeTexture(16, 16, GL_RGBA8, pixels.data());
    EngineOutput single(request, PostProcessSettings { 2 }, 1);
    single.update(frame);
    // The test made this texture and deletes it once update() has run; the checks that follow read
    // only the key, the change flag and the box.
    glDeleteTextures(1, &request.texture.id);
    EXPECT_EQ(single.key(), textureSet.treeKey());
    EXPECT_NE(single.key(), 0u);
    EXPECT_TRUE(single.fullChange());
    EXPECT_EQ(single.bounds3D(), (EngineBox3 { 1.f, 2.f, 3.f, 4.f, 5.f, 6.f }));

    // Tiles of a change local to one texture set are not a whole change; once bounds are not tracked they are.
    Testing::TestGraph g;
    auto node = g.node(0x18, 1);
    g.settle();
    EngineTiledSurface cache(pool.get(), kTileGridMode, OglUtils::OglTextureDesc { 16, 16, 0, GL_RGBA8 });
    cache.tileAt(0, 0) = surfaceWith(16, 16, GL_RGBA8, pixels.data());
    for (bool tracked : { true, false }) {
        node->setCache(cache);
        node->setContentMask(-1);
        // Set before update(), which settles fullChange for the output. With the same tile and
        // rectangle in both passes, this flag alone turns the result from a local change into a
        // whole one.
        frameContext.boundsTracked = tracked;
        EngineOutput tiled(EngineChannelOutputRequest {}, PostProcessSettings { 4 }, 2);
        tiled.connect(node.get());
        EngineDagFrameJobs jobs(1, { 4, 4, nullptr, 0 });
        EngineDagNodeContext& job = jobs.frameContext(*node);
        ASSERT_EQ(tiled.attachProducer(), &job);
        job.flags |= EngineDagNodeContext::KeepsOnPartial | EngineDagNodeContext::RegionUpdate
            | EngineDagNodeContext::PartialChange;
        job.modifiedRects().reset(EngineDirtyTileLayout { 1, 1, 16, 16 });
        // One 8 x 8 rectangle of a 16 x 16 texture: 8 / 16 = 0.5, hence the UV rectangle from 0 to
        // 0.5 on both axes in the delivered result.
        job.modifiedRects().addRect(EngineRect::make(0, 0, 8, 8));
        tiled.update(frame);
        ASSERT_NE(tiled.surface(), nullptr);
        EXPECT_EQ(tiled.surface()->mode(), kTileGridMode);
        EXPECT_EQ(tiled.fullChange(), !tracked);
        EngineResult result(2);
        result.deliver(tiled);
        ASSERT_EQ(result.tiles().size(), 1u);
        EXPECT_EQ(result.uvRect(), (EngineUvRect { 0.f, 0.f, 0.5f, 0.5f })) << "only the changed rectangle";
        EXPECT_EQ(result.fullChange(), !tracked);
        EXPECT_EQ(result.bounds3D(), (EngineBox3 { 1.f, 2.f, 3.f, 4.f, 5.f, 6.f }));
    }
}

// The renderers are only built and queried here, nothing is drawn, so one surface can serve as
// both target and source.
TEST_F(EngineOutputFill, TheCopyRendererLimitsTheQueueOnlyForAWholeImageTarget)
{
    EngineTiledSurface whole(pool.get(), 0, OglUtils::OglTextureDesc { 64, 64, 0, GL_RGBA8 });
    // Mode and size both differ from the 64 x 64 target, so the grid checks can tell which surface
    // the renderer followed: with false it takes the source's grid, with true the target's.
    EngineTiledSurface tiled(pool.get(), kTileGridMode, OglUtils::OglTextureDesc { 2048, 1024, 0, GL_RGBA8 });
    EngineSurfaceReader reader(&tiled);
    EXPECT_EQ(EngineTileRendererCopy(&whole, &reader, false).queueFlags(), 2u);
    EXPECT_EQ(EngineTileRendererCopy(&tiled, &reader, true).queueFlags(), 0u);
    EXPECT_EQ(EngineTileRendererCopy(&whole, &reader, false).tileGrid(), tiled.grid());
    EXPECT_EQ(EngineTileRendererCopy(&whole, &reader, true).tileGrid(), whole.grid());
}

} // namespace
} // namespace Qvx::PaintEngine
