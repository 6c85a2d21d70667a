// The quick mask on a document made in code: its states, the nodes it writes, the edition target it moves, and
// that it never makes an undo step.
#include "painteditor/src/SelectionEditor.h"

#include "PanelsFixture.h"
#include "data/src/Primitive.h"
#include "k7applicationstate/src/K7AppState.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <functional>

namespace Qvx::test {
namespace {

// Adds a SelectionEditor and a spy on its state signal to the panels document. The groups, the
// fill and the stack used by the tests come from PanelsFixture.
class QuickMask : public PanelsFixture
{
protected:
    void SetUp() override
    {
        // The document is open before the editor is made, and the spy comes last, so signals sent
        // during construction are not recorded.
        PanelsFixture::SetUp();
        openDocument();
        editor = std::make_unique<SelectionEditor>();
        spy = std::make_unique<QSignalSpy>(editor.get(), &SelectionEditor::selectionStateChanged);
    }
    void TearDown() override
    {
        // The spy goes before the editor it watches, and the editor before the document and
        // application state that the base class takes down.
        spy.reset();
        editor.reset();
        PanelsFixture::TearDown();
    }

    K7AppState& state() const { return *K7AppState::instance(); }
    // The states signalled since the last call.
    std::vector<int> signalled()
    {
        std::vector<int> states;
        // The numbers are those of the state enumeration: 0 is Unavailable, 1 Idle, 2 Editing and
        // 3 Applied.
        for (const QList<QVariant>& arguments : *spy)
            states.push_back(arguments.at(0).toInt());
        // Clearing lets the next call report just what happened since, which the step-by-step
        // checks rely on.
        spy->clear();
        return states;
    }
    // The first item of a node's actions is the group that is painted in while the node is edited.
    static Object groupOf(const Object& node) { return node.getObject("actions").getObjectAt("items", 0); }

    std::unique_ptr<SelectionEditor> editor;
    std::unique_ptr<QSignalSpy> spy;
};

// The rows form one walk, not separate cases: each step starts from the state the step before it
// left. Reordering or removing a row changes what the later ones test.
TEST_F(QuickMask, WalksItsStatesAndWritesNestedNodesWithoutUndo)
{
    EXPECT_EQ(editor->state(), SelectionEditor::Unavailable);
    editor->startSelection(); // not available yet
    EXPECT_TRUE(signalled().empty());

    using S = SelectionEditor;
    // An empty `emitted` list is a check too: a call that changes nothing must stay silent.
    // Choosing the unpaintable fill from Applied suspends the mask, and going back to a paintable
    // target resumes Applied. Choosing another group while editing applies the mask.
    const struct
    {
        const char* step;
        std::function<void()> act;
        int state;
        std::vector<int> emitted;
    } rows[] = {
        { "paintable target", [&] { state().setEditionTarget(group); }, S::Idle, { 1 } },
        { "apply while idle", [&] { editor->applySelection(); }, S::Idle, {} },
        { "start", [&] { editor->startSelection(); }, S::Editing, { 2 } },
        { "start again", [&] { editor->startSelection(); }, S::Editing, {} },
        { "apply", [&] { editor->applySelection(); }, S::Applied, { 3 } },
        { "not paintable", [&] { state().setEditionTarget(fill); }, S::Unavailable, { 0 } },
        { "resume", [&] { state().setEditionTarget(group); }, S::Applied, { 3 } },
        { "nested start", [&] { editor->startSelection(); }, S::Editing, { 2 } },
        { "other group", [&] { state().setEditionTarget(otherGroup); }, S::Applied, { 3 } },
        { "disable", [&] { editor->disableSelection(); }, S::Idle, { 1 } },
        { "disable again", [&] { editor->disableSelection(); }, S::Idle, {} },
    };
    Object firstNode;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        row.act();
        EXPECT_EQ(editor->state(), row.state);
        EXPECT_EQ(signalled(), row.emitted);
        if (editor->state() == S::Editing) {
            ASSERT_TRUE(editor->node().isValid());
            // Editing redirects painting into the node's own group. The mask is not in force yet,
            // so the application state has no selection node.
            EXPECT_EQ(state().editionTarget(), groupOf(editor->node()));
            EXPECT_TRUE(state().selectionNode().isNull());
            // Keeps the node of the first "start" row; the later "nested start" makes another node
            // and must not replace it here.
            if (!firstNode.isValid())
                firstNode = editor->node();
        }
        if (editor->state() == S::Applied) {
            // Once applied, the application state and the editor must name the same node, or
            // painting would be masked by another selection.
            EXPECT_EQ(state().selectionNode(), editor->appliedSelectionNode());
        }
    }

    // The first node hangs under the stack, the second under the first.
    ASSERT_EQ(stack.arraySize("selections"), 1u);
    // The nested node came from starting again while a mask was applied, so it went under that
    // mask's node and the stack still has one selection.
    EXPECT_EQ(stack.getObjectAt("selections", 0), firstNode);
    ASSERT_EQ(firstNode.arraySize("children"), 1u);
    const Object nested = firstNode.getObjectAt("children", 0);
    EXPECT_TRUE(isSelectionNode(nested));
    EXPECT_EQ(firstNode.getIntValue("maskInitial"), 1);
    EXPECT_EQ(groupOf(nested).typeName(), "DataActionGroup");
    EXPECT_EQ(state().editionTarget(), otherGroup); // the target the user chose stays
    EXPECT_TRUE(state().selectionNode().isNull());
    // A missing undo stack counts as no steps.
    EXPECT_EQ(state().undoStack() ? state().undoStack()->count() : 0, 0);
}

TEST_F(QuickMask, DisablingWhileEditingGivesTheTargetBackAndEditingSuspendsOnAnUnpaintableTarget)
{
    state().setEditionTarget(group);
    editor->startSelection();
    const Object node = editor->node();
    editor->disableSelection();
    // During editing the target was the node's group; disabling puts back the one chosen before
    // the start.
    EXPECT_EQ(state().editionTarget(), group);
    EXPECT_EQ(editor->state(), SelectionEditor::Idle);
    EXPECT_TRUE(editor->node().isNull());
    EXPECT_EQ(stack.arraySize("selections"), 1u); // forgotten, not removed

    // The earlier node was forgotten, so this start makes a new one.
    editor->startSelection();
    const Object second = editor->node();
    state().setEditionTarget(fill);
    EXPECT_EQ(editor->state(), SelectionEditor::Unavailable);
    // An interrupted edit resumes as Applied, not Editing: the user has moved the target away, and
    // taking it back would override that choice.
    EXPECT_EQ(editor->resumeState(), SelectionEditor::Applied);
    // A paintable target other than the original one is enough to resume, and the same node is
    // applied again.
    state().setEditionTarget(maskGroup);
    EXPECT_EQ(editor->state(), SelectionEditor::Applied);
    EXPECT_EQ(state().selectionNode(), second);
    // The stored state is used up by resuming.
    EXPECT_EQ(editor->resumeState(), SelectionEditor::Idle);
    // Drops the signals of the steps above, so the next check sees the stack change alone.
    signalled();

    // Emitted by hand to stand for a change of the edited stack. The node belongs to the old
    // stack, so the editor forgets it and has nothing to resume.
    emit state().editedStackAboutToChange();
    EXPECT_EQ(signalled(), std::vector<int> { 0 });
    EXPECT_TRUE(editor->node().isNull());
    EXPECT_TRUE(state().selectionNode().isNull());
    EXPECT_EQ(editor->resumeState(), SelectionEditor::Idle);
}

TEST_F(QuickMask, InvertingAddsALevelsFilterOrFlipsTheLastAndPaintsOnInANestedNode)
{
    state().setEditionTarget(group);
    editor->startSelection();
    const Object node = editor->node();
    signalled();
    editor->invertSelection();
    // The edited node and the edition target both move during an invert, but the state stays
    // Editing, so nothing is signalled.
    EXPECT_TRUE(signalled().empty());
    EXPECT_EQ(editor->state(), SelectionEditor::Editing);
    const Object actions = node.getObject("actions");
    // Item 0 is the painted group and item 1 the new filter. Its output runs from 1 down to 0, so
    // a mask value of 0 comes out as 1.
    ASSERT_EQ(actions.arraySize("items"), 2u);
    const Object levels = actions.getObjectAt("items", 1).getObject("levels");
    EXPECT_EQ(levels.getFloat3Member("outputMinimum"), PaintData::Float3(1.f, 1.f, 1.f));
    EXPECT_EQ(levels.getFloat3Member("outputMaximum"), PaintData::Float3(0.f, 0.f, 0.f));
    // Painting goes on in a child node, so new strokes come after the inversion instead of being
    // inverted with the old ones.
    ASSERT_EQ(node.arraySize("children"), 1u);
    const Object child = node.getObjectAt("children", 0);
    EXPECT_EQ(editor->node(), child);
    EXPECT_EQ(state().editionTarget(), groupOf(child));

    // A levels filter already last in the edited node is flipped, not doubled.
    Object childActions = child.getObject("actions");
    Object filter = context->createObject("DataActionFilterLevels");
    Object own = context->createObject("DataLevels");
    // Uneven bounds tell the two ways of flipping apart: one minus the value gives 0.75 and 0,
    // whereas swapping the bounds would give 1 and 0.25.
    own.setPrimitive("outputMinimum", Primitive(PaintData::Float3(0.25f, 0.25f, 0.25f)));
    own.setPrimitive("outputMaximum", Primitive(PaintData::Float3(1.f, 1.f, 1.f)));
    filter.setObject("levels", own);
    childActions.appendObject("items", filter);
    editor->invertSelection();
    // Still the group and the one filter; `own` itself was changed in place.
    EXPECT_EQ(childActions.arraySize("items"), 2u);
    EXPECT_EQ(own.getFloat3Member("outputMinimum"), PaintData::Float3(0.75f, 0.75f, 0.75f));
    EXPECT_EQ(own.getFloat3Member("outputMaximum"), PaintData::Float3(0.f, 0.f, 0.f));
    EXPECT_EQ(editor->node(), child.getObjectAt("children", 0));
    signalled();
    editor->applySelection();
    // After two nested nodes the target goes back to the group chosen at the start, not to the
    // group of the node in between.
    EXPECT_EQ(state().editionTarget(), group);
    EXPECT_EQ(signalled(), std::vector<int> { 3 });
}

TEST_F(QuickMask, AFailedNodeKeepsTheState)
{
    state().setEditionTarget(group);
    ASSERT_EQ(editor->state(), SelectionEditor::Idle);
    // No stack to hang a node under, without the editor hearing of it.
    state().blockSignals(true);
    // With signals blocked the editor stays Idle instead of turning Unavailable, so
    // startSelection() gets as far as making the node and fails there.
    state().setEditedStack(Object());
    state().blockSignals(false);
    signalled();
    editor->startSelection();
    EXPECT_EQ(editor->state(), SelectionEditor::Idle);
    EXPECT_TRUE(editor->node().isNull());
    EXPECT_TRUE(signalled().empty());
}

} // namespace
} // namespace Qvx::test
