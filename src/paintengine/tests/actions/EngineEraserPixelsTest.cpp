// An eraser stroke through the front end: a 256 x 256 texture set whose colour layer holds a geometry fill of
// the whole quad (a UV click on its UV chunk, opaque colour) and, after it, an eraser action (mode 0, flow 1, a UV
// brush of size 0.04, one horizontal stroke along v = 0.5 from u = 0.3 to 0.7). On the stroke's path alpha is gone; far
// from it every texel is the fill as it was; wherever alpha is left the colour is the fill's colour.
// Then the same stroke in every erase mode inside a pass-through group, over a half-transparent colour below
// the group and a tint inside it: mode 1 blends back towards what entered the group's stack, any other mode
// lowers alpha; on the path and far from it the texels are numpy's evaluation of the straight-alpha formulas.

#include "data/src/UidIndex.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/tests/support/ColourActionFixture.h"
#include "paintengine/tests/support/DecalDocumentFixture.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/NumpyColours.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "paintengine/tests/support/StrokeAlongPath.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr int kSize = 256;
const std::array<float, 3> kColour { 204 / 255.f, 102 / 255.f, 51 / 255.f };

class EraserPixelsTest : public QuadFrontEndTest
{
protected:
    void SetUp() override
    {
        QuadFrontEndTest::SetUp();
        if (HasFatalFailure())
            return;
        frontEnd->backEnd()->factory().registerType<TestColourAction, ColourActionMirror>();
    }
    std::unique_ptr<DataActionEraser> eraser()
    {
        auto e = brushAction<DataActionEraser>(uid++);
        e->eraseMode = DataEraserMode_SetAlphaTo0;
        e->sourceTransparent.pushBack(uniformSource(uid++, ~0u, Float3(1.f, 1.f, 1.f)));
        e->brush.reset(uvBrush(uid, 0.04f));
        e->strokes.pushBack(strokeAlong(uid++, Float2(0.3f, 0.5f + 0.001f), Float2(0.02f, 0.f), 21));
        return e;
    }
    std::unique_ptr<TestColourAction> colour(const std::array<float, 4>& c)
    {
        auto a = std::make_unique<TestColourAction>();
        a->uid = uid++;
        a->enabled = true;
        a->channelTypes = ~0u;
        a->red = c[0];
        a->green = c[1];
        a->blue = c[2];
        a->alpha = c[3];
        a->opacity = 1.0f;
        return a;
    }
    // The fill and the eraser after it; or, with `group`, a colour and a pass-through group holding a tint and
    // the eraser (so the eraser's stack starts from the colour below the group).
    void render(DataActionEraser** erasing = nullptr, bool group = false, int32_t mode = 0, float opacity = 1.f)
    {
        document = DataDocument();
        auto decal = std::make_unique<DataActionDecal>();
        if (!group)
            decal->hits.pushBack(uvClick(1000, kColour, DataDecalGranularity_UVChunk, { 0.5f, 0.5f }));
        document.materials.pushBack(decalTextureSet(uid, quad.materialUid, 8,
            { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } }, std::move(decal), stackUid));
        auto& layer = static_cast<DataLayerColor&>(*document.materials[0]->stacks[0]->stack->items[0]);
        std::unique_ptr<DataActionEraser> e = eraser();
        e->eraseMode = DataEraserMode(mode);
        e->opacity = opacity;
        if (erasing)
            *erasing = e.get();
        if (group) {
            layer.actions->items.pushBack(colour(kBelow));
            auto g = std::make_unique<DataActionGroup>();
            g->uid = uid++;
            g->enabled = true;
            g->channelTypes = ~0u;
            DataBlending b;
            b.channelTypes = ~0u;
            b.blendingMode = DataBlendingMode_Passthru;
            b.opacity = 1.f;
            g->perChannelBlending.push_back(b);
            auto sub = std::make_unique<DataStackActions>();
            sub->uid = uid++;
            sub->items.pushBack(colour(kTint));
            sub->items.pushBack(std::move(e));
            g->subStack.reset(std::move(sub));
            layer.actions->items.pushBack(std::move(g));
        } else {
            layer.actions->items.pushBack(std::move(e));
        }
        frontEnd->setDocument(document);
        frontEnd->setSceneResources(quad.resources());
        renderAgain();
    }
    void renderAgain()
    {
        result.reset();
        result = registerChannel(stackUid, DataChannelType_BaseColor, PostProcessSettings::Single);
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(renderAndWait());
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
    }
    // The largest difference of any component from `path` on the stroke's path and from `away` far from it.
    int worstOnAndOffPath(const std::array<int, 4>& path, const std::array<int, 4>& away)
    {
        OglUtils::OglTextureDesc desc;
        const std::vector<uint8_t> px = resultTexels(*result, desc);
        EXPECT_EQ(desc.width, kSize);
        EXPECT_EQ(desc.height, kSize);
        if (desc.width != kSize || desc.height != kSize)
            return 255;
        int worst = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
                const bool onPath = u > 0.31 && u < 0.69 && std::abs(v - 0.501) < 0.015;
                const bool farAway = u < 0.25 || u > 0.75 || std::abs(v - 0.501) > 0.03;
                if (!onPath && !farAway)
                    continue;
                const std::array<int, 4>& want = onPath ? path : away;
                // Where alpha is 0 the colour means nothing.
                const int n = want[3] == 0 ? 4 : 0;
                for (int k = n == 4 ? 3 : 0; k < 4; ++k)
                    worst
                        = std::max(worst, std::abs(int(px[(size_t(y) * kSize + size_t(x)) * 4 + size_t(k)]) - want[k]));
            }
        return worst;
    }

    static constexpr std::array<float, 4> kBelow { 0.1f, 0.3f, 0.7f, 0.5f };
    static constexpr std::array<float, 4> kTint { 0.9f, 0.6f, 0.2f, 0.6f };

    uint64_t uid = 1;
    uint64_t stackUid = 0;
};

TEST_F(EraserPixelsTest, AStrokeInModeZeroTakesAlphaAwayAlongItsPathAndLeavesColourAndTheRest)
{
    render();
    OglUtils::OglTextureDesc desc;
    const std::vector<uint8_t> px = resultTexels(*result, desc);
    ASSERT_EQ(desc.width, kSize);
    ASSERT_EQ(desc.height, kSize);
    const auto at = [&](int x, int y, int k) { return int(px[(size_t(y) * kSize + size_t(x)) * 4 + size_t(k)]); };
    const int want[3] = { 204, 102, 51 };
    int cleared = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
            // Inside the stroke's band (the brush half-size is 0.02) between its ends, the stamps overlap.
            const bool onPath = u > 0.31 && u < 0.69 && std::abs(v - 0.501) < 0.015;
            const bool farAway = u < 0.25 || u > 0.75 || std::abs(v - 0.501) > 0.03;
            const int a = at(x, y, 3);
            if (onPath) {
                EXPECT_EQ(a, 0) << x << "," << y;
            }
            if (farAway) {
                EXPECT_EQ(a, 255) << x << "," << y;
            }
            cleared += a == 0;
            for (int k = 0; k < 3 && a > 0; ++k)
                EXPECT_NEAR(at(x, y, k), want[k], 1) << x << "," << y;
        }
    // The band is about 0.4 x 0.04 of the square.
    EXPECT_GT(cleared, 900);
}

// Straight alpha. normal: source-over; back: the mix of the premultiplied colours by the coverage a; lower:
// alpha down by a.
const char* kNumpyErase = R"(
import numpy as np
below = np.array([0.1, 0.3, 0.7, 0.5]); tint = np.array([0.9, 0.6, 0.2, 0.6])
def normal(d, s):
    ra = s[3] + (1 - s[3]) * d[3]
    return np.append((s[:3] * s[3] + d[:3] * d[3] * (1 - s[3])) / ra, ra)
def back(d, s, a):
    ra = d[3] + (s[3] - d[3]) * a
    rgb = np.zeros(3) if ra == 0 else (d[:3] * d[3] + (s[:3] * s[3] - d[:3] * d[3]) * a) / ra
    return np.append(rgb, ra)
def lower(d, a):
    return np.append(d[:3], max(0.0, d[3] - a))
inside = normal(below, tint)
def show(cases):
    for c in cases:
        print(' '.join(str(int(round(v * 255))) for v in c))
)";

std::vector<std::array<int, 4>> erasedColours(const char* cases)
{
    return numpyColours(kNumpyErase, cases);
}

TEST_F(EraserPixelsTest, ModeOneBlendsBackTowardsTheStackInputAndEveryOtherModeLowersAlpha)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        float opacity;
        // Built in mode 0 at 1.0 and drawn, then changed to the case's values and drawn again.
        bool changed;
    };
    const Case cases[] = {
        { "mode 1 at 1.0: the stack input itself", 1, 1.f, false },
        { "mode 1 at 0.5: halfway back in straight alpha", 1, 0.5f, false },
        { "mode 0 at 0.5", 0, 0.5f, false },
        { "mode 7 at 0.5: like mode 0", 7, 0.5f, false },
        { "mode 0 changed to mode 1 at 1.0", 1, 1.f, true },
        { "mode 0 changed to mode 1 at 0.5", 1, 0.5f, true },
    };
    // Per case the path's colour, then the colour far from the path.
    const std::vector<std::array<int, 4>> want = erasedColours(R"([
        below, inside, back(inside, below, 0.5), inside, lower(inside, 0.5), inside, lower(inside, 0.5), inside,
        below, inside, back(inside, below, 0.5), inside])");
    ASSERT_EQ(want.size(), 2 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        result.reset();
        uid = 1;
        DataActionEraser* e = nullptr;
        const Case& c = cases[i];
        render(&e, true, c.changed ? 0 : c.mode, c.changed ? 1.f : c.opacity);
        ASSERT_NE(e, nullptr);
        if (c.changed) {
            // Changed in place: the eraser is wired again without being built anew.
            e->eraseMode = DataEraserMode(c.mode);
            e->opacity = c.opacity;
            UidIndex uids;
            uids.registerObject(e);
            // The mode's change alone pushes no change record: the new link to the stack input carries it.
            EngineChangeBatch changes { { e->uid, DataActionEraser::staticDescriptor(), 0 } };
            if (c.opacity != 1.f)
                changes.push_back({ e->uid, DataActionBrushBase::staticDescriptor(), EngineActionBrushBase::Opacity });
            frontEnd->update(document, changes, uids);
            renderAgain();
        }
        EXPECT_LE(worstOnAndOffPath(want[2 * i], want[2 * i + 1]), 2);
    }
}

} // namespace
} // namespace Qvx::PaintEngine::Test
