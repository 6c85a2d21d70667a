// The renderers of a paint action's blend and colourise nodes, on nodes owned by a real paint action: per
// pixel against numpy (tests/data/brush_blend_oracle.py), the block-content rule as a table, and the per-tile
// procedure (share, clear, draw, report) as a table of tile situations.
#include "oglutils/src/OglCapabilities.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionPaint.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/tiles/EngineBrushBlendNodes.h"
#include "paintengine/src/tiles/EngineColorizeDagNode.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/FloatTileFixture.h"
#include "paintengine/tests/support/StrokeMirrorFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace Qvx::PaintEngine::Test {
namespace {

using Testing::TestGraph;
using Testing::TestNode;

// The tile's edge as an exponent, used for width and height alike: 1 << 4 = 16 texels, which
// agrees with the 16 x 16 surfaces the tests below build and read back.
constexpr int32_t kLog2 = 4;
constexpr uint32_t kPixels = kFloatTilePixels;

using Format = FloatFormat;
// The per-tile test draws into this 8-bit format because its background, stamp and earlier
// surfaces are RGBA8 too, so a tile can take over the background's surface as it is.
const Format& kRGBA8Format()
{
    static const Format f { GL_RGBA8, GL_RGBA, 4, "RGBA8" };
    return f;
}

// --- The block-content rule. ---

TEST(BrushBlockRuleTest, EachRuleFollowsItsInputsClasses)
{
    // The three flags are, in order, opaqueStampIsOne, stampIsColour and stencilActive. Normal and
    // colourise share the same values here; a colourise of opaque white would set the first flag
    // instead, as the renderer test further down checks.
    const EngineBrushBlockRule premulOpaque { true, true, false };
    const EngineBrushBlockRule premul { false, true, false };
    const EngineBrushBlockRule normal { false, false, false };
    const EngineBrushBlockRule colorize { false, false, false };
    const EngineBrushBlockRule stencil { true, true, true };
    struct Row
    {
        const char* name;
        EngineBrushBlockRule rule;
        // Block classes of background, stamps and mask, then of the result: 0 is all zero, 1 all
        // one, 2 uniform with some other value, 3 varying. Class 2 does not say which value, so
        // two blocks of class 2 may still differ.
        uint32_t d, s, m, want;
    };
    // Worked example: a white stamp over white gives white under whatever mask value, so (1, 1, 3)
    // stays 1 for the premultiplied blend. Two uniform others may be unequal, and a varying mask
    // then mixes them differently from texel to texel, so (2, 2, 3) becomes 3.
    const Row rows[] = {
        { "all uniform other", premul, 2, 2, 2, 2 },
        { "uniform others with a varying mask", premul, 2, 2, 3, 3 },
        { "uniform others with a varying background", normal, 3, 2, 2, 3 },
        { "stamps zero: the background, whatever the mask", premul, 3, 0, 3, 3 },
        { "stamps zero over zero", normal, 0, 0, 1, 0 },
        { "mask zero: the background", premul, 2, 3, 0, 2 },
        { "opaque full stamp, full mask: one", premulOpaque, 0, 1, 1, 1 },
        { "the same stamp not opaque: uniform other", premul, 0, 1, 1, 2 },
        { "normal blend never says one", normal, 0, 1, 1, 2 },
        { "white stamp over white under a varying mask stays white", premul, 1, 1, 3, 1 },
        { "a normal over the same class under a varying mask varies", normal, 1, 1, 3, 3 },
        { "two uniform others are not equal values", premul, 2, 2, 3, 3 },
        { "coverage under a varying mask varies", colorize, 1, 1, 3, 3 },
        { "full mask, varying stamps", premul, 0, 3, 1, 3 },
        { "an active stencil: covered blocks vary", stencil, 2, 1, 1, 3 },
        { "an active stencil, even all uniform", stencil, 2, 2, 2, 3 },
        { "an active stencil, no stamps: the background", stencil, 2, 0, 1, 2 },
        { "an active stencil, mask zero: the background", stencil, 1, 3, 0, 1 },
    };
    for (const Row& r : rows)
        EXPECT_EQ(brushBlockClass(r.rule, r.d, r.s, r.m), r.want) << r.name;
}

// --- A paint action whose nodes are drawn here. ---

// A document whose layer holds one paint action (opacity given) with a uniform colour for every channel.
struct PaintActionDocument
{
    // Builds the whole document before handing it to the engine, so the mirrors are made from
    // finished data. The wrap value is cast to DataSamplingWrap without a range check.
    PaintActionDocument(float opacity, const std::array<float, 4>& colour, int32_t projSamplingWrap = 0)
        : doc({ DataChannelType_BaseColor })
        , engine([](EngineFactory& f) { f.registerType<DataLayerColor, EngineLayerColor>(); })
    {
        DataLayerColor& layer = doc.layer();
        layer.enabled = true;
        auto actions = std::make_unique<DataStackActions>();
        actions->uid = doc.uid++;
        auto action = std::make_unique<DataActionPaint>();
        action->uid = doc.uid++;
        action->enabled = true;
        // With all channel bits set on the action and on its source, the same document serves the
        // base colour nodes and the normal node.
        action->channelTypes = ~0u;
        action->opacity = opacity;
        action->projMatrix = Matrix3::Identity();
        action->projSamplingWrap = DataSamplingWrap(projSamplingWrap);
        auto s = std::make_unique<DataSourceUniform>();
        s->uid = doc.uid++;
        s->channelTypes = ~0u;
        s->color = Float3(colour[0], colour[1], colour[2]);
        // The fourth colour component becomes the source's opacity, separate from the action's
        // own. With the orange of the cases below, 0.5 here meets an action opacity of, say, 0.75.
        s->opacity = colour[3];
        action->sourceColor.pushBack(std::move(s));
        // Read before the action is moved into the stack, since the local pointer is empty after
        // that.
        uid = action->uid;
        actions->items.pushBack(std::move(action));
        layer.actions.reset(std::move(actions));
        engine.setDocument(*doc.source);
    }
    // Looks the mirror up by uid on each call, so it also works after a test has changed the
    // document and set it again. The result is dereferenced unchecked: the uid has to belong to a
    // mirrored paint action.
    EngineActionPaint& action() const { return *engine.mirror<EngineActionPaint>(uid); }

    // Declared ahead of the engine so that it is constructed first and destroyed last; the engine
    // is given its source in the constructor body.
    PaintLayerDocument doc;
    MirrorHarness engine;
    uint64_t uid = 0;
};

// The numbers are written as they stand into the records for the Python script, so renumbering
// them here means changing the script as well.
enum class Kind
{
    Premul = 0,
    Normal = 1,
    Colorize = 2,
};

// The node is built from the action, so the tests declare the document first and the node after
// it; the node is then destroyed before the action goes.
std::unique_ptr<EngineDagNodeBase> makeNode(Kind kind, EngineActionPaint& action)
{
    switch (kind) {
    case Kind::Premul:
        return std::make_unique<EngineActionBrushBase::BlendPremulDagNode>(action, DataChannelType_BaseColor);
    case Kind::Normal:
        return std::make_unique<EngineActionBrushBase::BlendNormalDagNode>(action, DataChannelType_Normal);
    case Kind::Colorize:
        break;
    }
    return std::make_unique<EngineActionPaintBase::ColorizeDagNode>(action, DataChannelType_BaseColor);
}

// The node under test over producers of background, stamps and mask.
struct NodeGraph : FloatTileInputs
{
    // The flags decide which inputs the tested node is planned with. Tests then give an output to
    // d, s or m just where the matching flag was set.
    NodeGraph(EngineDagNodeBase& tested, bool withBackground, bool withStamps, bool withMask)
    {
        plan(tested, withBackground, withStamps, withMask);
    }
};

// The kind has to be the one the context's node was made with, since nothing here compares the
// two.
std::unique_ptr<EngineTileRendererBase> makeRenderer(Kind kind, const EngineTileRendererContext& c)
{
    switch (kind) {
    case Kind::Premul:
        return std::make_unique<EngineTileRendererImpl<EngineActionBrushBase::BlendPremulTileRendererBase>>(c);
    case Kind::Normal:
        return std::make_unique<EngineTileRendererImpl<EngineActionBrushBase::BlendNormalTileRendererBase>>(c);
    case Kind::Colorize:
        break;
    }
    return std::make_unique<EngineTileRendererImpl<EngineActionPaintBase::ColorizeTileRendererBase>>(c);
}

class BrushRenderersTest : public FloatTileTest
{
protected:
    EngineTileRendererContext rendererContext(EngineDagNodeBase& node, const Format& out)
    {
        // Takes the job from the node, so the tests build the NodeGraph, which plans the node,
        // before asking for a context.
        EngineTileRendererContext c;
        c.renderContext = context.get();
        c.pool = pool.get();
        c.node = &node;
        c.job = node.job();
        c.widthLog2 = kLog2;
        c.heightLog2 = kLog2;
        c.format = OglUtils::internalFormatInfo(out.internalFormat);
        return c;
    }
};

// As the programs sample a layer: missing components 0, a missing alpha 1; an absent layer `absent`.
std::vector<float> sampled(const std::vector<float>& stored, uint32_t components, float absent)
{
    // An empty vector stands for an absent layer and comes back as a constant: the caller passes 0
    // for a missing background, which is nothing, and 1 for a missing mask, which lets the stamps
    // through in full.
    std::vector<float> v(kPixels * 4, absent);
    if (stored.empty())
        return v;
    // Example: a two-component texel (0.3, 0.6) becomes (0.3, 0.6, 0, 1), and a mask texel 0.3
    // becomes (0.3, 0, 0, 1).
    for (uint32_t i = 0; i < kPixels; ++i)
        for (uint32_t c = 0; c < 4; ++c)
            v[i * 4 + c] = c < components ? stored[i * components + c] : (c == 3 ? 1.f : 0.f);
    return v;
}

// Each case renders one tile and appends its parameters, inputs and result to a single binary
// file. The script runs once at the end over all records, so a mismatch is reported for the whole
// set and not under a case's trace.
TEST_F(BrushRenderersTest, EveryRendererMatchesNumpyPixelForPixel)
{
    struct Case
    {
        const char* name;
        Kind kind;
        // The output format also sets the background's component count; the stamps have their own.
        // They differ for colourise, where a one-component coverage layer can produce
        // four-component colour.
        const Format* output;
        const Format* stamps;
        bool background, mask;
        float opacity;
        std::array<float, 4> colour;
    };
    // Four different values, so that swapped components show up, and an alpha below 1, so that the
    // source's opacity matters. They are exact in binary floating point.
    const std::array<float, 4> orange { 0.75f, 0.25f, 0.125f, 0.5f };
    const Case cases[] = {
        { "colour over a background under a mask", Kind::Premul, &kRGBA16F, &kRGBA16F, true, true, 1.f, orange },
        { "colour at 0.75 opacity, no mask", Kind::Premul, &kRGBA16F, &kRGBA16F, true, false, 0.75f, orange },
        { "colour over nothing", Kind::Premul, &kRGBA16F, &kRGBA16F, false, true, 1.f, orange },
        { "grey with alpha from a two-component stamp", Kind::Premul, &kRG16F, &kRG16F, true, true, 0.75f, orange },
        { "one component: a plain mix", Kind::Premul, &kR16F, &kRGBA16F, true, true, 0.5f, orange },
        { "normals over normals under a mask", Kind::Normal, &kRGBA16F, &kRGBA16F, true, true, 1.f, orange },
        { "normals at opacity 0.5 over nothing", Kind::Normal, &kRGBA16F, &kRGBA16F, false, false, 0.5f, orange },
        { "colourise a colour over a background", Kind::Colorize, &kRGBA16F, &kR16F, true, true, 0.75f, orange },
        { "colourise over nothing", Kind::Colorize, &kRGBA16F, &kR16F, false, false, 1.f, orange },
        { "colourise grey with alpha", Kind::Colorize, &kRG16F, &kR16F, true, true, 1.f, orange },
        { "colourise one component", Kind::Colorize, &kR16F, &kR16F, true, false, 0.5f, orange },
    };
    // The process id keeps test processes that share a working directory from writing over each
    // other's file.
    const std::string file = "brush_blend_cases_" + std::to_string(getpid()) + ".bin";
    std::ofstream out(file, std::ios::binary);
    // Incremented for each random layer, so no two layers in the run share a seed while the
    // sequence stays the same from run to run. Inserting a case shifts the seeds of those after
    // it.
    uint32_t seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintActionDocument paint(c.opacity, c.colour);
        std::unique_ptr<EngineDagNodeBase> node = makeNode(c.kind, paint.action());
        NodeGraph graph(*node, c.background, true, c.mask);
        std::vector<float> background, stamps, mask;
        if (c.background) {
            background = randomFloatLayer(c.output->components, seed++);
            giveOutput(*graph.d, *c.output, background);
        }
        stamps = randomFloatLayer(c.stamps->components, seed++);
        // The fixed stride of 4 relies on both normal cases using four-component stamps. The
        // fourth component holds 1 - z, so scaling it by 7/8 keeps z at 1/8 or more.
        if (c.kind == Kind::Normal)
            for (uint32_t i = 0; i < kPixels; ++i)
                stamps[i * 4 + 3] *= 0.875f; // 1 - z: z in [1/8, 1]
        // Texels 20 to 23 are columns 4 to 7 of the second row, as 20 = 16 + 4. Clearing every
        // component gives the comparison some places where the blend has no stamp at all, which
        // random values would hardly produce.
        for (uint32_t i = 20; i < 24; ++i) // texels without stamps
            for (uint32_t k = 0; k < c.stamps->components; ++k)
                stamps[i * c.stamps->components + k] = 0.f;
        giveOutput(*graph.s, *c.stamps, stamps);
        if (c.mask) {
            mask = randomFloatLayer(1, seed++);
            giveOutput(*graph.m, kR16F, mask);
        }
        {
            // The inner scope destroys the renderer before the tile is read back, so the test sees
            // what remains in the node's cache once rendering is over.
            std::unique_ptr<EngineTileRendererBase> r = makeRenderer(c.kind, rendererContext(*node, *c.output));
            r->renderTile({ 0, 0 });
        }
        ASSERT_TRUE(node->cache() && node->cache()->tileAt(0, 0));
        const std::vector<std::array<float, 4>> got = readFloatTile(*node->cache()->tileAt(0, 0));
        // A record is eight 32-bit integers, five floats, then four layers of 256 x 4 floats:
        // background, stamps, mask and the rendered result. That makes 52 + 4 x 4096 = 16436
        // bytes. Records follow one another without separators, so order and sizes have to match
        // what the script reads.
        const int32_t head[8] = { int32_t(c.kind), int32_t(c.output->components), int32_t(c.stamps->components),
            c.background, 1, c.mask, 0, int32_t(kPixels) };
        const float values[5] = { c.opacity, c.colour[0], c.colour[1], c.colour[2], c.colour[3] };
        out.write(reinterpret_cast<const char*>(head), sizeof head);
        out.write(reinterpret_cast<const char*>(values), sizeof values);
        // Layers are widened to four components first, so the record size does not depend on the
        // formats. The rendered tile is already read back as four floats per texel.
        for (const std::vector<float>& layer : { sampled(background, c.output->components, 0.f),
                 sampled(stamps, c.stamps->components, 0.f), sampled(mask, 1, 1.f) })
            out.write(reinterpret_cast<const char*>(layer.data()), std::streamsize(layer.size() * sizeof(float)));
        out.write(reinterpret_cast<const char*>(got.data()), std::streamsize(got.size() * sizeof got[0]));
    }
    // Closed before the script starts, because records may still sit in the stream's buffer and
    // the script would find a truncated file.
    out.close();
    const std::string command
        = "/usr/bin/python3 '" LIMNEX_TEST_DATA_DIR "/brush_blend_oracle.py' '" + file + "' 0.004";
    // An expectation and not an assertion, so the file is still removed when the script reports a
    // mismatch.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::remove(file.c_str());
}

// Which rule each renderer folds its blocks by: only an opaque premultiplied blend, or a colourise of an
// opaque white at full opacity, makes all-one blocks.
TEST_F(BrushRenderersTest, EachRendererFoldsItsBlocksByItsOwnRule)
{
    struct Row
    {
        const char* name;
        Kind kind;
        float opacity;
        std::array<float, 4> colour;
        bool opaqueStampIsOne, stampIsColour;
    };
    const std::array<float, 4> white { 1.f, 1.f, 1.f, 1.f };
    // Either opacity below 1 rules out all-one blocks: white at source opacity 0.5 and white under
    // an action opacity of 0.5 both clear the first flag. The premultiplied blend does not look at
    // the action's colour here, since its stamps already carry colour.
    const Row rows[] = {
        { "premultiplied, opacity 1", Kind::Premul, 1.f, white, true, true },
        { "premultiplied, opacity 0.5", Kind::Premul, 0.5f, white, false, true },
        { "normal", Kind::Normal, 1.f, white, false, false },
        { "colourise opaque white", Kind::Colorize, 1.f, white, true, false },
        { "colourise a colour", Kind::Colorize, 1.f, { 0.8f, 0.3f, 0.1f, 1.f }, false, false },
        { "colourise white at half its opacity", Kind::Colorize, 1.f, { 1.f, 1.f, 1.f, 0.5f }, false, false },
        { "colourise white, action at 0.5", Kind::Colorize, 0.5f, white, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaintActionDocument paint(row.opacity, row.colour);
        std::unique_ptr<EngineDagNodeBase> node = makeNode(row.kind, paint.action());
        // Nothing is drawn in this test: the rule is read from the constructed renderer, so the
        // stamp producer needs no output.
        NodeGraph graph(*node, false, true, false);
        std::unique_ptr<EngineTileRendererBase> r = makeRenderer(row.kind, rendererContext(*node, kRGBA16F));
        // The static cast holds because the three renderers makeRenderer can return derive from
        // this base; a new kind would have to do the same.
        const EngineBrushBlockRule rule = static_cast<EngineActionBrushBase::TileRendererBase&>(*r).blockRule();
        EXPECT_EQ(rule.opaqueStampIsOne, row.opaqueStampIsOne);
        EXPECT_EQ(rule.stampIsColour, row.stampIsColour);
        EXPECT_FALSE(rule.stencilActive);
    }
}

// A uniform stencil applied after blending is not sampled: its alpha scales the action's opacity. Applied per
// stamp (post-blending off, no stroke, or a first stroke with duplicates) it leaves the blend alone.
TEST_F(BrushRenderersTest, AUniformStencilAfterBlendingScalesTheOpacity)
{
    struct Row
    {
        const char* name;
        bool postBlending;
        int strokes;
        uint32_t duplicates;
        float opacity;
    };
    // Only the first row meets all the conditions for folding the stencil in: 0.8 x 0.25 = 0.2.
    // The others each break one condition and stay at 0.8.
    const Row rows[] = {
        { "after blending: 0.8 x 0.25", true, 1, 0, 0.2f },
        { "the first stroke has duplicates", true, 1, 2, 0.8f },
        { "no stroke", true, 0, 0, 0.8f },
        { "per stamp", false, 1, 0, 0.8f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaintActionDocument paint(0.8f, { 1.f, 1.f, 1.f, 1.f });
        auto stencil = std::make_unique<DataSourceUniform>();
        stencil->uid = 777;
        stencil->channelTypes = ~0u;
        stencil->opacity = 0.25f;
        auto& doc = static_cast<DataActionPaint&>(*paint.doc.layer().actions->items[0]);
        doc.sourceStencil.reset(std::move(stencil));
        doc.stencilPostBlending = row.postBlending;
        for (int i = 0; i < row.strokes; ++i) {
            auto stroke = std::make_unique<DataStroke>();
            // Starts just above the stencil's 777, so that strokes and stencil do not share a uid.
            stroke->uid = 778 + uint64_t(i);
            stroke->duplicateCount = row.duplicates;
            doc.strokes.pushBack(std::move(stroke));
        }
        // The stencil and strokes were added after the fixture had already set the document, so it
        // is set again before the node is made from the action's mirror.
        paint.engine.setDocument(*paint.doc.source);
        std::unique_ptr<EngineDagNodeBase> node = makeNode(Kind::Premul, paint.action());
        NodeGraph graph(*node, false, true, false);
        giveOutput(*graph.s, kRGBA16F, std::vector<float>(kPixels * 4, 1.f));
        EngineTileRendererImpl<EngineActionBrushBase::BlendPremulTileRendererBase> r(rendererContext(*node, kRGBA16F));
        EXPECT_FALSE(r.stencilActive);
        // A stencil renderer exists exactly in the row whose opacity is scaled. The exact float
        // comparison works because the table and this line use the same literal 0.8f.
        EXPECT_EQ(r.stencilRenderer != nullptr, row.opacity != 0.8f);
        EXPECT_FLOAT_EQ(r.effectiveOpacity(), row.opacity);
        r.renderTile({ 0, 0 });
        // Opaque white stamps over nothing leave the effective opacity as alpha, so one texel
        // confirms that the draw uses the value checked above. The tolerance leaves room for
        // half-float rounding.
        EXPECT_NEAR(readFloatTile(*node->cache()->tileAt(0, 0))[5][3], row.opacity, 1e-3f);
    }
}

// An active stencil whose render holds no image at draw time reads transparent: the stamps are masked off.
TEST_F(BrushRenderersTest, AnActiveStencilWithoutAnImageMasksTheStampsOff)
{
    PaintActionDocument paint(1.f, { 1.f, 1.f, 1.f, 1.f });
    std::unique_ptr<EngineDagNodeBase> node = makeNode(Kind::Premul, paint.action());
    NodeGraph graph(*node, true, true, false);
    std::vector<float> background(kPixels * 4, 0.f);
    // Premultiplied red at half coverage: (0.5, 0, 0, 0.5). It differs from white in the channels
    // checked below, so a stamp that got through would be noticed.
    for (uint32_t i = 0; i < kPixels; ++i)
        background[i * 4 + 3] = background[i * 4 + 0] = 0.5f;
    giveOutput(*graph.d, kRGBA16F, background);
    giveOutput(*graph.s, kRGBA16F, std::vector<float>(kPixels * 4, 1.f));
    EngineTileRendererImpl<EngineActionBrushBase::BlendPremulTileRendererBase> r(rendererContext(*node, kRGBA16F));
    // As a stencil whose cached image went before the draw.
    r.stencilActive = true;
    r.stencilRenderer = std::make_unique<EngineSourceRender>();
    // The program key is computed from the renderer's current state, so the stencil fields are set
    // first; a program built earlier would not contain the stencil lookup.
    r.program = r.buildTileProgram(BrushBlendText::colourFragmentPieces(brushBlendProgramKey(r)), true);
    ASSERT_TRUE(r.program && r.program->isLinked());
    // Whatever an earlier draw left on the units reads white.
    for (GLenum unit = 0; unit < GLenum(OglUtils::maxTextureImageUnits()); ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, context->whiteTexture());
    }
    // Makes unit 0 current again after the loop, so later texture binds do not land on the last
    // unit.
    glActiveTexture(GL_TEXTURE0);
    r.renderTile({ 0, 0 });
    const auto px = readFloatTile(*node->cache()->tileAt(0, 0));
    // The first texel, one in between and the last. Had the stencil lookup picked up a leftover
    // white texture, the stamps would cover fully and green would read 1 instead of 0.
    for (uint32_t i : { 0u, 100u, 255u }) {
        EXPECT_NEAR(px[i][0], 0.5f, 1e-3f);
        EXPECT_NEAR(px[i][1], 0.f, 1e-3f);
        EXPECT_NEAR(px[i][3], 0.5f, 1e-3f);
    }
}

// The per-tile procedure over one 16 x 16 tile: background bounds (0, 0, 8, 8), stamps (4, 4, 12, 12), an
// earlier tile (8, 8, 16, 16) or the background's own surface.
TEST_F(BrushRenderersTest, EachTileSituationSharesClearsOrDrawsAndReportsItsChange)
{
    // What the node's cache holds before the render: nothing, a surface of its own, or the very
    // surface the background producer holds.
    enum class Old
    {
        None,
        Other,
        Background,
    };
    struct Row
    {
        const char* name;
        bool background, stamps;
        Old old;
        bool incremental;
        bool shared; // the tile is the background's surface
        EngineRect reported;
        bool keepsOld; // the tile still holds the surface it had
    };
    const EngineRect none = EngineRect::empty();
    // Reported areas are unions of bounds. Background (0, 0, 8, 8) with stamps (4, 4, 12, 12)
    // gives (0, 0, 12, 12); the same stamps with the earlier tile (8, 8, 16, 16) give (4, 4, 16,
    // 16). Empty space between two rectangles is included in the result.
    const Row rows[] = {
        { "no stamps over a background: shared", true, false, Old::None, false, true, EngineRect::make(0, 0, 8, 8),
            false },
        { "shared over an earlier tile: both bounds", true, false, Old::Other, false, true,
            EngineRect::make(0, 0, 16, 16), false },
        { "already the background's surface: the whole region", true, false, Old::Background, false, true,
            EngineRect::make(0, 0, 16, 16), true },
        { "nothing left over an earlier tile: cleared over its bounds", false, false, Old::Other, false, false,
            EngineRect::make(8, 8, 16, 16), false },
        { "nothing and no storage: an empty tile, nothing reported", false, false, Old::None, false, false, none,
            false },
        { "incremental without a pending change: untouched", true, true, Old::Other, true, false, none, true },
        { "stamps over a background: drawn over both", true, true, Old::None, false, false,
            EngineRect::make(0, 0, 12, 12), false },
        { "stamps over an earlier tile: drawn over both", false, true, Old::Other, false, false,
            EngineRect::make(4, 4, 16, 16), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaintActionDocument paint(1.f, { 1.f, 1.f, 1.f, 1.f });
        std::unique_ptr<EngineDagNodeBase> node = makeNode(Kind::Premul, paint.action());
        NodeGraph graph(*node, row.background, row.stamps, false);
        // Grey is 100 in all four channels and the stamps are opaque red, so a single channel of a
        // result texel tells which layer it came from.
        const std::vector<uint8_t> grey(8 * 8 * 4, 100);
        std::vector<uint8_t> red(8 * 8 * 4, 0);
        for (size_t i = 0; i < 64; ++i)
            red[i * 4] = red[i * 4 + 3] = 255;
        EngineSurfaceRef background = surfaceWith(8, 8, GL_RGBA8, grey.data(), 0, { 0, 0 }, true);
        // Puts the given surface into the tiled surface by reference and does not copy pixels. The
        // identity checks below depend on it: in the Background row, producer and node hold one
        // and the same surface.
        const auto outputOf = [&](const EngineSurfaceRef& tile) {
            EngineTiledSurface out(pool.get(), kTileGridMode, descOf(16, 16, GL_RGBA8));
            out.tileAt(0, 0) = tile;
            return out;
        };
        if (row.background) {
            graph.d->setCache(outputOf(background));
            graph.d->setContentMask(4);
        }
        if (row.stamps) {
            graph.s->setCache(outputOf(surfaceWith(8, 8, GL_RGBA8, red.data(), 0, { 4, 4 }, true)));
            graph.s->setContentMask(4);
        }
        EngineSurfaceRef old;
        if (row.old == Old::Other)
            old = surfaceWith(8, 8, GL_RGBA8, grey.data(), 0, { 8, 8 }, true);
        else if (row.old == Old::Background)
            old = background;
        if (old)
            node->setCache(outputOf(old));
        EngineDagNodeContext* job = node->job();
        // Empties the list but keeps its grid, so what is read afterwards was reported by this
        // render alone. It also gives the incremental row its premise, that no change is pending.
        job->modifiedRects().reset(job->modifiedRects().gridOf());
        {
            EngineTileRendererImpl<EngineActionBrushBase::BlendPremulTileRendererBase> r(
                rendererContext(*node, kRGBA8Format()));
            // Set between construction and the draw, so that it replaces whatever the constructor
            // derived from the job.
            r.output.incremental = row.incremental;
            r.renderTile({ 0, 0 });
        }
        const EngineSurfaceRef& tile = node->cache()->tileAt(0, 0);
        ASSERT_TRUE(tile);
        EXPECT_EQ(job->modifiedRects().tileRect({ 0, 0, 16, 16 }), row.reported);
        // Compares the surfaces themselves, not their pixels: a copy of the background with equal
        // content would not count as shared.
        EXPECT_EQ(tile.get() == background.get(), row.shared);
        // Without an earlier surface there is nothing to keep, so keepsOld is not looked at in
        // those rows.
        if (old) {
            EXPECT_EQ(tile.get() == old.get(), row.keepsOld);
        }
        if (row.old == Old::Other && !row.background && !row.stamps) {
            // Drawn again with empty inputs: transparent black, and the earlier surface's holders keep theirs.
            if (tile->isResident()) {
                const std::vector<uint8_t> px = readPlainTile(*tile, 16, 16, kRGBA8);
                EXPECT_EQ(std::count(px.begin(), px.end(), uint8_t(0)), std::ptrdiff_t(px.size()));
            }
            // Texel (9, 9) lies inside the earlier surface's bounds, which start at 8. It still
            // reads 100, so the clear went to another surface and did not write into the one
            // others may hold.
            EXPECT_EQ(readPlainTile(*old, 16, 16, kRGBA8)[(size_t(9) * 16 + 9) * 4], 100);
        }
        if (row.stamps && !row.incremental) {
            // The opaque stamp replaces what lay below; outside it the background (or nothing) stays.
            const std::vector<uint8_t> px = readPlainTile(*tile, 16, 16, kRGBA8);
            // Texel (6, 6) is inside both the stamp and background bounds and has to be pure
            // stamp. Texel (1, 1) is inside the background's bounds alone, so it keeps 100, or 0
            // when there is no background.
            EXPECT_EQ(px[(size_t(6) * 16 + 6) * 4 + 0], 255);
            EXPECT_EQ(px[(size_t(6) * 16 + 6) * 4 + 3], 255);
            EXPECT_EQ(px[(size_t(1) * 16 + 1) * 4 + 3], row.background ? 100 : 0);
        }
    }
}

// A stencil image as a source render holds it.
class StencilRender : public EngineSourceRender
{
public:
    explicit StencilRender(const EngineTiledSurface* image)
        : image_(image)
    {
    }
    // Hands the draw a ready image, so the stencil path can be tested without a source that
    // renders one.
    const EngineTiledSurface* surface() const override { return image_; }

private:
    // Borrowed, not owned: the tiled surface has to outlive the renderer. The test below declares
    // it outside the loop that creates the renderers.
    const EngineTiledSurface* image_;
};

// A sampled stencil: a 16 x 16 image whose quadrant u < 0.5, v < 0.5 is 1, looked up through a shifted stencil
// matrix with each wrap mode, at the texel's surface position or, for a stroke in 3-D, at its world position.
// White opaque stamps over nothing come out with the stencil as alpha.
TEST_F(BrushRenderersTest, AnActiveStencilMasksTheStampsThroughItsMatrixAndWrapModes)
{
    std::vector<uint8_t> quadrant(16 * 16, 0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            quadrant[y * 16 + x] = 255;
    EngineSurfaceRef image = surfaceWith(16, 16, GL_R8, quadrant.data());
    glBindTexture(GL_TEXTURE_2D, image->texture().name());
    // Limits the texture to its base level, which is the one filled here. A mipmapping filter
    // would otherwise treat the texture as incomplete for lack of the smaller levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    EngineTiledSurface stencil(pool.get(), kTileGridMode, descOf(16, 16, GL_R8));
    stencil.tileAt(0, 0) = image;
    struct Row
    {
        const char* name;
        int32_t wrap;
        float shiftU, shiftV;
        // The output quadrant (x >= 8, y >= 8) that the stencil lets through, -1 none.
        int litX, litY;
        // The stencil of a stroke in 3-D: looked up at the world position of each texel, here the surface
        // mirrored in u (x = 1 - u, y = v).
        bool mirroredPositions;
    };
    // Trace for column 12: u = 12.5 / 16 = 0.78, shifted by 0.5 it is 1.28. Repeated, this wraps
    // to 0.28 and hits the lit half; clamped, it falls on the transparent border. Column 4 lands
    // on 0.78, which is dark in either mode. Mirroring first turns column 12 into 0.22, so the lit
    // side changes over.
    const Row rows[] = {
        { "no shift: the image's own quadrant", 0, 0.f, 0.f, 0, 0, false },
        { "shifted by half in u, clamped: a transparent border", 0, 0.5f, 0.f, -1, -1, false },
        { "shifted in u, repeated in u", 1, 0.5f, 0.f, 1, 0, false },
        { "shifted in u, repeated in v only", 2, 0.5f, 0.f, -1, -1, false },
        { "shifted in v, repeated in v", 2, 0.f, 0.5f, 0, 1, false },
        { "shifted in both, repeated in both", 3, 0.5f, 0.5f, 1, 1, false },
        { "world positions: the mirrored surface's quadrant", 0, 0.f, 0.f, 1, 0, true },
        { "world positions shifted in u, repeated in u", 1, 0.5f, 0.f, 0, 0, true },
    };
    // World positions of the texel centres, mirrored in u.
    std::vector<float> mirrored;
    // Texel centres, hence the added half: column 0 gets 1 - 0.5 / 16 = 0.96875. The values are
    // kept as 32-bit floats in the positions surface.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            mirrored.insert(mirrored.end(), { 1.f - (float(x) + 0.5f) / 16.f, (float(y) + 0.5f) / 16.f, 0.f, 1.f });
    EngineSurfaceRef positions = surfaceWith(16, 16, GL_RGBA32F, mirrored.data());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The stencil lookup takes its wrap modes from the paint action's sampling value, which is
        // why the row's wrap goes into the document and not onto the renderer.
        PaintActionDocument paint(1.f, { 1.f, 1.f, 1.f, 1.f }, row.wrap);
        std::unique_ptr<EngineDagNodeBase> node = makeNode(Kind::Premul, paint.action());
        NodeGraph graph(*node, false, true, false);
        giveOutput(*graph.s, kRGBA16F, std::vector<float>(kPixels * 4, 1.f));
        EngineTileRendererImpl<EngineActionBrushBase::BlendPremulTileRendererBase> r(rendererContext(*node, kRGBA16F));
        // As the set-up leaves a stencil whose source renders an image.
        r.stencilActive = true;
        r.stencilRenderer = std::make_unique<StencilRender>(&stencil);
        // The shift goes into the fourth column, so it is added to the looked-up position: u
        // becomes u + shiftU, v becomes v + shiftV.
        r.stencilMatrix = PaintData::Matrix4::Identity();
        r.stencilMatrix(0, 3) = row.shiftU;
        r.stencilMatrix(1, 3) = row.shiftV;
        // A positions surface switches the lookup from surface position to world position. It is
        // set before the program key is computed, like the other stencil state.
        if (row.mirroredPositions)
            r.stencilPositions = positions;
        r.program = r.buildTileProgram(BrushBlendText::colourFragmentPieces(brushBlendProgramKey(r)), true);
        ASSERT_TRUE(r.program && r.program->isLinked());
        r.renderTile({ 0, 0 });
        const auto px = readFloatTile(*node->cache()->tileAt(0, 0));
        // Anisotropic filtering (llvmpipe's even at an explicit level) reaches one texel across an edge: the
        // texels next to the quadrants' edges and the tile's are not checked.
        const auto nearEdge = [](int v) { return v == 0 || v == 7 || v == 8 || v == 15; };
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (nearEdge(x) || nearEdge(y))
                    continue;
                // With litX at -1 the first test fails and no texel is expected to be lit;
                // otherwise both halves have to match the wanted quadrant.
                const bool lit = row.litX >= 0 && (x >= 8) == (row.litX == 1) && (y >= 8) == (row.litY == 1);
                // Counts mismatches instead of checking each texel by itself, so a failing row
                // gives one message. Leaving out four columns and four rows leaves 12 x 12 = 144
                // texels checked.
                wrong += std::fabs(px[size_t(y * 16 + x)][3] - (lit ? 1.f : 0.f)) > 0.02f;
            }
        EXPECT_EQ(wrong, 0);
        // Checked while the renderer still exists, so a pin released merely by its destructor
        // would be caught.
        EXPECT_EQ(image->pinCount(), 0) << "the draw unpins the stencil";
        EXPECT_EQ(positions->pinCount(), 0) << "and the positions";
    }
}

TEST(BrushRendererWrapTest, WrapModesOfEachSamplingValue)
{
    using R = EngineActionBrushBase::TileRendererBase;
    // Pairs are ordered u, then v. Value 1 repeats in u, 2 in v and 3 in both, the same values the
    // stencil rows above use.
    const std::pair<GLenum, GLenum> border { GL_CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER };
    EXPECT_EQ(R::samplingWrapModes(0), border);
    EXPECT_EQ(R::samplingWrapModes(1), std::make_pair(GLenum(GL_REPEAT), GLenum(GL_CLAMP_TO_BORDER)));
    EXPECT_EQ(R::samplingWrapModes(2), std::make_pair(GLenum(GL_CLAMP_TO_BORDER), GLenum(GL_REPEAT)));
    EXPECT_EQ(R::samplingWrapModes(3), std::make_pair(GLenum(GL_REPEAT), GLenum(GL_REPEAT)));
    // A value outside 0 to 3 falls back to the border in both directions.
    EXPECT_EQ(R::samplingWrapModes(7), border);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
