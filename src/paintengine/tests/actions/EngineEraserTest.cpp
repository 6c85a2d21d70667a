// The eraser action on a real mirror tree: its block-content rule as a table, its renderer per pixel over real
// background, stamp and mask tiles (alpha lowered by coverage x mask x opacity and never below zero, colour
// untouched, in four-, two- and one-component outputs), and its branches' wiring (a channel without a
// transparency source passes through; channels with one share one coverage stamps node).
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/actions/EngineActionEraser.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/FloatTileFixture.h"
#include "paintengine/tests/support/StrokeMirrorFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {
namespace {

// A layer holding one eraser action (opacity given) with one uniform transparency source on `sourceChannels`.
struct EraserDocument
{
    // Builds the whole document first and mirrors it last: the constructor fills the plain data
    // objects, and only setDocument at the end hands the finished tree to the engine. The erase
    // mode and the strokes are not set here, so they keep the data class's defaults.
    explicit EraserDocument(float opacity, uint32_t sourceChannels = ~0u)
        : doc({ DataChannelType_BaseColor, DataChannelType_Roughness })
        , engine([](EngineFactory& f) { f.registerType<DataLayerColor, EngineLayerColor>(); })
    {
        DataLayerColor& layer = doc.layer();
        layer.enabled = true;
        auto actions = std::make_unique<DataStackActions>();
        actions->uid = doc.uid++;
        auto eraser = std::make_unique<DataActionEraser>();
        eraser->uid = doc.uid++;
        eraser->enabled = true;
        eraser->channelTypes = ~0u;
        eraser->opacity = opacity;
        eraser->projMatrix = Matrix3::Identity();
        auto s = std::make_unique<DataSourceUniform>();
        s->uid = doc.uid++;
        s->channelTypes = sourceChannels;
        s->color = Float3(1.f, 1.f, 1.f);
        s->opacity = 1.f;
        eraser->sourceTransparent.pushBack(std::move(s));
        // The uid is read before the move below, because the unique_ptr is empty once the stack
        // has taken the eraser. action() later finds the mirror by this number.
        uid = eraser->uid;
        actions->items.pushBack(std::move(eraser));
        layer.actions.reset(std::move(actions));
        engine.setDocument(*doc.source);
    }
    EngineActionEraser& action() const { return *engine.mirror<EngineActionEraser>(uid); }

    // Declared before the engine, so the document is destroyed after the mirrors that were built
    // from it.
    PaintLayerDocument doc;
    MirrorHarness engine;
    uint64_t uid = 0;
};

// The rows show what the state numbers mean: 0 is a block of zeros, 1 a block of ones, 2 one
// stored value throughout, 3 varying texels. s0 is the background, s1 the stamps, s2 the mask and
// s3 the stack input. Full coverage over all ones in mode 0 gives 2 rather than 1, since alpha
// drops while colour stays: still uniform, but no longer all ones.
TEST(EraserBlockStateTest, EachOutputBlockFollowsItsInputsStates)
{
    struct Row
    {
        const char* name;
        int32_t mode;
        uint32_t s0, s1, s2, s3, want;
    };
    const Row rows[] = {
        { "all stored, none varying", 0, 2, 2, 2, 2, 2 },
        { "all stored, the stack input varying", 1, 2, 2, 2, 3, 3 },
        { "no stamps: the background", 0, 3, 0, 1, 0, 3 },
        { "mask zero: the background", 0, 1, 3, 0, 0, 1 },
        { "mode 0, full coverage over a uniform background", 0, 2, 1, 1, 0, 2 },
        { "mode 0, full coverage over all ones", 0, 1, 1, 1, 0, 2 },
        { "mode 0, varying stamps", 0, 2, 3, 1, 0, 3 },
        { "mode 0, varying background", 0, 3, 1, 1, 0, 3 },
        { "mode 0, a varying mask makes the alpha vary", 0, 2, 1, 3, 0, 3 },
        { "mode 5 erases like mode 0", 5, 2, 1, 3, 0, 3 },
        { "mode 1, no coverage: the background", 1, 2, 0, 1, 3, 2 },
        { "mode 1, varying coverage between equal zeros", 1, 0, 3, 1, 0, 0 },
        { "mode 1, varying coverage between two stored values", 1, 2, 1, 3, 2, 3 },
        { "mode 1, varying coverage between background and stack", 1, 1, 3, 1, 0, 3 },
        { "mode 1, full coverage over uniform contents", 1, 0, 1, 1, 1, 2 },
        { "mode 1, full coverage towards a varying stack input", 1, 1, 1, 1, 3, 3 },
    };
    // blockState is given no opacity, so its answer has to hold for whatever opacity the action
    // has. That is why mode 1 at full coverage from zeros towards ones yields 2: at opacity 0.5
    // the block would be a uniform mix, not ones.
    for (const Row& r : rows)
        EXPECT_EQ(EngineActionEraser::blockState(r.mode, r.s0, r.s1, r.s2, r.s3), r.want) << r.name;
}

class EraserRendererTest : public FloatTileTest
{
protected:
    // The context borrows the fixture's pool and render context and the caller's node, so these
    // must outlive the renderer made from it. Log2 sizes of 4 make a tile of 16 x 16 texels, which
    // is why the test below treats 16 consecutive values as one row.
    EngineTileRendererContext rendererContext(EngineDagNodeBase& node, const FloatFormat& out)
    {
        EngineTileRendererContext c;
        c.renderContext = context.get();
        c.pool = pool.get();
        c.node = &node;
        c.job = node.job();
        c.widthLog2 = 4;
        c.heightLog2 = 4;
        c.format = OglUtils::internalFormatInfo(out.internalFormat);
        return c;
    }
};

TEST_F(EraserRendererTest, AlphaGoesDownByTheCoverageAndColourStays)
{
    struct Case
    {
        const char* name;
        const FloatFormat* output;
        bool mask;
        float opacity;
    };
    const Case cases[] = {
        { "colour under a mask", &kRGBA16F, true, 1.f },
        { "colour at opacity 0.75", &kRGBA16F, false, 0.75f },
        { "grey with alpha", &kRG16F, true, 0.5f },
        { "one component: all alpha", &kR16F, false, 1.f },
    };
    uint32_t seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EraserDocument eraser(c.opacity);
        EngineActionEraser::DagNode node(eraser.action(), DataChannelType_BaseColor);
        FloatTileInputs inputs;
        // Background and stamps are planned for every case and the mask only where the case has
        // one; the outputs given below must follow the same choice.
        inputs.plan(node, true, true, c.mask);
        const uint32_t n = c.output->components;
        const std::vector<float> background = randomFloatLayer(n, seed++);
        std::vector<float> stamps = randomFloatLayer(1, seed++);
        std::fill(stamps.begin(), stamps.begin() + 16, 1.f); // row 0: full coverage
        std::fill(stamps.begin() + 16, stamps.begin() + 32, 0.f); // row 1: none
        // Without a mask the array is all ones, so one formula for the expected value serves both
        // kinds of case.
        std::vector<float> mask = c.mask ? randomFloatLayer(1, seed++) : std::vector<float>(kFloatTilePixels, 1.f);
        // Row 0 of the mask is opened as well, otherwise full stamps there would still be weakened
        // by random mask values and alpha would not have to reach zero.
        if (c.mask)
            std::fill(mask.begin(), mask.begin() + 16, 1.f);
        giveOutput(*inputs.d, *c.output, background);
        giveOutput(*inputs.s, kR16F, stamps);
        if (c.mask)
            giveOutput(*inputs.m, kR16F, mask);
        {
            EngineTileRendererImpl<EngineActionEraser::TileRendererBase> r(rendererContext(node, *c.output));
            r.renderTile({ 0, 0 });
        }
        ASSERT_TRUE(node.cache() && node.cache()->tileAt(0, 0));
        const std::vector<std::array<float, 4>> got = readFloatTile(*node.cache()->tileAt(0, 0));
        // Alpha is the last component: index 3 of four, 1 of two, and 0 of one, where the single
        // value is itself what gets erased.
        const uint32_t alpha = n == 4 ? 3 : (n == 2 ? 1 : 0);
        int wrong = 0;
        for (uint32_t i = 0; i < kFloatTilePixels; ++i) {
            // For example a stamp of 0.8 under a mask of 0.5 at opacity 0.5 erases 0.2, so a
            // background alpha of 0.15 ends at 0 and not at -0.05.
            const float erased = stamps[i] * mask[i] * c.opacity;
            for (uint32_t k = 0; k < n; ++k) {
                const float before = background[i * n + k];
                const float want = k == alpha ? std::max(0.f, before - erased) : before;
                // The tolerance is about half of a 1/255 step. Only the first four misses are
                // printed, but each one is counted for the check after the loop.
                if (std::abs(got[i][k] - want) > 1.f / 512) {
                    if (wrong++ < 4)
                        ADD_FAILURE() << "texel " << i << " component " << k << " got " << got[i][k] << " want "
                                      << want;
                }
            }
            // Full coverage at full opacity leaves no alpha; no coverage leaves the texel as it was.
            if (i < 16 && c.opacity == 1.f) {
                EXPECT_EQ(got[i][alpha], 0.f) << "texel " << i;
            }
            if (i >= 16 && i < 32) {
                // This comparison is exact, so the background values must be ones that a half
                // float holds without rounding.
                EXPECT_EQ(got[i][alpha], background[i * n + alpha]) << "texel " << i;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(EraserBranchTest, ChannelsWithATransparencySourceShareOneCoverageNodeAndOthersPassThrough)
{
    struct Case
    {
        const char* name;
        uint32_t sourceChannels;
        bool baseErased, roughErased;
    };
    const Case cases[] = {
        { "every channel", ~0u, true, true },
        { "basecolor only", DataChannelType_BaseColor, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EraserDocument eraser(1.f, c.sourceChannels);
        EngineActionEraser& action = eraser.action();
        // A pin is requested for both channels before the branches are looked up, and the
        // assertion below expects both branches to exist by then.
        action.channelPin(DataChannelType_BaseColor);
        action.channelPin(DataChannelType_Roughness);
        auto* base = static_cast<EngineActionEraser::DagBranch*>(action.branchFor(DataChannelType_BaseColor));
        auto* rough = static_cast<EngineActionEraser::DagBranch*>(action.branchFor(DataChannelType_Roughness));
        ASSERT_TRUE(base && rough);
        for (auto [branch, erased] : { std::pair { base, c.baseErased }, std::pair { rough, c.roughErased } }) {
            // A channel that the source does not cover has its result bridged straight to its
            // input, with no eraser node between and no stamps node made.
            if (!erased) {
                EXPECT_EQ(branch->resultBridge.pin(), &branch->inputBridge);
                EXPECT_EQ(branch->stampsNode, nullptr);
                continue;
            }
            EXPECT_EQ(branch->resultBridge.pin(), &branch->node);
            ASSERT_NE(branch->stampsNode, nullptr);
            EXPECT_EQ(branch->node.input(1).pin(), branch->stampsNode);
            EXPECT_EQ(branch->node.input(0).pin(), &branch->inputBridge);
            // Four inputs; the stack input's is unconnected outside mode 1.
            EXPECT_EQ(branch->node.inputCount(), 4u);
            EXPECT_EQ(branch->node.input(3).pin(), nullptr);
            // The key carries channel 0 and no colour source, because coverage is the same
            // whatever channel it erases. Base colour and roughness therefore arrive at equal
            // keys, which is what lets them share a node; the transparency source takes the second
            // place.
            const EngineDagNodeStamps::SourcesKey key = branch->stampsNode->sourcesKey();
            EXPECT_EQ(key.channel, 0u);
            EXPECT_EQ(key.colourSource, nullptr);
            EXPECT_EQ(key.secondSource, action.transparentSources()[0].get());
        }
        // Sharing can only be checked when both channels erase; in the other case the roughness
        // branch has no stamps node to compare.
        if (c.baseErased && c.roughErased) {
            EXPECT_EQ(base->stampsNode, rough->stampsNode);
        }
    }
}

} // namespace
} // namespace Qvx::PaintEngine::Test
