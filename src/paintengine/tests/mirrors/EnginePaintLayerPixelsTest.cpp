// Paint layers in pixels, through the front end: a 256 x 256 texture set whose stack holds a background paint
// layer and, over it, the paint layer under test. Its content stack holds two test actions, each blending a
// uniform colour over its input at Normal 0.5, and its mask stack one that writes a uniform 0.5. The stack's
// result is read back after its fence and compared with the blend equations evaluated here (within 1/255), for
// the layer at Normal, at Passthru (the content starts from the background), at Disable and disabled.

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataClassMacros.h"
#include "paintengine/src/mirrors/EngineActionBase.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"
#include "paintengine/src/tiles/EngineDagNodeUniform.h"
#include "paintengine/tests/support/ColourActionFixture.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/TexelReadBack.h"

#include <array>
#include <cmath>

namespace Qvx::PaintEngine::Test {

namespace {

using Rgba = std::array<double, 4>;

// Normal blending of a source over a destination with straight alpha.
Rgba normalOver(const Rgba& d, const Rgba& s, double opacity)
{
    const double srca = s[3] * opacity;
    const double resa = srca + (1 - srca) * d[3];
    Rgba out { 0, 0, 0, resa };
    for (int c = 0; c < 3; ++c)
        out[size_t(c)] = resa == 0 ? 0 : (s[c] * srca * d[3] + d[c] * (resa - srca) + s[c] * (resa - d[3])) / resa;
    return out;
}

// Passthru: every component, alpha too, moves from the destination towards the source by the opacity.
Rgba mixOver(const Rgba& d, const Rgba& s, double opacity)
{
    Rgba out {};
    for (size_t c = 0; c < 4; ++c)
        out[c] = d[c] + (s[c] - d[c]) * opacity;
    return out;
}

constexpr Rgba kEmpty { 0, 0, 0, 0 };
constexpr Rgba kBackground { 0.1, 0.3, 0.7, 1.0 }; // the lower layer's one action, at Normal 1.0
constexpr double kBackgroundOpacity = 0.6; // the lower layer's own opacity
constexpr Rgba kFirst { 0.9, 0.2, 0.1, 1.0 };
constexpr Rgba kSecond { 0.2, 0.8, 0.4, 0.6 };
constexpr double kActionOpacity = 0.5;
constexpr double kMask = 0.5;
constexpr double kLayerOpacity = 0.8;

struct Case
{
    const char* name;
    DataBlendingMode mode;
    bool enabled;
};

class PaintLayerPixelsTest : public FrontEndTest
{
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        frontEnd->backEnd()->factory().registerType<TestColourAction, ColourActionMirror>();
    }

    std::unique_ptr<DataStackActions> actionStack(const std::vector<std::pair<Rgba, double>>& actions)
    {
        return makeColourActions(uid, actions);
    }
    std::unique_ptr<DataLayerColor> paintLayer(DataBlendingMode mode, float opacity, bool enabled)
    {
        auto layer = std::make_unique<DataLayerColor>();
        layer->uid = uid++;
        layer->enabled = enabled;
        DataBlending b;
        b.channelTypes = ~0u;
        b.blendingMode = mode;
        b.opacity = opacity;
        layer->perChannelBlending.push_back(b);
        return layer;
    }
    // The background layer, then the layer of the case; the result of the layer stack.
    std::unique_ptr<EngineResult> start(const Case& c)
    {
        std::unique_ptr<DataMaterial> material = makeTextureSet(uid, { DataChannelType_BaseColor }, 0);
        material->resolutionLog2 = Int2(8, 8);
        material->stacks[0]->channels[0]->format = DataChannelFormat_RGB8;
        DataStackLayers& layers = *material->stacks[0]->stack;
        stackUid = layers.uid;

        std::unique_ptr<DataLayerColor> lower = paintLayer(DataBlendingMode_Normal, float(kBackgroundOpacity), true);
        lower->actions.reset(actionStack({ { kBackground, 1.0 } }));
        layers.items.pushBack(std::move(lower));

        std::unique_ptr<DataLayerColor> layer = paintLayer(c.mode, float(kLayerOpacity), c.enabled);
        layer->actions.reset(actionStack({ { kFirst, kActionOpacity }, { kSecond, kActionOpacity } }));
        layer->maskInitial = DataMaskInitial_All;
        layer->maskEnabled = true;
        layer->maskActions.reset(actionStack({ { Rgba { kMask, kMask, kMask, 1.0 }, 1.0 } }));
        layers.items.pushBack(std::move(layer));

        document.materials.pushBack(std::move(material));
        frontEnd->setDocument(document);

        std::unique_ptr<EngineResult> result = registerChannel(stackUid, DataChannelType_BaseColor);
        if (!result)
            return result;
        renderAndWait();
        return result;
    }
    // The largest difference, in 1/255, of any texel's four components from the wanted colour.
    static int worstDifference(EngineResult& result, const Rgba& want, std::array<int, 4>& seen)
    {
        std::array<int, 4> bytes {};
        for (size_t c = 0; c < 4; ++c)
            bytes[c] = int(std::lround(want[c] * 255));
        return worstTexelDifference(result, bytes, seen);
    }

    uint64_t uid = 1;
    uint64_t stackUid = 0;
};

TEST_F(PaintLayerPixelsTest, ContentUnderAMaskBlendsOverTheBackgroundByTheLayerMode)
{
    // Below: the lower layer's one opaque action over nothing, at the lower layer's opacity.
    const Rgba background = normalOver(kEmpty, normalOver(kEmpty, kBackground, 1.0), kBackgroundOpacity);
    const auto content = [](const Rgba& start) {
        return normalOver(normalOver(start, kFirst, kActionOpacity), kSecond, kActionOpacity);
    };
    const double opacity = kLayerOpacity * kMask;
    struct Row
    {
        Case c;
        Rgba want;
    };
    const Row rows[] = {
        { { "Normal: content over nothing, then over the background", DataBlendingMode_Normal, true },
            normalOver(background, content(kEmpty), opacity) },
        { { "Passthru: content over the background, mixed with it", DataBlendingMode_Passthru, true },
            mixOver(background, content(background), opacity) },
        { { "Disable: the background only", DataBlendingMode_Disable, true }, background },
        { { "not enabled: the background only", DataBlendingMode_Normal, false }, background },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.c.name);
        document = DataDocument();
        uid = 1;
        std::unique_ptr<EngineResult> result = start(row.c);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
        std::array<int, 4> seen {};
        EXPECT_LE(worstDifference(*result, row.want, seen), 1)
            << "want " << row.want[0] * 255 << " " << row.want[1] * 255 << " " << row.want[2] * 255 << " "
            << row.want[3] * 255 << ", seen " << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3];
    }
}

} // namespace
} // namespace Qvx::PaintEngine::Test
