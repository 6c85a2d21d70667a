// The effect operations on the layer stack panel: where a new effect lands and what it starts with, how each
// move reorders a stack's effects around the actions that are not effects, and that every add, move and
// removal is one named undo step that undo reverses exactly, anchor links included.

#include "views/src/EffectOperations.h"

#include "AppDocument.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/InstancesInfo.h"
#include "views/src/LayersStackView.h"
#include "views/src/MaskOperations.h"

#include <QTest>
#include <functional>
#include <map>

namespace ViewsTest {
namespace {

using Qvx::LayersStackView;
using Qvx::SelectionItem;

// Calls the effect operations directly with a stack, the layer panel and an effect, then judges
// them by the order of the stack's items, the undo history and the document's hash. build() and
// giveMask() prepare the document without making undo steps, so the first step in the history
// belongs to the operation under test. Two tables drive the parameterised suites, one row per move
// and one per kind of added effect. A derived fixture adds an anchor and a reference to it, to
// show that links survive moves, removals and undo.
class EffectOperations : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // Maps the "style:" prefix to the root of the compiled-in Qt resources, so that files
        // named with it can be found.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        layer = doc.layer(0);
        stack = layer.getObject("actions");
        view = new LayersStackView(&window);
        pair(view);
        view->setData(doc.layers);
        window.resize(360, 480);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // The window is the panel's parent, but it is a member and outlives this function, so the
        // panel is deleted here by hand. A deleted child leaves its parent's list, so the window
        // does not delete it again.
        delete view;
        AppDocument::TearDown();
    }
    // Effects and brush actions named by their labels, appended bottom first over the stack's base fill: "S" is
    // an eraser stroke, any other name a levels effect.
    void build(const std::vector<std::string>& names)
    {
        // The map keeps a handle to each object under its name, through which the tests pass it
        // on. A repeated name would replace the earlier handle, so names within one list must
        // differ.
        for (const std::string& name : names) {
            Object made = doc.context.createObject(name == "S" ? "DataActionEraser" : "DataActionFilterLevels");
            if (name != "S")
                made.setPrimitive("label", Primitive(name));
            stack.appendObject("items", made);
            byName[name] = made;
        }
    }
    // The labels above the base fill, bottom first.
    std::string order() const
    {
        std::string out;
        // Starts at 1 to skip the base fill. An item with no label member prints as "S", while an
        // effect whose label is empty leaves a gap between commas, which is how a newly added one
        // shows up.
        for (std::size_t i = 1; i < stack.arraySize("items"); ++i) {
            const Object item = stack.getObjectAt("items", int32_t(i));
            out += (out.empty() ? "" : ", ") + (item.findMember("label") ? item.getByteArray("label") : "S");
        }
        return out;
    }
    // Counts down from the end of the array, because the last item is the top of the stack: 0
    // gives the topmost one.
    Object added(std::size_t fromTop = 0) const
    {
        return stack.getObjectAt("items", int32_t(stack.arraySize("items") - 1 - fromTop));
    }
    // Sets the mask directly, without an undo step. The new stack already holds one item, so the
    // first effect added to it is found at index 1.
    Object giveMask()
    {
        Object mask = Qvx::newMaskStack(doc.context);
        layer.setObject("maskActions", mask);
        return mask;
    }

    QWidget window;
    LayersStackView* view = nullptr;
    Object layer, stack;
    std::map<std::string, Object> byName;
};

struct Move
{
    const char* name;
    std::vector<std::string> start;
    // One signature for every operation, so a table row can hold a plain function pointer.
    // Qvx::dropEffect fits as it is, and the wrappers below give the other four this shape by
    // ignoring the target.
    void (*run)(const Object& stack, LayersStackView* panel, const Object& effect, const Object& target);
    const char* effect;
    const char* target; // "" for none
    const char* after;
    const char* undoText; // "" when nothing moves and no step is made
};

void up(const Object& s, LayersStackView* p, const Object& e, const Object&)
{
    Qvx::moveEffectUp(s, p, e);
}
void down(const Object& s, LayersStackView* p, const Object& e, const Object&)
{
    Qvx::moveEffectDown(s, p, e);
}
void toTop(const Object& s, LayersStackView* p, const Object& e, const Object&)
{
    Qvx::moveEffectToTop(s, p, e);
}
void toBottom(const Object& s, LayersStackView* p, const Object& e, const Object&)
{
    Qvx::moveEffectToBottom(s, p, e);
}

// These lists have to stand above the table: objects in one source file are initialised in the
// order they are defined, and the rows copy them.
const std::vector<std::string> kThree { "E1", "E2", "E3" };
const std::vector<std::string> kAroundStroke { "E1", "S", "E2" };

// Orders read bottom first. A move steps over strokes to the next effect: in "E1, S, E2", moving
// E1 up gives "S, E2, E1". A drop puts the effect directly below its target, so E1 dropped onto E3
// gives "E2, E1, E3". Dropping E2 onto E3 changes nothing, since it is already there, and a stroke
// in between does not count either. A drop onto nothing goes to the top.
const Move kMoves[] = {
    { "UpFromTheBottom", kThree, up, "E1", "", "E2, E1, E3", "Move effect up" },
    { "UpAtTheTop", kThree, up, "E3", "", "E1, E2, E3", "" },
    { "ToTopFromTheBottom", kThree, toTop, "E1", "", "E2, E3, E1", "Move effect to top" },
    { "ToTopAtTheTop", kThree, toTop, "E3", "", "E1, E2, E3", "" },
    { "DownFromTheTop", kThree, down, "E3", "", "E1, E3, E2", "Move effect down" },
    { "DownAtTheBottom", kThree, down, "E1", "", "E1, E2, E3", "" },
    { "ToBottomFromTheTop", kThree, toBottom, "E3", "", "E3, E1, E2", "Move effect to bottom" },
    { "ToBottomAtTheBottom", kThree, toBottom, "E1", "", "E1, E2, E3", "" },
    { "UpOverAStroke", kAroundStroke, up, "E1", "", "S, E2, E1", "Move effect up" },
    { "DownOverAStroke", kAroundStroke, down, "E2", "", "E2, E1, S", "Move effect down" },
    { "ToTopOverAStroke", kAroundStroke, toTop, "E1", "", "S, E2, E1", "Move effect to top" },
    { "DropTheBottomOntoTheTop", kThree, Qvx::dropEffect, "E1", "E3", "E2, E1, E3", "Move effect" },
    { "DropTheTopOntoTheBottom", kThree, Qvx::dropEffect, "E3", "E1", "E3, E1, E2", "Move effect" },
    { "DropOntoTheEffectAbove", kThree, Qvx::dropEffect, "E2", "E3", "E1, E2, E3", "" },
    { "DropOntoNothing", kThree, Qvx::dropEffect, "E1", "", "E2, E3, E1", "Move effect to top" },
    { "DropOverAStrokeOntoTheEffectAbove", kAroundStroke, Qvx::dropEffect, "E1", "E2", "E1, S, E2", "" },
    { "DropOntoNothingOverAStroke", kAroundStroke, Qvx::dropEffect, "E1", "", "S, E2, E1", "Move effect to top" },
};

// GoogleTest finds this by argument type and prints the row's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const Move& move, std::ostream* out)
{
    *out << move.name;
}

class EffectMove : public EffectOperations, public ::testing::WithParamInterface<Move>
{
};

TEST_P(EffectMove, IsOneNamedStepThatUndoReversesOrNothing)
{
    const Move& move = GetParam();
    build(move.start);
    // Taken after build(), so it describes the state that undo has to bring back.
    const uint64_t before = documentHash(doc.document);
    const std::string start = order();
    const uint64_t movedUid = byName[move.effect].uid();

    // An empty target name is passed on as a null object, which is how a drop onto nothing is
    // expressed.
    move.run(stack, view, byName[move.effect], *move.target ? byName[move.target] : Object());
    EXPECT_EQ(order(), move.after);
    // A move that changes nothing must leave the history empty, so there is nothing to undo and
    // the test ends here.
    if (!*move.undoText) {
        EXPECT_EQ(undo()->count(), 0);
        return;
    }
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QString::fromLatin1(move.undoText));
    EXPECT_EQ(byName[move.effect].uid(), movedUid) << "moved, not copied";
    undoByAction();
    EXPECT_EQ(order(), start);
    // The labels cover only this stack. The hash also shows a change left behind elsewhere in the
    // document.
    EXPECT_EQ(documentHash(doc.document), before);
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Effects, EffectMove, ::testing::ValuesIn(kMoves),
    [](const ::testing::TestParamInfo<Move>& info) { return std::string(info.param.name); });

// One add, in a content stack and in a mask: its step, class and channels.
struct Add
{
    const char* name;
    std::function<void(const Object& stack, LayersStackView* panel)> run;
    const char* undoText;
    const char* className;
    uint32_t contentChannels;
    uint32_t maskChannels;
    int kind;
};

// The two numbers are the channel bits expected in a content stack and in a mask. Most effects
// take every bit in a content stack and none in a mask. Levels takes the channel it is called
// with, here 1, and an anchor keeps every bit in both.
const Add kAdds[] = {
    { "Fill", [](const Object& s, LayersStackView* p) { Qvx::addFillEffect(s, p, false); }, "Add fill",
        "DataActionFill", 0xFFFFFFFFu, 0u, Qvx::ToolPresenter::Fill },
    { "Generator", [](const Object& s, LayersStackView* p) { Qvx::addFillEffect(s, p, true); }, "Add generator",
        "DataActionFill", 0xFFFFFFFFu, 0u, Qvx::ToolPresenter::Generator },
    { "Filter", [](const Object& s, LayersStackView* p) { Qvx::addFilterEffect(s, p); }, "Add filter",
        "DataActionFilterProcedural", 0xFFFFFFFFu, 0u, Qvx::ToolPresenter::Filter },
    { "Levels", [](const Object& s, LayersStackView* p) { Qvx::addLevelsEffect(s, p, 1); }, "Add levels",
        "DataActionFilterLevels", 1u, 0u, Qvx::ToolPresenter::Levels },
    { "Paint", [](const Object& s, LayersStackView* p) { Qvx::addPaintEffect(s, p); }, "Add Paint", "DataActionGroup",
        0xFFFFFFFFu, 0u, Qvx::ToolPresenter::ActionGroup },
    { "ColorSelection", [](const Object& s, LayersStackView* p) { Qvx::addColorSelectionEffect(s, p); },
        "Add color selection", "DataActionFilterColorSelection", 0xFFFFFFFFu, 0u, Qvx::ToolPresenter::ColorSelection },
    { "CompareMask", [](const Object& s, LayersStackView* p) { Qvx::addCompareMaskEffect(s, p); }, "Add Compare Mask",
        "DataActionFilterCompareOp", 0xFFFFFFFFu, 0u, Qvx::ToolPresenter::CompareMask },
    { "AnchorPoint", [](const Object& s, LayersStackView* p) { Qvx::addAnchorPoint(s, p); }, "Add Anchor point",
        "DataActionAnchor", 0xFFFFFFFFu, 0xFFFFFFFFu, Qvx::ToolPresenter::AnchorPoint },
};

void PrintTo(const Add& add, std::ostream* out)
{
    *out << add.name;
}

class EffectAdd : public EffectOperations, public ::testing::WithParamInterface<Add>
{
};

TEST_P(EffectAdd, LandsOnTopAsOneStepSelectedAndMadeForItsStack)
{
    const Add& add = GetParam();
    // One effect is already there, so landing on top differs from landing directly above the base
    // fill.
    build({ "E1" });
    const uint64_t before = documentHash(doc.document);
    add.run(stack, view);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QString::fromLatin1(add.undoText));
    const Object effect = added();
    EXPECT_EQ(effect.type()->name(), add.className);
    EXPECT_EQ(effect.getPrimitive("channelTypes").uint32Value(), add.contentChannels);
    EXPECT_TRUE(effect.getPrimitive("enabled").boolValue());
    // Fill and generator make objects of the same class, so the kind reported by the presenter is
    // what tells these two apart.
    EXPECT_EQ(Qvx::ToolPresenter(effect).toolType(), add.kind);
    EXPECT_EQ(view->selectedObjects(), std::vector<Object> { effect });
    EXPECT_FALSE(Qvx::effectIcon(add.kind).isNull());
    // Undone before the mask is made. The mask is a direct change to the document, and the hash
    // could no longer match after it.
    undoByAction();
    EXPECT_EQ(documentHash(doc.document), before);

    const Object mask = giveMask();
    ASSERT_TRUE(Qvx::acceptsMaskEffects(mask));
    // The same operation is now given the mask as its stack and has to choose the mask's channel
    // bits by itself.
    add.run(mask, view);
    const Object inMask = mask.getObjectAt("items", int32_t(mask.arraySize("items") - 1));
    EXPECT_EQ(inMask.type()->name(), add.className);
    EXPECT_EQ(inMask.getPrimitive("channelTypes").uint32Value(), add.maskChannels);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectAdd, ::testing::ValuesIn(kAdds),
    [](const ::testing::TestParamInfo<Add>& info) { return std::string(info.param.name); });

TEST_F(EffectOperations, ANewEffectGoesAboveASelectedEffectOfItsStackElseOnTop)
{
    build({ "E1", "S", "E2" });
    // A mask on the same layer with an effect of its own supplies a selection that is an effect
    // but belongs to another stack.
    Object mask = giveMask();
    Object other = Qvx::createLevelsFilter(doc.context, 0);
    mask.appendObject("items", other);
    // The new effect has no label and appears as an empty entry. With E1 selected it lands between
    // E1 and S, giving "E1, , S, E2". A selected stroke, an effect of the mask, the layer itself
    // or no selection sends it to the top, giving "E1, S, E2, ".
    const struct
    {
        SelectionItem selected;
        const char* after;
    } rows[] = {
        { SelectionItem(byName["E1"], 0), "E1, , S, E2" },
        { SelectionItem(byName["S"], 0), "E1, S, E2, " },
        { SelectionItem(other, 0), "E1, S, E2, " },
        { SelectionItem(layer, 0), "E1, S, E2, " },
        { SelectionItem(), "E1, S, E2, " },
    };
    for (const auto& row : rows) {
        if (row.selected.object.isValid())
            view->selectItem(row.selected, 0);
        else
            view->clearSelection();
        Qvx::addLevelsEffect(stack, view, 1);
        EXPECT_EQ(order(), row.after) << row.selected.object.uid();
        // Takes the added effect away again, so each row starts from the same three items.
        undoByAction();
    }
}

TEST_F(EffectOperations, FillsTakeTheEditedStacksChannelsAndGeneratorsNoSource)
{
    Qvx::addFillEffect(stack, view, false);
    EXPECT_EQ(added().arraySize("sources"), 2u) << "colour and height, the edited stack's channels";
    Qvx::addFillEffect(stack, view, true);
    // A generator is made as the same class as a fill but starts without sources, and its tags are
    // checked as well.
    EXPECT_EQ(added().arraySize("sources"), 0u);
    EXPECT_EQ(added().getPrimitive("tags").uint32Value(), 4u);
    Qvx::addFillEffect(giveMask(), view, false);
    // Index 1 is the fill just added, above the item the mask starts with. In a mask it gets a
    // single source, not one for each channel of the stack.
    EXPECT_EQ(layer.getObject("maskActions").getObjectAt("items", 1).arraySize("sources"), 1u);
}

TEST_F(EffectOperations, AnchorsAreNamedAfterTheirLayerAndZone)
{
    Qvx::addAnchorPoint(stack, view);
    EXPECT_EQ(added().getByteArray("label"), "layer 0");
    Qvx::addAnchorPoint(stack, view);
    // Labels are not made unique, so code that searches for an anchor by label can meet the same
    // one twice.
    EXPECT_EQ(added().getByteArray("label"), "layer 0") << "a second anchor takes the same label";
    const Object mask = giveMask();
    Qvx::addAnchorPoint(mask, view);
    EXPECT_EQ(mask.getObjectAt("items", 1).getByteArray("label"), "layer 0 mask");
    // With no layer name to use, the label falls back to fixed text, and the mask's suffix is
    // still added to it.
    layer.setPrimitive("label", Primitive(std::string()));
    Qvx::addAnchorPoint(stack, view);
    EXPECT_EQ(added().getByteArray("label"), "Anchor point");
    Qvx::addAnchorPoint(mask, view);
    // Index 2, because the mask holds its first item and the anchor added earlier.
    EXPECT_EQ(mask.getObjectAt("items", 2).getByteArray("label"), "Anchor point mask");
}

TEST_F(EffectOperations, OnlyEffectKindsHaveIcons)
{
    // Kinds 6 to 13 must have an icon. The loop starts at 0 and runs one past the range, so both
    // edges are checked.
    for (int kind = 0; kind <= 14; ++kind)
        EXPECT_EQ(Qvx::effectIcon(kind).isNull(), kind < 6 || kind > 13) << kind;
    // An icon made from a file name is not null even when the file is missing, so the check above
    // would not notice that. Asking for a pixmap forces the file to be loaded.
    EXPECT_FALSE(Qvx::effectIcon(Qvx::ToolPresenter::Levels).pixmap(16, 16).isNull()) << "the file resolves";
}

// An anchor of layer 0 followed by a reference in layer 1's fill.
class EffectLinks : public EffectOperations
{
protected:
    void SetUp() override
    {
        EffectOperations::SetUp();
        build({ "E1" });
        anchor = doc.context.createObject("DataActionAnchor");
        anchor.setPrimitive("label", Primitive(std::string("detail")));
        stack.appendObject("items", anchor);
        Object source = doc.context.createObject("DataSourceReference");
        reference = doc.context.createObject("DataReference");
        // The reference holds the anchor's uid and not the object, so it can be compared later to
        // see whether the link still points there.
        reference.setPrimitive("source", Primitive(Qvx::PaintData::DataWeakRefBase(anchor.uid())));
        source.setObject("reference", reference);
        doc.fill(1).appendObject("sources", source);
        // The link was made by hand, so the application's record of instances is updated from the
        // whole document last, once both the anchor and the reference are in it.
        state->instancesInfo().update(*doc.document.as<Qvx::PaintData::DataDocument>());
    }
    // The uid of the anchor being followed, or 0 when the reference points at nothing.
    uint64_t followed() const { return reference.getPrimitive("source").weakRefValue().uid; }

    Object anchor, reference;
};

TEST_F(EffectLinks, AMovedAnchorIsFollowedAgainInTheSameStep)
{
    const uint64_t before = documentHash(doc.document);
    // The anchor starts above E1 and ends below it. The reference lives in another layer, so
    // reordering this stack must not cost it its link.
    Qvx::moveEffectDown(stack, view, anchor);
    EXPECT_EQ(order(), "detail, E1");
    // Any repair of the link has to be part of the move's own step. A second step would let the
    // user undo one without the other.
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Move effect down"));
    EXPECT_EQ(followed(), anchor.uid()) << "relinked after the move";
    // The label is filled in only while a reference waits for an anchor, so an empty one shows
    // that the link is whole again.
    EXPECT_EQ(reference.getByteArray("sourceLabel"), "");
    undoByAction();
    EXPECT_EQ(documentHash(doc.document), before);
}

TEST_F(EffectLinks, ARemovedAnchorLeavesItsFollowersWaitingOnItsLabel)
{
    const uint64_t before = documentHash(doc.document);
    Qvx::removeEffect(stack, view, anchor);
    EXPECT_EQ(order(), "E1");
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Remove effect"));
    EXPECT_EQ(followed(), 0u);
    // The uid is cleared and the anchor's label, "detail", is kept in its place, which leaves the
    // reference something to recognise its anchor by.
    EXPECT_EQ(reference.getByteArray("sourceLabel"), "detail");
    // One undo has to bring back both the anchor in its stack and the uid in the other layer's
    // reference, which the hash and the last check confirm.
    undoByAction();
    EXPECT_EQ(documentHash(doc.document), before);
    EXPECT_EQ(followed(), anchor.uid());
}

} // namespace
} // namespace ViewsTest
