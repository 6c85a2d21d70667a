// Groups and anchors in pixels, through the front end, on a 256 x 256 texture set: one paint layer whose content
// stack holds a test action painting an opaque colour, then the action under test (a group around a test
// action, or an anchor followed by one); and folders of paint layers over a background layer. The stack's result is
// read back after its fence and compared, within 1/255, with the blends evaluated by numpy.

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/tests/support/ColourActionFixture.h"
#include "paintengine/tests/support/EveryChannelBlending.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/NumpyColours.h"
#include "paintengine/tests/support/TexelReadBack.h"

#include <array>

namespace Qvx::PaintEngine::Test {

namespace {

using Rgba = std::array<double, 4>;

constexpr Rgba kBelow { 0.1, 0.3, 0.7, 1.0 }; // the first action, opaque at 1.0
constexpr Rgba kTint { 0.9, 0.6, 0.2, 0.6 }; // the action inside the group or above the anchor, at 1.0
constexpr Rgba kTop { 0.2, 0.8, 0.4, 0.7 };

// The expected colours, one line of four 0..255 values per case, in the order of the cases below. Straight
// alpha; Normal is source-over with the opacity on the source alpha, Passthru mixes every component.
// The colours and blends numpy evaluates the expected results with: straight alpha; Normal is source-over with
// the opacity on the source alpha, Passthru mixes every component.
const char* kNumpyBlends = R"(
import numpy as np
below = np.array([0.1, 0.3, 0.7, 1.0]); tint = np.array([0.9, 0.6, 0.2, 0.6]); top = np.array([0.2, 0.8, 0.4, 0.7])
empty = np.zeros(4)
def normal(d, s, o):
    sa = s[3] * o; ra = sa + (1 - sa) * d[3]
    rgb = np.zeros(3) if ra == 0 else (s[:3] * sa * d[3] + d[:3] * (ra - sa) + s[:3] * (ra - d[3])) / ra
    return np.append(rgb, ra)
def mix(d, s, o):
    return d + (s - d) * o
def show(cases):
    for c in cases:
        print(' '.join(str(int(round(v * 255))) for v in c))
)";

struct Case
{
    const char* name;
    bool anchor;
    DataBlendingMode mode;
    float opacity;
    bool enabled;
};

class ActionGroupPixelsTest : public FrontEndTest
{
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        frontEnd->backEnd()->factory().registerType<TestColourAction, ColourActionMirror>();
    }

    std::unique_ptr<TestColourAction> tint(const Rgba& colour)
    {
        auto a = std::make_unique<TestColourAction>();
        a->uid = uid++;
        a->enabled = true;
        a->channelTypes = ~0u;
        a->red = float(colour[0]);
        a->green = float(colour[1]);
        a->blue = float(colour[2]);
        a->alpha = float(colour[3]);
        a->opacity = 1.0f;
        return a;
    }
    std::unique_ptr<DataStackActions> contentOf(const Case& c)
    {
        auto stack = std::make_unique<DataStackActions>();
        stack->uid = uid++;
        stack->items.pushBack(tint(kBelow));
        if (c.anchor) {
            auto anchor = std::make_unique<DataActionAnchor>();
            anchor->uid = uid++;
            anchor->enabled = c.enabled;
            anchor->channelTypes = ~0u;
            stack->items.pushBack(std::move(anchor));
            stack->items.pushBack(tint(kTint));
            return stack;
        }
        auto group = std::make_unique<DataActionGroup>();
        group->uid = uid++;
        group->enabled = c.enabled;
        group->channelTypes = ~0u;
        group->perChannelBlending.push_back(everyChannel(c.mode, c.opacity));
        auto sub = std::make_unique<DataStackActions>();
        sub->uid = uid++;
        sub->items.pushBack(tint(kTint));
        group->subStack.reset(std::move(sub));
        stack->items.pushBack(std::move(group));
        return stack;
    }
    std::unique_ptr<DataLayerColor> paintLayer(
        DataBlendingMode mode, float opacity, std::unique_ptr<DataStackActions> content)
    {
        auto layer = std::make_unique<DataLayerColor>();
        layer->uid = uid++;
        layer->enabled = true;
        layer->perChannelBlending.push_back(everyChannel(mode, opacity));
        layer->actions.reset(std::move(content));
        return layer;
    }
    std::unique_ptr<DataStackActions> tintStack(const Rgba& colour)
    {
        auto stack = std::make_unique<DataStackActions>();
        stack->uid = uid++;
        stack->items.pushBack(tint(colour));
        return stack;
    }
    // The result of a 256 x 256 texture set whose layer stack holds `items`, bottom first, with a root
    // selection when given.
    std::unique_ptr<EngineResult> render(
        std::vector<std::unique_ptr<DataLayerBase>> items, std::unique_ptr<DataSelectionNode> selection = nullptr)
    {
        std::unique_ptr<DataMaterial> material = makeTextureSet(uid, { DataChannelType_BaseColor }, 0);
        material->resolutionLog2 = Int2(8, 8);
        material->stacks[0]->channels[0]->format = DataChannelFormat_RGB8;
        DataStackLayers& layers = *material->stacks[0]->stack;
        const uint64_t stackUid = layers.uid;
        for (auto& item : items)
            layers.items.pushBack(std::move(item));
        if (selection)
            material->stacks[0]->selections.pushBack(std::move(selection));
        document.materials.pushBack(std::move(material));
        frontEnd->setDocument(document);

        std::unique_ptr<EngineResult> result = registerChannel(stackUid, DataChannelType_BaseColor);
        if (!result)
            return result;
        renderAndWait();
        return result;
    }
    std::unique_ptr<EngineResult> start(const Case& c)
    {
        std::vector<std::unique_ptr<DataLayerBase>> items;
        items.push_back(paintLayer(DataBlendingMode_Normal, 1.0f, contentOf(c)));
        return render(std::move(items));
    }
    void expectColour(std::unique_ptr<EngineResult> result, const std::array<int, 4>& want)
    {
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
        std::array<int, 4> seen {};
        EXPECT_LE(worstTexelDifference(*result, want, seen), 1)
            << "want " << want[0] << " " << want[1] << " " << want[2] << " " << want[3] << ", seen " << seen[0] << " "
            << seen[1] << " " << seen[2] << " " << seen[3];
    }

    uint64_t uid = 1;
};

// The expected 0..255 colours of `cases`, a Python list of numpy colours written with the blends above.
std::vector<std::array<int, 4>> numpyExpectations(const char* cases)
{
    return numpyColours(kNumpyBlends, cases);
}

TEST_F(ActionGroupPixelsTest, AGroupBlendsItsSubStackAndAnAnchorChangesNothing)
{
    const Case cases[] = {
        { "group at Normal 0.5", false, DataBlendingMode_Normal, 0.5f, true },
        { "group at Passthru 1.0", false, DataBlendingMode_Passthru, 1.0f, true },
        { "group at Passthru 0.5", false, DataBlendingMode_Passthru, 0.5f, true },
        { "disabled group", false, DataBlendingMode_Normal, 0.5f, false },
        { "anchor below the tint", true, DataBlendingMode_Normal, 1.0f, true },
    };
    const std::vector<std::array<int, 4>> wanted = numpyExpectations(R"([
        normal(below, normal(empty, tint, 1.0), 0.5),  # Normal 0.5: the sub-stack starts from nothing
        normal(below, tint, 1.0),                      # Passthru 1.0: the sub-stack works on the input
        mix(below, normal(below, tint, 1.0), 0.5),     # Passthru 0.5
        below,                                         # disabled
        normal(below, tint, 1.0),                      # an anchor changes nothing
    ])");
    ASSERT_EQ(wanted.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        document = DataDocument();
        uid = 1;
        expectColour(start(cases[i]), wanted[i]);
    }
}

// Over a background layer of the first colour: a folder of two layers (the tint at Normal 1.0, the top colour at
// Normal 0.5), the folder at Normal 0.5, at Passthru 1.0, disabled, and nested in a second folder at Normal 1.0.
TEST_F(ActionGroupPixelsTest, AFolderFlattensItsLayersThenBlendsThemAsOne)
{
    struct FolderCase
    {
        const char* name;
        DataBlendingMode mode;
        float opacity;
        bool enabled;
        bool nested;
    };
    const FolderCase cases[] = {
        { "Normal 0.5", DataBlendingMode_Normal, 0.5f, true, false },
        { "Passthru 1.0", DataBlendingMode_Passthru, 1.0f, true, false },
        { "disabled", DataBlendingMode_Normal, 0.5f, false, false },
        { "Normal 0.5 inside a Normal 1.0 folder", DataBlendingMode_Normal, 0.5f, true, true },
    };
    const std::vector<std::array<int, 4>> wanted = numpyExpectations(R"([
        normal(below, normal(normal(empty, tint, 1.0), top, 0.5), 0.5),
        normal(normal(below, tint, 1.0), top, 0.5),
        below,
        normal(below, normal(empty, normal(normal(empty, tint, 1.0), top, 0.5), 0.5), 1.0),
    ])");
    ASSERT_EQ(wanted.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const FolderCase& c = cases[i];
        SCOPED_TRACE(c.name);
        document = DataDocument();
        uid = 1;
        auto folder = [&](DataBlendingMode mode, float opacity, bool enabled,
                          std::vector<std::unique_ptr<DataLayerBase>> inside) {
            auto group = std::make_unique<DataLayerGroup>();
            group->uid = uid++;
            group->enabled = enabled;
            group->perChannelBlending.push_back(everyChannel(mode, opacity));
            auto sub = std::make_unique<DataStackLayers>();
            sub->uid = uid++;
            for (auto& layer : inside)
                sub->items.pushBack(std::move(layer));
            group->subStack.reset(std::move(sub));
            return group;
        };
        std::vector<std::unique_ptr<DataLayerBase>> inside;
        inside.push_back(paintLayer(DataBlendingMode_Normal, 1.0f, tintStack(kTint)));
        inside.push_back(paintLayer(DataBlendingMode_Normal, 0.5f, tintStack(kTop)));
        std::unique_ptr<DataLayerBase> group = folder(c.mode, c.opacity, c.enabled, std::move(inside));
        if (c.nested) {
            std::vector<std::unique_ptr<DataLayerBase>> outer;
            outer.push_back(std::move(group));
            group = folder(DataBlendingMode_Normal, 1.0f, true, std::move(outer));
        }
        std::vector<std::unique_ptr<DataLayerBase>> items;
        items.push_back(paintLayer(DataBlendingMode_Normal, 1.0f, tintStack(kBelow)));
        items.push_back(std::move(group));
        expectColour(render(std::move(items)), wanted[i]);
    }
}

// A group at Normal 1.0 over the first colour, limited to a root selection: "all" lets the tint through
// everywhere, "none" nowhere.
TEST_F(ActionGroupPixelsTest, ARootSelectionTurnsASelectedGroupFullyOnOrOff)
{
    const DataMaskInitial initials[] = { DataMaskInitial_All, DataMaskInitial_None };
    const std::vector<std::array<int, 4>> wanted = numpyExpectations("[normal(below, tint, 1.0), below]");
    ASSERT_EQ(wanted.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "all" : "none");
        document = DataDocument();
        uid = 1;
        auto selection = std::make_unique<DataSelectionNode>();
        selection->uid = uid++;
        selection->maskInitial = initials[i];
        const uint64_t selectionUid = selection->uid;
        const Case selected { "selected group", false, DataBlendingMode_Normal, 1.0f, true };
        std::unique_ptr<DataStackActions> content = contentOf(selected);
        content->items[1]->selection.uid = selectionUid;
        std::vector<std::unique_ptr<DataLayerBase>> items;
        items.push_back(paintLayer(DataBlendingMode_Normal, 1.0f, std::move(content)));
        expectColour(render(std::move(items), std::move(selection)), wanted[i]);
    }
}

} // namespace
} // namespace Qvx::PaintEngine::Test
