/*
 * Drives a list view through a real window and a recording tree model, and checks rows, selection,
 * collapsing, toggling, dragging, scrolling and looks. A fixture connects the delegates, the model
 * and the view; a test then edits the model or sends input and reads the result from the row
 * widgets, the view's signals and the lists the delegates keep. Paths such as {0, 1} are resolved
 * through the model on each call, so after an edit they name whichever row is there now. Tests
 * that send mouse input or compare screen positions show the window first, while the others
 * inspect widgets that were never shown. Two tests use the display's real pointer when the
 * platform is xcb.
 */
#include "ListViewFixture.h"
#include "WidgetTestWindow.h"
#include "k7widgets/src/ListViewParts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <random>

namespace Qvx::test {
namespace {

// Climbs from a row's wrapped widget to the row around it. The widget itself is tried first, so a
// row gives itself; null, or a widget outside any row, gives null.
ListWidget* rowOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* row = qobject_cast<ListWidget*>(w))
            return row;
    return nullptr;
}

// A list view in a shown window over a tree model:
//   A (A0, A1 (A10, A11), A2), B, C (C0)
struct ListFixture
{
    explicit ListFixture(int options = 0, bool build = true)
    {
        // The window is the view's parent and deletes it, so the fixture keeps a plain pointer.
        view = new ListView(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // Both delegates are in place before the model is set, because rows for an already filled
        // tree are made through the item delegate. The options come after the model, so the view
        // has to apply them to existing rows too.
        view->setItemDelegate(&model);
        view->setDragAndDropDelegate(&drops);
        if (build)
            buildTree();
        view->setModel(&model);
        view->setOptions(options);
        // Started last, so the tester watches each later edit together with the view.
        model.startTester();
    }
    void buildTree()
    {
        model.reset([](TreeModel::Node* root) {
            auto* a = TreeModel::add(root, QStringLiteral("A"));
            TreeModel::add(a, QStringLiteral("A0"));
            auto* a1 = TreeModel::add(a, QStringLiteral("A1"));
            TreeModel::add(a1, QStringLiteral("A10"));
            TreeModel::add(a1, QStringLiteral("A11"));
            TreeModel::add(a, QStringLiteral("A2"));
            TreeModel::add(root, QStringLiteral("B"));
            auto* c = TreeModel::add(root, QStringLiteral("C"));
            TreeModel::add(c, QStringLiteral("C0"));
        });
    }
    bool show(const QRect& geometry = QRect(100, 100, 300, 400)) { return window.showActive(geometry); }
    // 60 top-level rows in a window that shows about a dozen.
    bool showManyRows()
    {
        QStringList many;
        for (int i = 0; i < 60; ++i)
            many << QStringLiteral("R%1").arg(i);
        // Goes in at the top of whatever the tree holds; callers start with an empty tree so that
        // {n} is row Rn.
        model.insert(QModelIndex(), 0, many);
        return show(QRect(100, 100, 300, 300));
    }
    QWidget* w(std::initializer_list<int> path) const { return view->widget(model.at(path)); }
    ListWidget* row(std::initializer_list<int> path) const { return rowOf(w(path)); }
    // Includes hidden rows and follows the model order, in contrast to shownOrder().
    QStringList allNames() const
    {
        QStringList out;
        view->forEachWidget([&out](QWidget* widget) { out << widget->objectName(); });
        return out;
    }
    // The names of the shown rows, top to bottom on screen.
    QStringList shownOrder() const
    {
        // Layout changes are posted rather than done at once. Without delivering them, the
        // positions read below could date from before the last edit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        std::vector<std::pair<int, QString>> rows;
        view->forEachWidget([&](QWidget* widget) {
            // Measured against the scrolled content widget, so the scroll position does not
            // matter. Widgets of a window not yet shown are not visible, and the result would be
            // empty.
            if (widget->isVisible())
                rows.emplace_back(widget->mapTo(view->widget(), QPoint()).y(), widget->objectName());
        });
        std::sort(rows.begin(), rows.end());
        QStringList out;
        for (const auto& r : rows)
            out << r.second;
        return out;
    }
    void click(std::initializer_list<int> path, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
        Qt::MouseButton button = Qt::LeftButton)
    {
        // The point must lie inside the label, which is rowHeight, 24 pixels, tall by default.
        QTest::mouseClick(w(path), button, modifiers, QPoint(20, 10));
    }

    // Members are destroyed in reverse, so the window, and with it the view, outlives the model
    // and the drop delegate.
    TestWindow window;
    TreeModel model;
    // Accepts a drop at all three positions and records what arrives, so tests see which item and
    // position the view worked out.
    struct : DragAndDropDelegate
    {
        int dropPositions(QDropEvent*, QObject*) override { return OnItem | AboveItem | BelowItem; }
        bool canDrop(QDropEvent*, QObject*, int) override { return true; }
        void drop(QDropEvent*, QObject* item, int position) override { dropped.emplace_back(item, position); }
        std::vector<std::pair<QObject*, int>> dropped;
    } drops;
    ListView* view;
};

TEST(ListView, BuildsOneRowPerModelRowWithItsZones)
{
    ListFixture f;
    // Depth first, a parent before its children: three rows at the top and six below them give
    // nine.
    EXPECT_EQ(f.allNames(), (QStringList { "A", "A0", "A1", "A10", "A11", "A2", "B", "C", "C0" }));
    EXPECT_EQ(f.model.initialised.size(), 9u);
    ListWidget* row = f.row({ 0, 1 });
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->metaObject()->className(), "Qvx::ListWidget");
    for (const char* name : { "wrappedWidget_selectionZone", "wrappedWidget_enabledZone", "wrappedWidget_enabledButton",
             "wrappedWidget_indentZone", "wrappedWidget_collapsableButton", "wrappedWidget_wrappedZone" })
        EXPECT_NE(row->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The tree sets no enabled role, so a row without one shows as enabled.
    EXPECT_TRUE(row->enabledButton->isChecked());
    EXPECT_EQ(row->enabledButton->property("rowKind"), QVariant(QStringLiteral("test")));
    EXPECT_EQ(row->collapseButton->property("rowKind"), QVariant(QStringLiteral("test")));
    EXPECT_EQ(f.view->indexOf(f.w({ 0, 1 })), f.model.at({ 0, 1 }));
    EXPECT_EQ(f.view->widget()->objectName(), QStringLiteral("listView_rootWidget"));
    auto* content = f.view->widget()->findChild<QFrame*>(QStringLiteral("listView_contentWidget"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->property("type"), QVariant(0));
    // Indentation: depth times the length (10 until set).
    EXPECT_TRUE(f.row({ 0 })->indentZone->isHidden());
    // A10 is at depth 2, so 2 x 10 = 20. Top-level rows have depth 0, and their zone is hidden
    // rather than given zero width.
    EXPECT_EQ(f.row({ 0, 1, 0 })->indentZone->maximumWidth(), 20);
    f.view->setIndentLength(30);
    EXPECT_TRUE(f.row({ 1 })->indentZone->isHidden());
    // Rows that already exist must be indented again: A1 at depth 1 gets 30, A11 at depth 2 gets
    // 60.
    EXPECT_EQ(f.row({ 0, 1 })->indentZone->maximumWidth(), 30);
    EXPECT_EQ(f.row({ 0, 1, 1 })->indentZone->maximumWidth(), 60);
}

TEST(ListView, AnEmptyModelLeavesTheFreeHeightToTheDropZone)
{
    ListFixture f(0, false);
    ASSERT_TRUE(f.show());
    EXPECT_TRUE(f.allNames().isEmpty());
    QWidget* zone = nullptr;
    // Restricted to direct children, because the rows have drop zones of their own deeper down.
    for (auto* d : f.view->widget()->findChildren<DragAndDropWidget*>(QString(), Qt::FindDirectChildrenOnly))
        zone = d;
    ASSERT_NE(zone, nullptr);
    // Two pixels of tolerance are allowed.
    EXPECT_GE(zone->height(), f.view->viewport()->height() - 2);
}

TEST(ListView, AppliesTheRolesOfDataChanges)
{
    ListFixture f;
    ListWidget* a = f.row({ 0 });
    ListWidget* a10 = f.row({ 0, 1, 0 });
    // A missing dimmed colour counts as false; other missing roles change nothing.
    EXPECT_EQ(a->enabledZone->property("dimmedColor"), QVariant(false));
    EXPECT_FALSE(a->enabledZone->property("defaultColor").isValid());

    f.model.setRole(f.model.at({ 0 }), ListViewModel::DefaultColorRole, 3);
    f.model.setRole(f.model.at({ 0 }), ListViewModel::DimmedColorRole, true);
    f.model.setRole(f.model.at({ 0 }), ListViewModel::HighlightedRole, true);
    EXPECT_EQ(a->enabledZone->property("defaultColor"), QVariant(3));
    EXPECT_EQ(a->enabledZone->property("dimmedColor"), QVariant(true));
    EXPECT_EQ(a->selectionZone->property("highlighted"), QVariant(true));

    // Disabling a folder marks every descendant's button.
    f.model.setRole(f.model.at({ 0 }), ListViewModel::EnabledRole, false);
    EXPECT_FALSE(a->enabledButton->isChecked());
    // A10 is two levels below A, so the mark must pass through A1. A itself has no disabled parent
    // and stays unmarked.
    EXPECT_EQ(a10->enabledButton->property("parentDisabled"), QVariant(true));
    EXPECT_EQ(a->enabledButton->property("parentDisabled"), QVariant(false));
    f.model.setRole(f.model.at({ 0 }), ListViewModel::EnabledRole, true);
    EXPECT_EQ(a10->enabledButton->property("parentDisabled"), QVariant(false));

    f.model.setRole(f.model.at({ 1 }), ListViewModel::RowEnabledRole, false);
    // This role disables the whole row widget, unlike EnabledRole, which sets the state of its
    // button.
    EXPECT_FALSE(f.row({ 1 })->isEnabled());

    // An empty role list applies all six roles; a list of 262 only touches the collapse state.
    f.model.setRole(f.model.at({ 0 }), ListViewModel::DefaultColorRole, 5, false);
    f.model.setRole(f.model.at({ 0 }), ListViewModel::CollapseStateRole, ListViewModel::Collapsed, false);
    emit f.model.dataChanged(f.model.at({ 0 }), f.model.at({ 0 }), { ListViewModel::CollapseStateRole });
    // The model already holds 5, but the signal named the collapse state alone, so the earlier 3
    // must still be shown. The signal without roles then brings in the 5.
    EXPECT_EQ(a->enabledZone->property("defaultColor"), QVariant(3));
    EXPECT_TRUE(f.row({ 0, 0 })->isHidden());
    emit f.model.dataChanged(f.model.at({ 0 }), f.model.at({ 0 }));
    EXPECT_EQ(a->enabledZone->property("defaultColor"), QVariant(5));
}

TEST(ListView, CollapseStatesShowTheButtonAndTheChildren)
{
    ListFixture f;
    ListWidget* a = f.row({ 0 });
    ListWidget* b = f.row({ 1 });
    const struct
    {
        int state;
        bool buttonVisible;
        bool checked;
        bool childrenHidden;
    } rows[] = { { ListViewModel::Collapsed, true, false, true }, { ListViewModel::Expanded, true, true, false },
        { ListViewModel::Collapsed, true, false, true }, { ListViewModel::NotCollapsible, false, false, true } };
    // The cases run in order on one row, so each starts from the state before it. NotCollapsible
    // comes after Collapsed, and the children are still hidden.
    for (const auto& r : rows) {
        f.model.setRole(f.model.at({ 0 }), ListViewModel::CollapseStateRole, r.state);
        // The window is never shown here, so isVisible() would be false throughout; isHidden()
        // reports the row's own setting.
        EXPECT_EQ(!a->collapseButton->isHidden(), r.buttonVisible) << r.state;
        EXPECT_EQ(a->collapseButton->isChecked(), r.checked) << r.state;
        EXPECT_TRUE(a->collapseButton->isEnabled());
        EXPECT_EQ(f.row({ 0, 0 })->isHidden(), r.childrenHidden) << r.state;
        EXPECT_EQ(f.row({ 0, 2 })->isHidden(), r.childrenHidden) << r.state;
    }
    // Without children the button shows disabled.
    f.model.setRole(f.model.at({ 1 }), ListViewModel::CollapseStateRole, ListViewModel::Expanded);
    EXPECT_FALSE(b->collapseButton->isHidden());
    EXPECT_FALSE(b->collapseButton->isEnabled());
}

TEST(ListView, TheCollapseButtonAsksTheDelegate)
{
    ListFixture f;
    f.model.setRole(f.model.at({ 0 }), ListViewModel::CollapseStateRole, ListViewModel::Expanded);
    ASSERT_TRUE(f.show());
    f.model.collapses.clear();
    // A was expanded, so the click asks for collapsed = true. The test delegate stores that in the
    // model, and the resulting dataChanged hides the children.
    QTest::mouseClick(f.row({ 0 })->collapseButton, Qt::LeftButton);
    ASSERT_EQ(f.model.collapses.size(), 1u);
    EXPECT_EQ(f.model.collapses[0], std::make_pair(QStringLiteral("A"), true));
    EXPECT_FALSE(f.row({ 0, 0 })->isVisible());
    // Collapsing A hides its whole subtree, A10 and A11 included. C has no collapse state, so C0
    // stays in view.
    EXPECT_EQ(f.shownOrder(), (QStringList { "A", "B", "C", "C0" }));
}

TEST(ListView, AResetMakesParentsBeforeChildrenAndAppliesCollapseStates)
{
    ListFixture f;
    f.model.reset([](TreeModel::Node* root) {
        auto* folder = TreeModel::add(root, QStringLiteral("F"));
        // Written during the reset, so no dataChanged follows; the view has to read the state
        // while it builds the rows.
        folder->collapse = ListViewModel::Collapsed;
        TreeModel::add(folder, QStringLiteral("F0"));
        TreeModel::add(root, QStringLiteral("G"));
    });
    EXPECT_EQ(f.allNames(), (QStringList { "F", "F0", "G" }));
    // F's row is made before F0's, so the button can become enabled only once the child has been
    // added.
    EXPECT_TRUE(f.row({ 0 })->collapseButton->isEnabled());
    EXPECT_FALSE(f.row({ 0 })->collapseButton->isChecked());
    EXPECT_TRUE(f.row({ 0, 0 })->isHidden());
}

TEST(ListView, ReversedOrderShowsRowZeroAtTheBottom)
{
    ListFixture f(ListView::ReversedOrder, false);
    // Each row is appended as its own insertion, so the reversed placement is tested on a list
    // that already has rows.
    for (int r = 0; r < 3; ++r)
        f.model.insert(QModelIndex(), r, { QStringLiteral("R%1").arg(r) });
    ASSERT_TRUE(f.show());
    EXPECT_EQ(f.shownOrder(), (QStringList { "R2", "R1", "R0" }));
    // The model order is kept by the walks.
    EXPECT_EQ(f.allNames(), (QStringList { "R0", "R1", "R2" }));
}

TEST(ListView, MovesLandWhereTheModelPutsThem)
{
    ListFixture f(0, false);
    f.model.insert(QModelIndex(), 0, { "R0", "R1", "R2", "R3" });
    f.model.insert(f.model.at({ 3 }), 0, { "R30" });
    ASSERT_TRUE(f.show());
    // Down within one parent: Qt counts the destination before the removal.
    f.model.move(QModelIndex(), 0, 0, QModelIndex(), 3);
    EXPECT_EQ(f.allNames(), (QStringList { "R1", "R2", "R0", "R3", "R30" }));
    // Compares the widgets' screen order with the model order, which would differ if the row moved
    // in the tree but not in the layout.
    EXPECT_EQ(f.shownOrder(), f.allNames());
    // Up, two rows at once.
    f.model.move(QModelIndex(), 1, 2, QModelIndex(), 0);
    // Rows 1 and 2 were R2 and R0; they keep their order when moved as a block.
    EXPECT_EQ(f.allNames(), (QStringList { "R2", "R0", "R1", "R3", "R30" }));
    EXPECT_EQ(f.shownOrder(), f.allNames());
    // Into another parent: the row takes the depth of its new place.
    f.model.move(QModelIndex(), 0, 0, f.model.at({ 3 }), 1);
    EXPECT_EQ(f.allNames(), (QStringList { "R0", "R1", "R3", "R30", "R2" }));
    // With R2 gone from the top level, R3 has slid from row 3 to row 2, so {2, 1} is R2 as its
    // second child. Depth 1 gives 1 x 10 = 10.
    EXPECT_EQ(f.row({ 2, 1 })->indentZone->maximumWidth(), 10);
    EXPECT_FALSE(f.row({ 2, 1 })->indentZone->isHidden());
    EXPECT_EQ(f.view->widget(f.model.at({ 2, 1 }))->objectName(), QStringLiteral("R2"));
}

TEST(ListView, RemovalsHandTheSelectionToTheNeighbourAndAnnounceOnce)
{
    ListFixture f;
    QSignalSpy changed(f.view, &ListView::selectionChanged);
    ASSERT_TRUE(f.view->setSelection(std::vector<QModelIndex> { f.model.at({ 0, 1 }) }));
    ASSERT_EQ(changed.count(), 1);
    // The removed row's neighbour below takes over.
    f.model.remove(f.model.at({ 0 }), 1, 1);
    // Losing the selected row and selecting its neighbour must count as one change, so the total
    // goes from 1 to 2 and not to 3. A10 and A11 vanish along with A1.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(names(f.view->selection()), QStringList { "A2" });
    // None below within A: the row shown next at an outer level, B.
    f.model.remove(f.model.at({ 0 }), 1, 1);
    EXPECT_EQ(names(f.view->selection()), QStringList { "B" });
    // Removing an unselected row still announces.
    f.model.remove(f.model.at({ 0 }), 0, 0);
    // The running total: one selection, then the removals of A1, A2 and A0.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(names(f.view->selection()), QStringList { "B" });
    // Nothing below at any level: the one above.
    ASSERT_TRUE(f.view->setSelection(std::vector<QModelIndex> { f.model.at({ 2 }) }));
    f.model.remove(QModelIndex(), 2, 2);
    EXPECT_EQ(names(f.view->selection()), QStringList { "B" });
    EXPECT_EQ(f.allNames(), (QStringList { "A", "B" }));
    // The last row takes the selection with it.
    f.model.remove(QModelIndex(), 0, 1);
    EXPECT_TRUE(f.view->selection().empty());
}

TEST(ListView, RowsTheTreeDoesNotHoldAreIgnored)
{
    ListFixture f;
    f.model.stopTester(); // the model lies on purpose
    // The index is valid in form, but the top level has three rows. The view must drop it before
    // asking for data, since nodeOf() would read children[7].
    emit f.model.dataChanged(f.model.topLevelIndex(7), f.model.topLevelIndex(7));
    EXPECT_EQ(f.view->widget(f.model.topLevelIndex(7)), nullptr);
    EXPECT_EQ(f.allNames().size(), 9);
}

TEST(ListView, ClicksSelectPlainlyWithCtrlAndWithShift)
{
    ListFixture f;
    ASSERT_TRUE(f.show());
    QSignalSpy changed(f.view, &ListView::selectionChanged);
    f.click({ 1 });
    EXPECT_EQ(names(f.view->selection()), QStringList { "B" });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.row({ 1 })->selectionZone->property("selected"), QVariant(true));
    f.click({ 1 }); // the only selected row: nothing to announce
    EXPECT_EQ(changed.count(), 1);

    f.click({ 0, 0 }, Qt::ControlModifier);
    // The result is in display order, not in the order of the clicks.
    EXPECT_EQ(names(f.view->selection()), (QStringList { "A0", "B" }));
    f.click({ 1 }, Qt::ControlModifier);
    // Ctrl on a selected row takes it out, yet B still becomes the anchor for the next Shift
    // click.
    EXPECT_EQ(names(f.view->selection()), QStringList { "A0" });
    EXPECT_EQ(f.row({ 1 })->selectionZone->property("selected"), QVariant(false));
    EXPECT_EQ(changed.count(), 3);

    // Shift from the anchor (B, unselected) removes the range from the selection.
    f.click({ 0, 0 }, Qt::ShiftModifier);
    // The range from A0 to B covers A0, the one row that was still selected.
    EXPECT_TRUE(f.view->selection().empty());
    // Now from a selected anchor.
    f.click({ 0, 0 });
    f.click({ 2, 0 }, Qt::ShiftModifier);
    // The range has both ends in it: all nine rows except A, which lies above the anchor.
    EXPECT_EQ(names(f.view->selection()), (QStringList { "A0", "A1", "A10", "A11", "A2", "B", "C", "C0" }));
    // Ctrl wins over Shift.
    f.click({ 1 }, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(names(f.view->selection()), (QStringList { "A0", "A1", "A10", "A11", "A2", "C", "C0" }));
    // The signal carries the new selection as its argument: eight rows less B.
    EXPECT_EQ(qvariant_cast<std::vector<QWidget*>>(changed.last().at(0)).size(), 7u);
}

TEST(ListView, ShiftSkipsTheChildrenOfACollapsedRow)
{
    ListFixture f;
    f.model.setRole(f.model.at({ 0, 1 }), ListViewModel::CollapseStateRole, ListViewModel::Collapsed);
    ASSERT_TRUE(f.show());
    f.click({ 0, 0 });
    f.click({ 1 }, Qt::ShiftModifier);
    // A10 and A11 lie between the two clicked rows but are hidden, so the range passes over them.
    EXPECT_EQ(names(f.view->selection()), (QStringList { "A0", "A1", "A2", "B" }));
    // A hidden row cannot be clicked into the selection by the program either.
    EXPECT_TRUE(f.view->setSelection(std::vector<QModelIndex> { f.model.at({ 0, 1, 0 }), f.model.at({ 1 }) }));
    // A10 is hidden and is left out. The call still returns true because B alone differs from the
    // four rows selected before.
    EXPECT_EQ(names(f.view->selection()), QStringList { "B" });
}

TEST(ListView, SingleSelectionTurnsEveryRequestIntoAPlainClick)
{
    ListFixture f(ListView::SingleSelection);
    ASSERT_TRUE(f.show());
    f.click({ 1 });
    f.click({ 1 }, Qt::ControlModifier);
    // Ctrl on the selected row would normally clear it; here the row stays selected.
    EXPECT_EQ(names(f.view->selection()), QStringList { "B" });
    f.click({ 2 }, Qt::ShiftModifier);
    EXPECT_EQ(names(f.view->selection()), QStringList { "C" });
    QSignalSpy changed(f.view, &ListView::selectionChanged);
    f.view->setFocus();
    QTest::keyClick(f.view, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A has no effect in this mode, even with the view focused.
    EXPECT_EQ(changed.count(), 0);
}

TEST(ListView, RightPressKeepsAMultipleSelectionAndTheDelegateSeesEveryRequest)
{
    ListFixture f;
    ASSERT_TRUE(f.show());
    f.click({ 0, 0 });
    // The delegate gets 1 for a plain selecting click, 2 for a Ctrl click that adds a row and 0
    // for one that takes it out. It is not a count: A0 is still selected when B reports 0.
    EXPECT_EQ(f.model.clicks.back(), std::make_pair(QStringLiteral("A0"), 1));
    f.click({ 1 }, Qt::ControlModifier);
    EXPECT_EQ(f.model.clicks.back(), std::make_pair(QStringLiteral("B"), 2));
    f.click({ 1 }, Qt::ControlModifier);
    EXPECT_EQ(f.model.clicks.back(), std::make_pair(QStringLiteral("B"), 0));
    // Selects B again, so the right click below meets a selection of two rows.
    f.click({ 1 }, Qt::ControlModifier);
    f.model.clicks.clear();

    QSignalSpy changed(f.view, &ListView::selectionChanged);
    f.click({ 1 }, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(names(f.view->selection()), (QStringList { "A0", "B" }));
    EXPECT_EQ(changed.count(), 0);
    // Press and release both ask, and both reach the delegate even though ignored.
    EXPECT_EQ(f.model.clicks.size(), 2u);

    // On an unselected row the press selects it alone; the release changes nothing more.
    f.click({ 2 }, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(names(f.view->selection()), QStringList { "C" });
    // The press announces the change. The release finds C already the sole selected row and must
    // stay silent.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.model.clicks.back(), std::make_pair(QStringLiteral("C"), 1));
}

TEST(ListView, CtrlASelectsEveryShownRowOnce)
{
    ListFixture f;
    f.model.setRole(f.model.at({ 2 }), ListViewModel::CollapseStateRole, ListViewModel::Collapsed);
    ASSERT_TRUE(f.show());
    QSignalSpy changed(f.view, &ListView::selectionChanged);
    // Focus is put on a widget inside a row, so the shortcut has to work from there and not just
    // from the view itself.
    f.w({ 1 })->setFocusPolicy(Qt::StrongFocus);
    f.w({ 1 })->setFocus();
    QTest::keyClick(f.w({ 1 }), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(names(f.view->selection()), (QStringList { "A", "A0", "A1", "A10", "A11", "A2", "B", "C" }));
    // One signal for the eight rows together. C0 is missing because C is collapsed.
    EXPECT_EQ(changed.count(), 1);
    QTest::keyClick(f.w({ 1 }), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ListView, CallerSelectionIsSilentWhenUnchanged)
{
    ListFixture f;
    QSignalSpy changed(f.view, &ListView::selectionChanged);
    EXPECT_TRUE(f.view->setSelection(std::vector<QWidget*> { f.w({ 2 }), f.w({ 1 }) }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(names(f.view->selection()), (QStringList { "B", "C" }));
    // The same two rows in another order make the same selection, hence false and no signal.
    EXPECT_FALSE(f.view->setSelection(std::vector<QWidget*> { f.w({ 1 }), f.w({ 2 }) }));
    EXPECT_EQ(changed.count(), 1);
    // A row given twice ends unselected.
    EXPECT_TRUE(f.view->setSelection(std::vector<QWidget*> { f.w({ 0 }), f.w({ 1 }), f.w({ 0 }) }));
    EXPECT_EQ(names(f.view->selection()), QStringList { "B" });
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(f.row({ 2 })->selectionZone->property("selected"), QVariant(false));
}

TEST(ListView, ALeftDragOverARowRequestsADrag)
{
    ListFixture f;
    ASSERT_TRUE(f.show());
    QSignalSpy drags(f.row({ 1 }), &ListWidget::requestItemDrag);
    QWidget* widget = f.w({ 1 });
    const int distance = QApplication::startDragDistance();
    sendMouse(widget, QEvent::MouseButtonPress, QPoint(10, 5), Qt::LeftButton, Qt::LeftButton);
    // One pixel short of the start distance, so nothing is requested yet; the next move reaches
    // the distance exactly.
    sendMouse(widget, QEvent::MouseMove, QPoint(10 + distance - 1, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags.count(), 0);
    sendMouse(widget, QEvent::MouseMove, QPoint(10 + distance, 5), Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, QPoint(12 + distance, 5), Qt::NoButton, Qt::LeftButton);
    // Each further move with the button held sends another request, so a receiver must expect
    // several for one gesture.
    EXPECT_EQ(drags.count(), 2);
    sendMouse(widget, QEvent::MouseButtonRelease, QPoint(12 + distance, 5), Qt::LeftButton, Qt::NoButton);
}

// Brute force: the display-order walk of the whole tree, sliced between the two rows.
std::vector<ListWidget*> bruteRange(const ItemTree& items, const ListWidget* anchor, const ListWidget* row)
{
    // `row`, and `anchor` unless null, must be in the tree: a search that fails would yield end(),
    // and the slice adds one to its far end.
    std::vector<ListWidget*> order;
    items.collectSubtree(items.tree.root(), order);
    // A null anchor stands for the first row, so the range then runs from the top down to `row`.
    const auto a = anchor ? std::find(order.begin(), order.end(), anchor) : order.begin();
    const auto b = std::find(order.begin(), order.end(), row);
    // Both ends belong to the range. When the anchor comes later the two swap roles, and the
    // result is still listed from top to bottom.
    return a <= b ? std::vector<ListWidget*>(a, b + 1) : std::vector<ListWidget*>(b, a + 1);
}

TEST(ListViewSelection, RangesMatchTheDisplayOrderOverRandomTrees)
{
    // A fixed seed gives the same trees and pairs on each run, so a reported trial and pair can be
    // repeated.
    std::mt19937 random(93);
    for (int trial = 0; trial < 40; ++trial) {
        const bool reversed = trial % 2 == 1;
        ListFixture f(reversed ? ListView::ReversedOrder : 0, false);
        f.model.reset([&random](TreeModel::Node* root) {
            std::vector<TreeModel::Node*> nodes { root };
            // Between 3 and 27 rows.
            const int count = 3 + static_cast<int>(random() % 25);
            for (int i = 0; i < count; ++i) {
                // Picks the root or any row made earlier, so the result is always a tree, with
                // deep chains and wide folders both possible.
                TreeModel::Node* parent = nodes[random() % nodes.size()];
                nodes.push_back(TreeModel::add(parent, QStringLiteral("N%1").arg(i)));
            }
        });
        std::vector<ListWidget*> rows;
        f.view->forEachWidget([&rows](QWidget* w) { rows.push_back(rowOf(w)); });
        // The selection owns the view's select-all action.
        auto* selection = qobject_cast<Selection*>(f.view->actions().front()->parent());
        ASSERT_NE(selection, nullptr);
        EXPECT_STREQ(selection->metaObject()->className(), "Qvx::Selection");
        for (int k = 0; k < 30; ++k) {
            // The first pair of each trial tests the missing anchor. Later pairs may pick the same
            // row twice, which must give a range of one.
            ListWidget* a = k == 0 ? nullptr : rows[random() % rows.size()];
            ListWidget* b = rows[random() % rows.size()];
            EXPECT_EQ(selection->rangeBetween(a, b), bruteRange(selection->tree(), a, b))
                << "trial " << trial << " pair " << k;
        }
    }
}

TEST(ListView, TheEnabledButtonFlipsAtOnceAndAZonePressAloneDoesNothing)
{
    ListFixture f;
    ASSERT_TRUE(f.show());
    // The point (1, 1) is in the zone's corner, outside the button.
    sendMouse(f.row({ 1 })->enabledZone, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    sendMouse(f.row({ 1 })->enabledZone, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(f.model.toggles.isEmpty());
    EXPECT_TRUE(f.row({ 1 })->enabledButton->isChecked());

    QTest::mouseClick(f.row({ 0 })->enabledButton, Qt::LeftButton);
    // One row alone gives a begin and an end with no apply between them.
    EXPECT_EQ(f.model.toggles, (QStringList { "begin A", "end" }));
    // The test delegate records toggles without writing the role, so this flip comes from the view
    // itself and not from a dataChanged.
    EXPECT_FALSE(f.row({ 0 })->enabledButton->isChecked());
    EXPECT_EQ(f.row({ 0, 0 })->enabledButton->property("parentDisabled"), QVariant(true));
    EXPECT_TRUE(f.view->selection().empty()); // no selection from the enabled column
}

// The gesture follows the real pointer (QCursor::pos and hover moves), which only the display moves.
TEST(ListView, DraggingDownTheEnabledColumnGivesEveryRowTheFirstRowsState)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    ListFixture f;
    // A, A1 and A10 start disabled for the second gesture; B and C stay enabled for the first.
    f.model.setRole(f.model.at({ 0 }), ListViewModel::EnabledRole, false);
    f.model.setRole(f.model.at({ 0, 1 }), ListViewModel::EnabledRole, false);
    f.model.setRole(f.model.at({ 0, 1, 0 }), ListViewModel::EnabledRole, false);
    ASSERT_TRUE(f.show());
    auto xdotool = [](const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); };
    auto moveTo = [&](QWidget* widget) {
        const QPoint p = widget->mapToGlobal(widget->rect().center());
        xdotool({ QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) });
        // execute() returns when the tool has exited, but the pointer events still have to be
        // delivered, so the event loop runs for a moment.
        QTest::qWait(40);
    };
    // Disable B, then drag over C: C follows.
    moveTo(f.row({ 1 })->enabledButton);
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    // Waiting for the flip makes sure the press has been handled before the pointer leaves B;
    // moved too early, the drag might not start from it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.row({ 1 })->enabledButton->isChecked(); }, 1000));
    moveTo(f.row({ 2 })->enabledButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.row({ 2 })->enabledButton->isChecked(); }, 1000));
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !f.model.toggles.isEmpty() && f.model.toggles.last() == QStringLiteral("end"); }, 1000));
    EXPECT_EQ(f.model.toggles, (QStringList { "begin B", "apply C", "end" }));

    // Enabling a row inside disabled folders enables the folders too.
    f.model.toggles.clear();
    moveTo(f.row({ 0, 1, 0 })->enabledButton);
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model.toggles.size() == 4; }, 1000));
    // The pressed row comes first, then its folders from the nearest outwards, and one end closes
    // the whole gesture.
    EXPECT_EQ(f.model.toggles, (QStringList { "begin A10", "apply A1", "apply A", "end" }));
    EXPECT_TRUE(f.row({ 0 })->enabledButton->isChecked());
    EXPECT_TRUE(f.row({ 0, 1 })->enabledButton->isChecked());
}

TEST(ListView, FitToContentsFollowsTheRows)
{
    ListFixture f(ListView::FitToContents, false);
    f.model.insert(QModelIndex(), 0, { "R0", "R1" });
    ASSERT_TRUE(f.show());
    auto* content = f.view->widget()->findChild<QFrame*>(QStringLiteral("listView_contentWidget"));
    EXPECT_EQ(content->property("type"), QVariant(1));
    // The view takes its new height through posted events, so the test polls instead of comparing
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->height() == content->height(); }, 5000));
    const int before = f.view->height();
    f.model.insert(QModelIndex(), 2, { "R2" });
    // One more row must add exactly its own height, which leaves nothing to scroll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->height() == before + f.row({ 2 })->height(); }, 5000));
    EXPECT_FALSE(f.view->verticalScrollBar()->isVisible());
}

TEST(ListView, AWheelScrollsTheView)
{
    ListFixture f(0, false);
    ASSERT_TRUE(f.showManyRows());
    QScrollBar* bar = f.view->verticalScrollBar();
    // Without rows beyond the visible part, the wheel would have nothing to move.
    ASSERT_GT(bar->maximum(), 0);
    QWidget* target = f.w({ 2 });
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // A real wheel turn of the display's pointer.
        const QPoint p = target->mapToGlobal(QPoint(10, 10));
        // On X, button 5 is one step of the wheel downwards.
        QProcess::execute(QStringLiteral("xdotool"),
            { QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
                QStringLiteral("5") });
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 1000));
    } else {
        const QPoint pos(10, 10);
        // An angle of -120 is one notch towards the user, which raises the bar's value. The event
        // goes to a row's widget, so it also has to travel up to the view, and sendEvent() does
        // this before returning.
        QWheelEvent wheel(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        EXPECT_GT(bar->value(), 0);
    }
}

TEST(ListView, DropsReachTheDelegateAndRestingNearTheEdgeScrolls)
{
    ListFixture f(0, false);
    ASSERT_TRUE(f.showManyRows());
    QMimeData mime;
    mime.setText(QStringLiteral("x"));
    DragAndDropWidget* zone = f.row({ 3 })->selectionZone;
    // Hands the drag events straight to one row's zone, with no real drag running. Events on the
    // stack are enough because sendEvent() finishes with them before it returns.
    auto send = [&](QEvent::Type type, QPoint pos) {
        if (type == QEvent::Drop) {
            QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(zone, &drop);
        } else if (type == QEvent::DragEnter) {
            QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(zone, &enter);
        } else {
            QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(zone, &move);
        }
    };
    // The cursor rests in the bottom edge zone while the drag moves over a row.
    QCursor::setPos(f.view->mapToGlobal(QPoint(150, f.view->height() - 5)));
    // The event position is inside row 3, away from the edge. The scrolling must therefore come
    // from where the cursor rests in the view.
    send(QEvent::DragEnter, QPoint(50, 12));
    send(QEvent::DragMove, QPoint(50, 12));
    QScrollBar* bar = f.view->verticalScrollBar();
    // The cursor does not move again, so reaching 20 takes scrolling that continues by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() >= 20; }, 1500));
    send(QEvent::Drop, QPoint(50, 12));
    // Read after the drop; the same value 120 ms later shows that the scrolling ended with it.
    const int stopped = bar->value();
    QTest::qWait(120);
    EXPECT_EQ(bar->value(), stopped);
    ASSERT_EQ(f.drops.dropped.size(), 1u);
    // The delegate is given the row's wrapped widget, not the zone that received the event.
    EXPECT_EQ(f.drops.dropped[0].first, f.w({ 3 }));
    // y = 12 is the middle of a 24-pixel label, which counts as on the row, not above or below it.
    EXPECT_EQ(f.drops.dropped[0].second, DragAndDropDelegate::OnItem);
}

QString shippedStyleSheet()
{
    QFile file(QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/resources/style.qss"));
    // An unreadable file gives an empty string, which the caller's assertion catches.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The shipped style sheet draws the colour tags, the selection and the highlight from the rows' properties.
TEST(ListViewLooks, TheShippedSheetColoursTheRows)
{
    // Search paths belong to the whole process, so the former ones are kept and put back at the
    // end. The sheet's `style:` addresses must resolve to the resource root while it is in use.
    const QStringList searchPaths = QDir::searchPaths(QStringLiteral("style"));
    QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
    const QString sheet = shippedStyleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    ListFixture f(0, false);
    QStringList rows;
    for (int i = 0; i < 14; ++i)
        rows << QStringLiteral("R%1").arg(i);
    f.model.insert(QModelIndex(), 0, rows);
    for (int i = 0; i < 14; ++i) {
        // Rows go in pairs: 0 and 1 get colour 1, up to 12 and 13 with colour 7, the odd row of
        // each pair dimmed. This matches colours[i / 2][i % 2] below.
        f.model.setRole(f.model.at({ i }), ListViewModel::DefaultColorRole, 1 + i / 2);
        f.model.setRole(f.model.at({ i }), ListViewModel::DimmedColorRole, i % 2 == 1);
    }
    // Row 13 is highlighted, row 12 selected, and row 11 neither, which makes it the comparison
    // for the border colours.
    f.model.setRole(f.model.at({ 13 }), ListViewModel::HighlightedRole, true);
    f.view->setSelection(std::vector<QModelIndex> { f.model.at({ 12 }) });
    f.window.setStyleSheet(sheet);
    ASSERT_TRUE(f.show(QRect(100, 100, 300, 600)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The length is 10 until set, so the 20 has come from the style sheet.
    EXPECT_EQ(f.view->indentLength(), 20);

    // The picture has the view's top left corner as its origin, so zone positions are mapped to
    // the view before a pixel is read.
    const QImage image = f.view->grab().toImage();
    const char* colours[7][2] = { { "#914134", "#573833" }, { "#9e5e33", "#574133" }, { "#907433", "#524933" },
        { "#607045", "#424839" }, { "#337367", "#334a46" }, { "#336099", "#33445a" }, { "#74577b", "#4c414f" } };
    for (int i = 0; i < 14; ++i) {
        QFrame* zone = f.row({ i })->enabledZone;
        // Keeps the two corner points below inside the zone and apart from each other.
        ASSERT_GE(zone->width(), 4);
        const QColor expected(QString::fromLatin1(colours[i / 2][i % 2]));
        // The corners lie in the button's transparent margin: the zone's own colour shows.
        for (const QPoint corner : { QPoint(1, 1), QPoint(zone->width() - 2, zone->height() - 2) }) {
            const QPoint at = zone->mapTo(f.view, corner);
            EXPECT_EQ(image.pixelColor(at), expected) << "row " << i << " at " << corner.x() << "," << corner.y();
        }
    }
    auto borderOf = [&](int row) {
        DragAndDropWidget* zone = f.row({ row })->selectionZone;
        // The last pixel column of the zone at half height, where its right border is drawn.
        return image.pixelColor(zone->mapTo(f.view, QPoint(zone->width() - 1, zone->height() / 2)));
    };
    EXPECT_EQ(borderOf(12), QColor(0x66, 0x66, 0x66));
    EXPECT_EQ(borderOf(13), QColor(0x1A, 0x8D, 0xFF));
    EXPECT_NE(borderOf(11), QColor(0x66, 0x66, 0x66));

    // The enabled buttons show their image: the visible eye differs from the hidden one.
    QToolButton* button = f.row({ 0 })->enabledButton;
    const QImage visible = button->grab().toImage();
    f.model.setRole(f.model.at({ 0 }), ListViewModel::EnabledRole, false);
    // setRole() reaches the button before it returns, so this second picture already shows the
    // disabled state.
    const QImage hidden = button->grab().toImage();
    // 16 pixels inside a 4-pixel margin; the collapse button, 16 inside 2.
    EXPECT_EQ(button->size(), QSize(24, 24));
    EXPECT_EQ(f.row({ 0 })->collapseButton->maximumSize(), QSize(20, 20));
    EXPECT_NE(visible, hidden);
    QDir::setSearchPaths(QStringLiteral("style"), searchPaths);
}

} // namespace
} // namespace Qvx::test
