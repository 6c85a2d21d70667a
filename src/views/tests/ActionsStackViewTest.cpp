// The effect list of a layer and its rows, on the project's undo stack: each gesture is one named step.

#include "views/src/ActionsStackView.h"

#include "AppDocument.h"
#include "AppStyleSheet.h"
#include "PointerDrag.h"
#include "data/src/Struct.h"
#include "datautils/src/DataModifier.h"
#include "k7widgets/src/DragAndDropWidget.h"
#include "k7widgets/src/EditLabel.h"
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/ListViewModel.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/InstancesInfo.h"
#include "views/src/ActionView.h"
#include "views/src/BlendingEditionGUI.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace ViewsTest {
namespace {

using Qvx::ActionsStackView;
using Qvx::ActionView;
using Qvx::SelectionItem;

// For DataModifier, which is called with a QString here; the calls on Object itself take the plain
// literal "items".
const QString kItems = QStringLiteral("items");

// Shows layer 0's effects in a list of its own beside the layer stack panel. The stack holds the
// base action at index 0, then A, B and C at 1 to 3, while the list shows the top first: index i
// is row 3 - i, so C is row 0 and A row 2. The accessors are public because the lambdas of the
// gesture table use them from outside the class.
class EffectList : public AppDocument
{
public:
    using AppDocument::doc;

protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // Maps "style:" to the root of the resources, so that a path such as
        // "style:views/icons/anchor.svg" resolves to ":/views/icons/anchor.svg".
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        actions = doc.layer(0).getObject("actions");
        panel = std::make_unique<Qvx::LayersStackView>();
        pair(panel.get());
        panel->setData(doc.layers);
        // Has to be read before effect() is called, which writes its blending entry for this
        // channel; otherwise the rows would be asked for a channel their effects have no entry
        // for.
        channel = panel->currentChannelType();
        for (const char* label : { "A", "B", "C" })
            actions.appendObject("items", effect(label));
        // Appended to the stack straight on the document, the three effects above leave the undo
        // stack empty, so each test counts from 0.
        list = new ActionsStackView(panel.get(), &window);
        pair(list);
        list->setData(actions);
        window.resize(420, 200);
        list->resize(420, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // The list goes first because it was built on the panel, and both go before the document
        // they show. It is a child of `window`, a member that lives on after TearDown; deleting it
        // here takes it off the window's children, so it is not deleted twice.
        delete list;
        panel.reset();
        AppDocument::TearDown();
    }

public:
    Object effect(const std::string& label)
    {
        Object made = doc.context.createObject("DataActionFill");
        made.setPrimitive("label", Primitive(label));
        made.setPrimitive("enabled", Primitive(true));
        // The row reads mode and opacity from the entry of the current channel: mode 2 is shown as
        // "Norm" and opacity 1.0 as "100". An effect without such an entry has its blending button
        // hidden.
        Qvx::Struct entry = doc.context.createStruct("DataBlending");
        entry.setPrimitive("channelTypes", Primitive(uint32_t(channel)));
        entry.setPrimitive("blendingMode", Primitive(Qvx::PaintData::EnumBase(2)));
        entry.setPrimitive("opacity", Primitive(1.0f));
        made.appendStruct("perChannelBlending", entry);
        return made;
    }
    // Effect i counts from the stack's bottom, the base action being 0.
    Object at(int i) const { return actions.getObjectAt("items", i); }
    // Finds the row by the effect it shows and not by position, so the result holds after a
    // reorder. Gives null when the effect has no row.
    ActionView* row(const Object& effect) const
    {
        ActionView* found = nullptr;
        list->listView()->forEachWidget([&](QWidget* widget) {
            auto* candidate = qobject_cast<ActionView*>(widget);
            if (candidate && candidate->data() == effect)
                found = candidate;
        });
        return found;
    }
    template <typename T> T* part(const Object& effect, const char* name) const
    {
        // The effect must have a row: the result of row() is used without a check.
        return row(effect)->findChild<T*>(QString::fromLatin1(name));
    }
    int modeOf(const Object& effect) const
    {
        return ActionView::blendingForChannel(effect, channel).getPrimitive("blendingMode").enumValue().value;
    }
    // Joins the names from the bottom of the stack up and skips the base action at 0, so the
    // starting state reads "ABC" although C is the top row.
    std::string labels() const
    {
        std::string out;
        for (std::size_t i = 1; i < actions.arraySize("items"); ++i)
            out += at(static_cast<int>(i)).getByteArray("label");
        return out;
    }

    QWidget window;
    Object actions;
    int channel = 0;
    std::unique_ptr<Qvx::LayersStackView> panel;
    ActionsStackView* list = nullptr;
};

TEST_F(EffectList, ShowsOneRowPerEffectWithoutTheBaseActionAndMovesRowsOnUndo)
{
    QAbstractItemModel* model = list->listView()->model();
    ASSERT_EQ(model->rowCount(), 3);
    const Object a = at(1), b = at(2), c = at(3);
    ASSERT_NE(row(c), nullptr);
    EXPECT_EQ(part<Qvx::EditLabel>(c, "label")->text(), QStringLiteral("C"));
    EXPECT_TRUE(part<Qvx::EditLabel>(c, "label")->isEditable()) << "a fill's name is the user's";
    EXPECT_EQ(part<QToolButton>(c, "blendingMode")->text(), QStringLiteral("Norm"));
    EXPECT_EQ(part<QToolButton>(c, "opacity")->text(), QStringLiteral("100"));
    EXPECT_EQ(part<QToolButton>(c, "remove")->toolTip(), QStringLiteral("Remove effect"));
    EXPECT_LT(row(c)->mapTo(&window, QPoint()).y(), row(a)->mapTo(&window, QPoint()).y()) << "top of the stack first";

    // A QPointer turns null when its widget is deleted, so the comparisons after the undo show
    // that the rows were moved and not built again.
    QPointer<ActionView> widgets[] = { row(a), row(b), row(c) };
    Qvx::DataModifier modifier(undo());
    // The macro makes one step of the two edits: taking out index 3 leaves A and B, and putting C
    // back at 1, just above the base action, gives "CAB". One undo reverses both.
    modifier.startMacro(QStringLiteral("reorder"));
    modifier.removeObject(actions, kItems, 3);
    modifier.addObject(actions, kItems, 1, c);
    modifier.endMacro();
    EXPECT_EQ(labels(), "CAB");
    undo()->undo();
    EXPECT_EQ(labels(), "ABC");
    EXPECT_EQ(row(a), widgets[0]);
    EXPECT_EQ(row(b), widgets[1]);
    EXPECT_EQ(row(c), widgets[2]);

    // Edited elsewhere: the row follows at the next batch, without a request.
    Qvx::DataModifier elsewhere(undo());
    elsewhere.setPrimitive(b, QStringLiteral("label"), Primitive(std::string("Renamed")));
    EXPECT_EQ(part<Qvx::EditLabel>(b, "label")->text(), QStringLiteral("Renamed"));
    list->setData(Object());
    EXPECT_EQ(model->rowCount(), 0) << "no stack, no row";
}

// One row of the table below: what the user does, the name expected on the undo stack and the
// state expected afterwards.
struct EffectGesture
{
    // Also becomes the test's name, for which googletest takes letters, digits and underscores, so
    // it has no spaces. One name is compared by text in the test body and has to be changed there
    // too.
    const char* name;
    std::function<void(EffectList&)> run;
    const char* undoText; // empty: whatever the controller names it
    // Asked before the undo, so it describes the state that the gesture leaves.
    std::function<bool(EffectList&)> done;
};

const EffectGesture kEffectGestures[] = {
    { "MultiplyFromTheMenu",
        [](EffectList& f) {
            for (QAction* action : f.part<QToolButton>(f.at(2), "blendingMode")->menu()->actions())
                if (action->text() == QStringLiteral("Multiply"))
                    action->trigger();
        },
        "", [](EffectList& f) { return f.modeOf(f.at(2)) == 4; } },
    { "ArrowDownOnTheFocusedButton",
        [](EffectList& f) {
            // Starting from mode 2, the key leads to 25 and not to 3: the steps follow an order of
            // their own and not the enum's numbers.
            QToolButton* button = f.part<QToolButton>(f.at(2), "blendingMode");
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Down);
        },
        "", [](EffectList& f) { return f.modeOf(f.at(2)) == 25; } },
    { "Rename",
        [](EffectList& f) {
            auto* label = f.part<Qvx::EditLabel>(f.at(2), "label");
            // Setting the text from code is not an edit by the user, so the signal that ends the
            // edit is sent by hand.
            label->setText(QStringLiteral("Rust"));
            emit label->textEditionFinished();
        },
        "Rename effect", [](EffectList& f) { return f.labels() == "ARustC"; } },
    { "RemoveButton",
        [](EffectList& f) {
            QTest::mouseClick(f.part<QToolButton>(f.at(2), "remove"), Qt::LeftButton);
            // The row does not remove its effect within its own click. The gesture has to wait for
            // the later turn, or the test would count the steps before there is one.
            EXPECT_EQ(f.labels(), "ABC") << "the request arrives on the next turn";
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.labels() == "AC"; }, 2000));
        },
        "Remove effect", [](EffectList& f) { return f.labels() == "AC"; } },
    { "EnabledButtonsDraggedOverThreeRows",
        [](EffectList& f) {
            // Leaves the rows mixed: A on, B off, C on. The drag starts on A, in row 2, and
            // carries A's new state, off, to the others; B, already off, stays off instead of
            // being flipped. This direct write is no step, so undo does not reverse it.
            f.at(2).setPrimitive("enabled", Primitive(false));
            // The list's model is also its item delegate, hence the cast from the one to the
            // other.
            auto* delegate = dynamic_cast<Qvx::ListViewItemDelegate*>(f.list->listView()->model());
            QAbstractItemModel* model = f.list->listView()->model();
            delegate->beginEnabledToggle(model->index(2, 0));
            delegate->applyEnabledToggle(model->index(1, 0));
            delegate->applyEnabledToggle(model->index(0, 0));
            // Closes the gesture that beginEnabledToggle opened; the three rows together make a
            // single step.
            delegate->endEnabledToggle();
        },
        "Show/Hide action(s)",
        [](EffectList& f) {
            return !f.at(1).getBool("enabled") && !f.at(2).getBool("enabled") && !f.at(3).getBool("enabled");
        } },
    { "DropBelowTheBottomRow",
        [](EffectList& f) { f.list->dropRow(f.row(f.at(3)), f.row(f.at(1)), Qvx::DragAndDropDelegate::BelowItem); },
        "Move effect", [](EffectList& f) { return f.labels() == "CAB"; } },
    { "DropAboveTheTopRow",
        [](EffectList& f) { f.list->dropRow(f.row(f.at(1)), f.row(f.at(3)), Qvx::DragAndDropDelegate::AboveItem); },
        "Move effect to top", [](EffectList& f) { return f.labels() == "BCA"; } },
};

class EffectRowGesture : public EffectList, public ::testing::WithParamInterface<EffectGesture>
{
};

TEST_P(EffectRowGesture, IsOneNamedStepThatEditUndoReverses)
{
    const EffectGesture& gesture = GetParam();
    // Taken before the gesture runs, so it also covers what the gesture writes outside the undo
    // stack.
    const uint64_t before = doc.document.hash({}, 1);
    gesture.run(*this);
    EXPECT_TRUE(gesture.done(*this));
    ASSERT_EQ(undo()->count(), 1);
    if (*gesture.undoText) {
        EXPECT_EQ(undo()->text(0), QString::fromLatin1(gesture.undoText));
    }
    undoByAction();
    // That gesture first disables B by a direct write, which the undo leaves in place, so the
    // document cannot return to the hash taken before it.
    if (std::string(gesture.name) != "EnabledButtonsDraggedOverThreeRows") {
        EXPECT_EQ(doc.document.hash({}, 1), before);
    }
    EXPECT_EQ(labels(), "ABC");
    EXPECT_EQ(list->listView()->model()->rowCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectRowGesture, ::testing::ValuesIn(kEffectGestures),
    [](const ::testing::TestParamInfo<EffectGesture>& info) { return std::string(info.param.name); });

TEST_F(EffectList, TheSameNameAgainIsNoStepAndAFixedNameIsNotEditable)
{
    auto* label = part<Qvx::EditLabel>(at(2), "label");
    // Setting the name it already has and ending the edit must not push a step, or merely clicking
    // into a label and out again would fill the undo history.
    label->setText(QStringLiteral("B"));
    emit label->textEditionFinished();
    EXPECT_EQ(undo()->count(), 0);

    Object levels = doc.context.createObject("DataActionFilterLevels");
    // Index 4 is past C, so the new effect becomes the top of the stack. Unlike those of effect(),
    // it is given no blending entry.
    Qvx::DataModifier(undo()).addObject(actions, kItems, 4, levels);
    ASSERT_NE(row(levels), nullptr);
    EXPECT_FALSE(part<Qvx::EditLabel>(levels, "label")->isEditable());
    EXPECT_TRUE(part<QToolButton>(levels, "blendingMode")->isHidden()) << "no entry for the channel";
}

TEST_F(EffectList, ABrokenRowHasARedRightBorderAndAHoveredReferenceABlueOne)
{
    // The border colours come from the application's style sheet, so it has to stay applied for as
    // long as the rows are grabbed.
    AppStyleSheet sheet;
    Object b = at(2);
    // Samples the last pixel column at half height. The row is looked up again on each call, so a
    // widget replaced by a reload does no harm.
    const auto rightColumn = [&] {
        QWidget* zone = row(b)->findChild<QWidget*>(QStringLiteral("contentZone"));
        const QImage image = zone->grab().toImage();
        return QColor(image.pixel(image.width() - 1, image.height() / 2));
    };
    b.setProperty(QStringLiteral("broken"), true);
    list->reloadData();
    row(b)->reloadData();
    EXPECT_EQ(rightColumn(), QColor(0xef, 0x4e, 0x35));
    // The effect is still marked broken here: the hover takes precedence, and the row clears its
    // own "broken" property so that just one of the two borders can match.
    b.setProperty(QStringLiteral("referenceHover"), true);
    row(b)->reloadData();
    EXPECT_EQ(rightColumn(), QColor(0x1A, 0x8D, 0xFF));
    EXPECT_FALSE(row(b)->findChild<QWidget*>(QStringLiteral("contentZone"))->property("broken").toBool());
}

} // namespace
} // namespace ViewsTest

namespace ViewsTest {
namespace {

TEST_F(EffectList, ThePanelsLayerRowsListTheirEffectsAndForwardTheirSteps)
{
    // This is a second list on the same stack, the one inside the panel's layer row. row()
    // searches the fixture's list alone, so the search for the widget is written out again below.
    Qvx::LayerView* layerRow = panel->layerWidget(doc.layer(0));
    ASSERT_NE(layerRow, nullptr);
    auto* effects = layerRow->findChild<ActionsStackView*>();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->data(), actions);
    EXPECT_EQ(effects->listView()->model()->rowCount(), 3);
    ActionView* inPanel = nullptr;
    effects->listView()->forEachWidget([&](QWidget* widget) {
        auto* candidate = qobject_cast<ActionView*>(widget);
        if (candidate && candidate->data() == at(2))
            inPanel = candidate;
    });
    ASSERT_NE(inPanel, nullptr);
    auto* label = inPanel->findChild<Qvx::EditLabel*>(QStringLiteral("label"));
    label->setText(QStringLiteral("Rust"));
    emit label->textEditionFinished();
    // Nobody paired this inner list by hand, so the step can reach the project's undo stack just
    // by being passed up from list to layer row to panel.
    ASSERT_EQ(undo()->count(), 1) << "through the layer row and the panel to the project's controller";
    EXPECT_EQ(undo()->text(0), QStringLiteral("Rename effect"));
    EXPECT_EQ(labels(), "ARustC");
    undoByAction();
    EXPECT_EQ(labels(), "ABC");
}

} // namespace
} // namespace ViewsTest

namespace ViewsTest {
namespace {

TEST_F(EffectList, ARealDragMovesAnEffectInOneStep)
{
    // xdotool moves the real pointer of an X server, so the drag cannot be played on another
    // platform plugin.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ActionView* from = row(at(3));
    ActionView* to = row(at(1));
    const QPoint start = from->mapToGlobal(QPoint(from->width() / 3, from->height() / 2));
    // Three pixels above A's lower edge, so that the drop counts as below A and not above or onto
    // it; C then lands at index 1.
    const QPoint end = to->mapToGlobal(QPoint(to->width() / 3, to->height() - 3));
    const QStringList script = pointerDragScript(start, end);
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), script);
    // The wait keeps the event loop turning while xdotool runs as a process of its own. Blocking
    // on the process first would leave its pointer events untreated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo()->count() == 1; }, 10000)) << "no move";
    xdotool.waitForFinished(5000);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Move effect"));
    EXPECT_EQ(labels(), "CAB");
}

TEST_F(EffectList, RemovingAnAnchorLeavesItsFollowersOnItsLabelAndUndoRelinksThem)
{
    Object anchor = doc.context.createObject("DataActionAnchor");
    anchor.setPrimitive("label", Primitive(std::string("detail")));
    anchor.setPrimitive("enabled", Primitive(true));
    Qvx::DataModifier(undo()).addObject(actions, kItems, 4, anchor);
    Object source = doc.context.createObject("DataSourceReference");
    Object reference = doc.context.createObject("DataReference");
    reference.setPrimitive("source", Primitive(Qvx::PaintData::DataWeakRefBase(anchor.uid())));
    source.setObject("reference", reference);
    doc.fill(1).appendObject("sources", source);
    // The reference was linked by direct writes, so the instance information is brought up to date
    // by hand. Clearing the stack next drops the step that added the anchor, and the removal is
    // then the one step counted.
    state->instancesInfo().update(*doc.document.as<Qvx::PaintData::DataDocument>());
    undo()->clear();
    // Gives the uid that the reference follows; 0 means that it follows nothing.
    const auto followed = [&] { return reference.getPrimitive("source").weakRefValue().uid; };
    const uint64_t before = documentHash(doc.document);
    ASSERT_NE(row(anchor), nullptr);
    EXPECT_FALSE(part<QLabel>(anchor, "icon")->pixmap(Qt::ReturnByValue).isNull()) << "the kind's picture";

    QTest::mouseClick(part<QToolButton>(anchor, "remove"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels() == "ABC"; }, 2000));
    // Removing the effect, cutting the link and keeping the label "detail" on the reference all
    // belong to one step, so a single undo restores both the anchor and the link.
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Remove effect"));
    EXPECT_EQ(followed(), 0u) << "no link to an effect that left the document";
    EXPECT_EQ(reference.getByteArray("sourceLabel"), "detail") << "waiting on the anchor's label";
    undoByAction();
    EXPECT_EQ(followed(), anchor.uid());
    EXPECT_EQ(documentHash(doc.document), before);
    EXPECT_NE(row(anchor), nullptr);
}

TEST_F(EffectList, ADropKeepsTheStrokesBetweenEffectsWhereTheEffectMoveDoes)
{
    // Taken before the stroke goes in at index 2, which moves B to 3 and C to 4; the handles keep
    // naming the same effects while the indices shift.
    const Object a = at(1), b = at(2), c = at(3);
    const Object stroke = doc.context.createObject("DataActionEraser");
    actions.insertObject("items", 2, stroke);
    const auto items = [&] {
        std::vector<Object> out;
        for (std::size_t i = 1; i < actions.arraySize("items"); ++i)
            out.push_back(at(static_cast<int>(i)));
        return out;
    };
    // A is already the effect below B: the stroke above it is not jumped over.
    list->dropRow(row(a), row(b), Qvx::DragAndDropDelegate::BelowItem);
    EXPECT_EQ(undo()->count(), 0);
    EXPECT_EQ(items(), (std::vector<Object> { a, stroke, b, c }));
    // C leaves index 4 and lands at 1, right under A. The stroke keeps its place between A and B,
    // since just the dragged effect moves.
    list->dropRow(row(c), row(a), Qvx::DragAndDropDelegate::BelowItem);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Move effect"));
    EXPECT_EQ(items(), (std::vector<Object> { c, a, stroke, b }));
}

TEST_F(EffectList, AnEffectDragIsRefusedByAnotherList)
{
    ActionsStackView other(panel.get(), nullptr);
    // This list shows the stack of layer 1, while the rows handed to it below belong to the list
    // of layer 0.
    other.setData(doc.layer(1).getObject("actions"));
    QMimeData mime;
    mime.setData(Qvx::kMoveActionMimeType, QByteArray());
    QDropEvent event(QPointF(1, 1), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The event has the right MIME type, but built by hand it has no source widget, so the list
    // cannot tell that the row is its own and offers no position (0).
    EXPECT_EQ(other.dropPositions(&event, row(at(1))), 0) << "a hand-made event names no source";
    other.dropRow(row(at(3)), row(at(1)), Qvx::DragAndDropDelegate::BelowItem);
    EXPECT_EQ(undo()->count(), 0) << "a row of another list";
    EXPECT_EQ(labels(), "ABC");
}

TEST_F(EffectList, SelectionFollowsThePanelBothWays)
{
    // The first half goes from list to panel, the second from panel to list; selecting another
    // layer has to empty the list's selection.
    list->listView()->setSelection(std::vector<QWidget*> { row(at(2)) });
    ASSERT_EQ(panel->selectedObjects().size(), 1u);
    EXPECT_EQ(panel->selectedObjects().front(), at(2));

    panel->selectItem(SelectionItem(at(3), 0), 0);
    EXPECT_EQ(list->listView()->selection(), std::vector<QWidget*> { row(at(3)) });
    panel->selectItem(SelectionItem(doc.layer(1), 0), 0);
    EXPECT_TRUE(list->listView()->selection().empty());

    // The selected effect removed: its layer is selected.
    panel->selectItem(SelectionItem(at(3), 0), 0);
    // Removed through a modifier and not through the list. The panel then falls back on the layer
    // that owned the effect, on a later turn, hence the wait.
    Qvx::DataModifier(undo()).removeObject(actions, kItems, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->listView()->selection().empty(); }, 2000));
    EXPECT_EQ(panel->selectedObjects(), std::vector<Object> { doc.layer(0) });
}

TEST_F(EffectList, AShortPressTravelsToTheListAndARightPressOnASingleSelectionTakesIt)
{
    // Starts with another layer selected, so that finding B selected afterwards can come from the
    // click alone.
    panel->selectItem(SelectionItem(doc.layer(1), 0), 0);
    ActionView* b = row(at(2));
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    // One pixel each way is under Qt's default start distance for a drag, so press and release
    // still make a click and no move is pushed.
    QTest::mouseMove(b, QPoint(31, 6));
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(31, 6));
    ASSERT_EQ(panel->selectedObjects().size(), 1u);
    EXPECT_EQ(panel->selectedObjects().front(), at(2)) << "the hosting list took the click";
    EXPECT_EQ(undo()->count(), 0);

    // There is no release here: the right press alone has to move a single selection to the row
    // under the pointer, from B to C.
    QTest::mousePress(row(at(3)), Qt::RightButton, Qt::NoModifier, QPoint(30, 5));
    ASSERT_EQ(panel->selectedObjects().size(), 1u);
    EXPECT_EQ(panel->selectedObjects().front(), at(3));
}

} // namespace
} // namespace ViewsTest
