// The shelf's resources view on a shown window over fake shelf resources: the query bar and its items, the
// text queries its filter editor builds from folders and usages, saving and removing them, what the reset and
// the search field do to the edited signal, the icon sizes and the size button, and the selection of given
// resources; and the query items' texts, kinds and tool tips.

#include "resourcesview/src/ResourcesView.h"

#include "ResourcesViewTestSupport.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "resourcesview/src/QueryItems.h"
#include "resourcesview/src/ResourceListModel.h"
#include "resourcesview/src/ResourceListView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using namespace ResourcesViewTest;
using A = AbstractResource;

ResourcesDB::QueryGroups parse(const QString& text)
{
    return ResourcesDB::Query(text).groups;
}

TEST(QueryItems, DescriptionsSpellEachGroupAndTermOut)
{
    // The cases walk through the query syntax. A space joins groups with "and", a comma joins
    // alternatives with "or", and a leading minus negates. The mark at the end of a term picks the
    // comparison: = equals, ^ starts with, $ ends with, ! contains, # regular expression, none
    // approximate. The last case shows that quotes keep the text together and that it is escaped
    // for HTML.
    const QList<std::pair<QString, QString>> cases {
        { "u:texture= -rust",
            "usage equals <font color='#1a8dff'>texture</font><br>and any property <font color='#1a8dff'>don't</font> "
            "matches approximately <font color='#1a8dff'>rust</font>" },
        { "p:/shelf/a/^,/shelf/b/^",
            "path starts with <font color='#1a8dff'>/shelf/a/</font><br>    or starts with <font "
            "color='#1a8dff'>/shelf/b/</font>" },
        { "n:wood$ c:metal! t:x# s:shelf=",
            "name ends with <font color='#1a8dff'>wood</font><br>and category contains <font "
            "color='#1a8dff'>metal</font><br>and tag matches regular expression <font color='#1a8dff'>x</font><br>and "
            "location equals <font color='#1a8dff'>shelf</font>" },
        { "\"a<b&c\"", "any property matches approximately <font color='#1a8dff'>a&lt;b&amp;c</font>" },
    };
    for (const auto& [query, described] : cases)
        EXPECT_EQ(describeQuery(parse(query)), described) << query.toStdString();
}

TEST(QueryItems, EachTermShowsItsKindTextAndToolTip)
{
    // A label makes a named query whatever its text is. Without one, a query of usages alone or of
    // paths alone gets its own type, and a mix or another field is free text. Paths are shortened
    // to their last folder, so alphas/grunge/ reads "grunge".
    const struct
    {
        const char* query;
        const char* label;
        const char* type;
        const char* text;
    } rows[] = {
        { "u:texture", "Textures", "named_query", "Textures" },
        { "u:texture,environment", "", "usages_query", "texture,environment" },
        { "p:alphas/grunge/,brushes/", "", "paths_query", "grunge,brushes" },
        { "u:texture p:brushes/", "", "free_query", "u:texture p:brushes/" },
        { "n:wood", "", "free_query", "n:wood" },
    };
    // One widget serves all the rows, so a type, text or tool tip left over from the previous term
    // would show up as a failure.
    QueryItemWidget item;
    for (const auto& row : rows) {
        ResourcesFilter::Term term { QString::fromLatin1(row.query), QString::fromLatin1(row.label) };
        item.setItem(term);
        EXPECT_EQ(item.property("type").toString(), QString::fromLatin1(row.type)) << row.query;
        EXPECT_EQ(item.displayText(), QString::fromLatin1(row.text)) << row.query;
        const QString described = describeQuery(parse(term.query));
        // white-space:pre keeps the four spaces with which describeQuery() indents an "or" line.
        // The label and a blank line come first when the term has one.
        EXPECT_EQ(item.toolTip(),
            term.label.isEmpty() ? QStringLiteral("<html><p style='white-space:pre'>%1</p></html>").arg(described)
                                 : QStringLiteral("<html><p style='white-space:pre'>%1:<br><br>%2</p></html>")
                                       .arg(term.label, described))
            << row.query;
    }
    // The text is 42 characters long, too wide for the label, so it must end in an ellipsis and
    // measure at most 40 pixels.
    item.setItem({ QStringLiteral("n:") + QString(40, QLatin1Char('w')), QString() });
    EXPECT_TRUE(item.label()->text().endsWith(QChar(0x2026)));
    EXPECT_LE(item.label()->fontMetrics().horizontalAdvance(item.label()->text()), 40);
    item.setItem({ QString(), QString() });
    EXPECT_TRUE(item.isHidden());
}

TEST(QueryItems, TheRowKeepsItsBoxesAndHidesTheSurplus)
{
    QueryItemsWidget row;
    QSignalSpy deleted(&row, &QueryItemsWidget::deleteRequested);
    // The second argument of setItems() is the number of terms at the end that get no box. Four
    // terms with 1 left out need three boxes, and the later, shorter filters have to make do with
    // these.
    ResourcesFilter four(QStringLiteral("f"),
        { QStringLiteral("u:a"), QStringLiteral("u:b"), QStringLiteral("u:c"), QStringLiteral("u:d") });
    row.setItems(four, 1);
    ASSERT_EQ(row.items().size(), 3);
    ResourcesFilter filter(QStringLiteral("f"), { QStringLiteral("u:a"), QStringLiteral("u:b") });
    filter.appendTerm(QString());
    filter.appendTerm(QStringLiteral("search"));
    row.setItems(filter, 1);
    ASSERT_EQ(row.items().size(), 3) << "no box is deleted";
    // isHidden() reads the box's own flag and so works although the row is never shown.
    // isVisible() would be false for each box here.
    EXPECT_FALSE(row.items()[0]->isHidden());
    EXPECT_FALSE(row.items()[1]->isHidden());
    EXPECT_TRUE(row.items()[2]->isHidden()) << "the empty text query";
    // The mark stays on the box of the last term that is given a box, even while that box is
    // hidden because its query is empty.
    EXPECT_TRUE(row.items()[2]->property("last").toBool());
    EXPECT_FALSE(row.items()[1]->property("last").toBool());
    // Two terms with one left out need a single box, so the second and third are both surplus.
    row.setItems(ResourcesFilter(QStringLiteral("f"), { QStringLiteral("u:a"), QStringLiteral("s") }), 1);
    EXPECT_TRUE(row.items()[1]->isHidden());
    EXPECT_TRUE(row.items()[2]->isHidden());
    // The box's button reports the position of its term, 0 for the first, and the row itself
    // removes nothing.
    QTest::mouseClick(row.items()[0]->findChild<QToolButton*>(), Qt::LeftButton);
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toInt(), 0);
}

// Four resources that all match the textures filter, and a view on them. Their folders are chosen
// for the tests: grunge has a child folder, for expanding, and "my alphas" has a space, for
// escaping.
struct ResourcesViewTest : ::testing::Test
{
    ResourcesViewTest()
    {
        registry.add({ "Round", "shelf", A::TEXTURE, {}, "", "brushes" });
        registry.add({ "Grime", "shelf", A::TEXTURE, {}, "", "alphas/grunge" });
        registry.add({ "Dust", "shelf", A::TEXTURE | A::ENVIRONMENT, {}, "", "alphas/grunge/fine" });
        registry.add({ "Sky", "shelf", A::ENVIRONMENT, {}, "", "my alphas" });
        view = std::make_unique<ResourcesView>(textures);
        // The fixed size matters to the tests that use coordinates, such as the empty spot at
        // (590, 390) in the delegate test.
        view->setGeometry(100, 100, 600, 400);
    }
    // Shows and activates the window and waits until it is on screen. Tests assert the result,
    // since clicks, keys and grabs need an exposed window.
    bool show()
    {
        view->show();
        view->activateWindow();
        return QTest::qWaitForWindowExposed(view.get());
    }
    // The object names are an agreement with the view: findChild() returns null for a name that no
    // child has, so renaming a widget there means renaming it here.
    template <typename T> T* child(const char* name) const { return view->findChild<T*>(QString::fromLatin1(name)); }
    QueryItemsWidget* items() const { return view->findChild<QueryItemsWidget*>(); }
    // The boxes shown, as "type:text".
    QStringList shownItems() const
    {
        QStringList out;
        for (const QPointer<QueryItemWidget>& item : items()->items()) {
            if (!item->isHidden())
                out << item->property("type").toString() + QLatin1Char(':') + item->displayText();
        }
        return out;
    }
    // Searches the tree depth first, each row before its children, for the path stored in the role
    // Qt::UserRole + 1. The result is invalid if no folder has that path. An index does not
    // survive a rebuilt tree, so it is looked up anew after such a step.
    QModelIndex folder(const QString& path, const QModelIndex& parent = QModelIndex()) const
    {
        QAbstractItemModel* folders = child<QTreeView>("tree_view")->model();
        for (int row = 0; row < folders->rowCount(parent); ++row) {
            const QModelIndex index = folders->index(row, 0, parent);
            if (index.data(Qt::UserRole + 1).toString() == path)
                return index;
            const QModelIndex found = folder(path, index);
            if (found.isValid())
                return found;
        }
        return QModelIndex();
    }
    // The usages form a flat list and are found by the text they display.
    QModelIndex usage(const QString& keyword) const
    {
        QAbstractItemModel* usages = child<QListView>("list_view")->model();
        for (int row = 0; row < usages->rowCount(); ++row) {
            if (usages->index(row, 0).data().toString() == keyword)
                return usages->index(row, 0);
        }
        return QModelIndex();
    }
    // Replaces the selection. Folders are then added one at a time in the order given, and the
    // text query lists them in that order. An empty list just clears.
    void selectFolders(const QStringList& paths)
    {
        QItemSelectionModel* selection = child<QTreeView>("tree_view")->selectionModel();
        selection->clearSelection();
        for (const QString& path : paths)
            selection->select(folder(path), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Negative positions count from the end: -1 is the search field's term and -2 the text query
    // of the filter editor. The fixed terms come before both.
    QString textQuery() const { return view->currentFilter().termAt(-2).query; }

    // Members are destroyed in reverse order, so the view goes before the registry whose resources
    // it lists. Keep the view last.
    ShelfRegistry registry;
    ResourcesFilter textures { QStringLiteral("Shelf textures"), QString(), A::Usages(A::TEXTURE | A::ENVIRONMENT) };
    std::unique_ptr<ResourcesView> view;
};

TEST_F(ResourcesViewTest, ANamedFilterIsOneItemAndTheSearchAndResetDriveEdited)
{
    ASSERT_TRUE(show());
    EXPECT_EQ(view->objectName(), QStringLiteral("ResourcesView"));
    EXPECT_EQ(shownItems(), QStringList { "named_query:Shelf textures" });
    // The named term, the text query and the search. The last two exist even while they are empty.
    EXPECT_EQ(view->currentFilter().termCount(), 3);
    EXPECT_EQ(view->referenceFilter(), textures);
    EXPECT_FALSE(child<QToolButton>("reset")->isEnabled());
    EXPECT_EQ(view->model()->rowCount(), 4);

    QSignalSpy edited(view.get(), &ResourcesView::edited);
    QTest::keyClicks(child<QLineEdit>("search_field"), QStringLiteral("sky"));
    // keyClicks() types letter by letter and may cause several signals, so the test looks at the
    // last one and not at their number.
    ASSERT_FALSE(edited.isEmpty());
    EXPECT_TRUE(edited.last().at(0).toBool());
    EXPECT_TRUE(child<QToolButton>("reset")->isEnabled());
    EXPECT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(shownItems(), QStringList { "named_query:Shelf textures" }) << "the search is no item";

    QTest::mouseClick(child<QToolButton>("reset"), Qt::LeftButton);
    EXPECT_FALSE(edited.last().at(0).toBool());
    EXPECT_TRUE(child<QLineEdit>("search_field")->text().isEmpty());
    EXPECT_EQ(view->model()->rowCount(), 4);
}

TEST_F(ResourcesViewTest, SelectionsBecomeTextQueriesThatCanBeSavedAndRemoved)
{
    ASSERT_TRUE(show());
    auto* save = child<QToolButton>("add_query_item");
    // The button's tool tip gives the reason why saving is refused. This is the text for an empty
    // text query, and another one for a duplicate follows further down.
    const QString emptyTip = QStringLiteral(
        "Can't save current filter: the filter is empty. Please select usages, paths or type a text query.");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), emptyTip);

    // Each folder becomes an alternative that starts with its path and a slash. The space in "my
    // alphas" is escaped, as it would otherwise begin a new group. The empty case comes last
    // because it needs an earlier selection to clear.
    const QList<std::pair<QStringList, QString>> folderCases {
        { { "/shelf/brushes", "/shelf/alphas/grunge" }, "p:/shelf/brushes/^,/shelf/alphas/grunge/^" },
        { { "/shelf/my alphas" }, "p:/shelf/my\\ alphas/^" },
        { {}, "" },
    };
    for (const auto& [paths, query] : folderCases) {
        selectFolders(paths);
        EXPECT_EQ(textQuery(), query);
    }
    EXPECT_EQ(shownItems(), QStringList { "named_query:Shelf textures" }) << "deselecting hides the item";

    // Usages, typed the same way by the second page.
    child<QToolButton>("usages_button")->click();
    // The page was just changed, so the selection is made in the list of usages and no longer in
    // the folder tree.
    QItemSelectionModel* usages = child<QListView>("list_view")->selectionModel();
    usages->select(usage(QStringLiteral("texture")), QItemSelectionModel::Select);
    usages->select(usage(QStringLiteral("environment")), QItemSelectionModel::Select);
    EXPECT_EQ(textQuery(), QStringLiteral("u:texture=,environment="));
    EXPECT_EQ(shownItems(), (QStringList { "named_query:Shelf textures", "usages_query:texture,environment" }));
    // The live text query is marked as the last item, which tells it from the saved ones before
    // it.
    EXPECT_TRUE(items()->items()[1]->property("last").toBool());
    EXPECT_TRUE(save->isEnabled());

    // Typing a query the fixed terms hold already.
    child<QToolButton>("query_button")->click();
    EXPECT_TRUE(textQuery().isEmpty()) << "changing the page without Shift discards it";
    // The filter got its usages as flags, and the text names the same two in the other order and
    // without the equals sign. It still counts as a duplicate, so the comparison goes by meaning
    // and not by spelling.
    child<QLineEdit>("query_view")->setText(QStringLiteral("u:environment,texture"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), QStringLiteral("Can't save current filter: this filter already exists"));
    child<QLineEdit>("query_view")->setText(QStringLiteral("n:dust"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), QStringLiteral("Save current filter"));
    // Puts a letter into the search field so that the next change of the text query has something
    // to drop.
    QTest::keyClicks(child<QLineEdit>("search_field"), QStringLiteral("x"));
    child<QLineEdit>("query_view")->setText(QStringLiteral("n:dus"));
    EXPECT_TRUE(child<QLineEdit>("search_field")->text().isEmpty()) << "a new text query drops the search";
    EXPECT_TRUE(view->currentFilter().termAt(-1).query.isEmpty());

    // Saving turns the text query into a fixed term and leaves an empty one in its place. The list
    // then holds the named term, n:dus, an empty text query and an empty search, and "Dust" alone
    // matches.
    save->click();
    EXPECT_EQ(shownItems(), (QStringList { "named_query:Shelf textures", "free_query:n:dus" }));
    EXPECT_TRUE(textQuery().isEmpty());
    EXPECT_TRUE(child<QLineEdit>("query_view")->text().isEmpty());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(view->model()->rowCount(), 1);

    // A folder selection on top, then the saved item removed: the selection comes back in the new tree.
    child<QToolButton>("paths_button")->click();
    selectFolders({ "/shelf/alphas/grunge" });
    EXPECT_EQ(textQuery(), QStringLiteral("p:/shelf/alphas/grunge/^"));
    // Position 1 is the saved n:dus. Once it is gone, the live folder query moves up from 2 to 1,
    // which is why the same number is used again below.
    emit items()->deleteRequested(1);
    EXPECT_EQ(shownItems(), (QStringList { "named_query:Shelf textures", "paths_query:grunge" }));
    EXPECT_EQ(textQuery(), QStringLiteral("p:/shelf/alphas/grunge/^"));
    // The selection is read from the tree again, since indexes taken before the removal belong to
    // the old content.
    const QModelIndexList selected = child<QTreeView>("tree_view")->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].data(Qt::UserRole + 1).toString(), QStringLiteral("/shelf/alphas/grunge"));
    emit items()->deleteRequested(1);
    EXPECT_TRUE(textQuery().isEmpty()) << "the last item is the text query";
    EXPECT_TRUE(child<QTreeView>("tree_view")->selectionModel()->selectedRows().isEmpty());
}

TEST_F(ResourcesViewTest, ShiftKeepsTheTextQueryWhenThePageChanges)
{
    ASSERT_TRUE(show());
    child<QToolButton>("item_editor_button")->click();
    EXPECT_TRUE(child<QWidget>("item_editor")->isVisible());
    selectFolders({ "/shelf/brushes" });
    // click() carries no modifiers, so the view has to ask the application for them. The key press
    // sets that state, and the next line makes sure that it took effect before anything depends on
    // it.
    QTest::keyPress(view.get(), Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::keyboardModifiers(), Qt::ShiftModifier);
    child<QToolButton>("usages_button")->click();
    // Releasing the key clears the application's modifiers, which would otherwise stay set for
    // whatever runs next.
    QTest::keyRelease(view.get(), Qt::Key_Shift);
    EXPECT_EQ(shownItems(), (QStringList { "named_query:Shelf textures", "paths_query:brushes" }));
    EXPECT_EQ(child<QLabel>("editor_name")->text(), QStringLiteral("Select usages"));
    EXPECT_EQ(child<QLabel>("editor_name")->property("index").toInt(), 1);
}

TEST_F(ResourcesViewTest, IconSizesAndTheSizeButton)
{
    ASSERT_TRUE(show());
    auto* grid = child<ResourceListView>("resources");
    // Mode 1 comes last on purpose: the calls with 3 and -1 below must leave its 64 × 64 in place.
    // A cell is 4 pixels wider than its icon, and its extra height grows with the size: 10, 14 and
    // 20.
    const struct
    {
        int mode;
        QSize icon;
        QSize cell;
    } rows[] = {
        { 0, { 32, 32 }, { 36, 42 } },
        { 2, { 128, 128 }, { 132, 148 } },
        { 1, { 64, 64 }, { 68, 78 } },
    };
    for (const auto& row : rows) {
        view->setIconSize(row.mode);
        EXPECT_EQ(grid->iconSize(), row.icon);
        EXPECT_EQ(grid->gridSize(), row.cell);
        // The model's size hint has to agree with the grid, or items and cells would be laid out
        // by different sizes.
        EXPECT_EQ(view->model()->sizeHint().cell, row.cell);
        EXPECT_EQ(grid->property("sizeMode").toInt(), row.mode);
    }
    view->setIconSize(3);
    view->setIconSize(-1);
    EXPECT_EQ(grid->iconSize(), QSize(64, 64)) << "outside the table: ignored";

    auto* button = grid->findChild<ToolButtonMenu*>();
    ASSERT_TRUE(button);
    // The button sits left of the scroll bar if that is visible. It is 26 wide with a gap of 2,
    // hence 28: in a grid 600 wide without a bar it starts at 572 and ends 2 pixels before the
    // edge.
    const int bar = grid->verticalScrollBar()->isVisible() ? grid->verticalScrollBar()->width() : 0;
    EXPECT_EQ(button->geometry(), QRect(grid->width() - bar - 28, 2, 26, 26));
}

TEST_F(ResourcesViewTest, SelectingResourcesOnlyFindsListedOnes)
{
    ASSERT_TRUE(show());
    // A material is outside the filter's textures and environments, so it is in the registry but
    // not in the list.
    FakeResource* outside = registry.add({ "Stone", "shelf", A::MATERIAL, {}, "", "" });
    EXPECT_FALSE(view->selectResources({ outside }));
    auto* grid = child<ResourceListView>("resources");
    EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
    AbstractResource* first = view->model()->resourceAt(view->model()->index(0));
    AbstractResource* last = view->model()->resourceAt(view->model()->index(3));
    // One listed resource is enough for true. The unlisted one is passed over, so two of the three
    // end up selected.
    EXPECT_TRUE(view->selectResources({ outside, first, last }));
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 2);
    view->clearSelection();
    EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
}

// Records what the view hands it; counts its own deletion.
struct RecordingDelegate : ResourcesViewDelegate
{
    // The log is borrowed and must outlive the delegate, whose destructor still writes to it.
    explicit RecordingDelegate(QStringList* log)
        : log(log)
    {
    }
    ~RecordingDelegate() override { *log << QStringLiteral("deleted"); }
    // Accepting is needed for the rest of the drag: Qt passes the drop on to the widget that
    // accepted the enter event.
    void dragEnter(ResourcesView*, QDragEnterEvent* event) override
    {
        *log << QStringLiteral("dragEnter");
        event->acceptProposedAction();
    }
    void drop(ResourcesView*, QDropEvent*) override { *log << QStringLiteral("drop"); }
    void contextMenu(ResourcesView*, const QPoint&, AbstractResource* resource) override
    {
        *log << QStringLiteral("menu ") + resource->name();
    }
    QStringList* log;
};

TEST_F(ResourcesViewTest, TheDelegateTakesDragsAndMenusWhileInstalled)
{
    ASSERT_TRUE(show());
    QStringList log;
    auto* grid = child<ResourceListView>("resources");
    QMimeData data;
    data.setText(QStringLiteral("x"));
    // The events go to the viewport, because a scroll area receives its drags there and not on the
    // outer widget.
    const auto dragAndDrop = [&] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid->viewport(), &drop);
    };
    EXPECT_FALSE(grid->acceptDrops());
    // The view takes ownership of the delegate, as the "deleted" entry below confirms, and starts
    // to accept drops.
    view->setDelegate(new RecordingDelegate(&log));
    EXPECT_TRUE(grid->acceptDrops());
    dragAndDrop();
    const QModelIndex first = view->model()->index(0);
    // visualRect() is in viewport coordinates, the same ones the signal carries, so its centre
    // hits the first item.
    emit grid->customContextMenuRequested(grid->visualRect(first).center());
    emit grid->customContextMenuRequested(QPoint(590, 390)); // empty space
    EXPECT_EQ(log, (QStringList { "dragEnter", "drop", "menu " + view->model()->resourceAt(first)->name() }));
    // Removing the delegate deletes it. This has to happen inside the test: the log is a local
    // variable, while the view lives on until the fixture is destroyed.
    view->setDelegate(nullptr);
    EXPECT_EQ(log.last(), QStringLiteral("deleted"));
    EXPECT_FALSE(grid->acceptDrops());
    log.clear();
    dragAndDrop();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ResourcesViewTest, ShiftExpandsAFolderWithAllItsDescendants)
{
    ASSERT_TRUE(show());
    auto* tree = child<QTreeView>("tree_view");
    const QModelIndex alphas = folder(QStringLiteral("/shelf/alphas"));
    const QModelIndex grunge = folder(QStringLiteral("/shelf/alphas/grunge"));
    ASSERT_TRUE(alphas.isValid() && grunge.isValid());
    tree->collapseAll();
    tree->expand(alphas);
    EXPECT_FALSE(tree->isExpanded(grunge)) << "without a modifier only that folder";
    // expand() does nothing for a folder that is already open, so the tree is closed again before
    // the second attempt with Shift.
    tree->collapseAll();
    QTest::keyPress(view.get(), Qt::Key_Shift, Qt::ShiftModifier);
    tree->expand(alphas);
    QTest::keyRelease(view.get(), Qt::Key_Shift);
    EXPECT_TRUE(tree->isExpanded(grunge));
}

TEST_F(ResourcesViewTest, TheStyleSheetColoursTheLiveTextQuery)
{
    // The application's own style sheet is loaded, so changing these colours there means changing
    // them here.
    QFile sheet(QStringLiteral(LIMNEX_RESOURCESVIEW_TESTS_DIR "/../../k7paint/resources/style.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    view->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    ASSERT_TRUE(show());
    selectFolders({ "/shelf/brushes" });
    QueryItemWidget* live = items()->items()[1];
    ASSERT_FALSE(live->isHidden());
    // Lets pending layout and style changes take effect before the item is painted into an image.
    QApplication::processEvents();
    const QImage shown = live->grab().toImage();
    // The probe is halfway across and close to the top edge, clear of the text in the middle.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, 2), QColor(QStringLiteral("#66300d")));
    // The border's exact column is left open: the first ten pixels at mid height are collected,
    // and one of them must have its colour.
    QList<QColor> edge;
    for (int x = 0; x < 10; ++x)
        edge << shown.pixelColor(x, shown.height() / 2);
    EXPECT_TRUE(edge.contains(QColor(QStringLiteral("#d7651b")))) << "the folder border";
    // The same spot on the named item has another colour, so the rule applies to the live query
    // and not to all items.
    const QImage named = items()->items()[0]->grab().toImage();
    EXPECT_EQ(named.pixelColor(named.width() / 2, 2), QColor(QStringLiteral("#4d4d4d")));
}

} // namespace
} // namespace Qvx
