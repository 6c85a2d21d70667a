// The shelf dock on a shown widget: its built-in tabs, the save rule, hiding and collapsing, unique names, the
// queries saved to "shelf.ini" and read back, and the filters an import's selection event makes.
#include "ShelfTestSupport.h"
#include "resourcesview/src/ResourcesFilter.h"
#include "resourcesview/src/ResourcesView.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7MainWindow.h"
#include "shelf/src/Shelf.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace Qvx::ShelfTest {
namespace {

// Each case gets its own temporary home folder and builds its shelf on demand, so a case can write
// "shelf.ini" first with writeIni() and then construct the shelf that reads it. Cases without a
// main window go through make(); the sub-shelf case fills the widget field itself.
struct ShelfDock : ShelfFixture
{
    ShelfDock()
        : oldHome(qgetenv("HOME"))
    {
        // "shelf.ini" goes to the documents folder below the home folder: one of this case's own.
        qputenv("HOME", home.path().toLocal8Bit());
        // Icons named with the "style:" prefix are resolved against the root of the compiled-in
        // resources; the icon checks below depend on this.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
    }
    ~ShelfDock() override
    {
        // The shelf writes "shelf.ini" while it is being destroyed, so it has to go before HOME
        // points back at the real home folder. Left to the member's own destruction it would go
        // after that.
        widget.reset();
        qputenv("HOME", oldHome);
    }
    Shelf& make()
    {
        // The assignment constructs the new shelf before it destroys an old one still held. A case
        // that reopens the shelf to read back what was saved must therefore call widget.reset()
        // first.
        widget = std::make_unique<Shelf>();
        widget->resize(900, 400);
        widget->show();
        // EXPECT and not ASSERT, because the fatal form returns without a value and this function
        // has to return the shelf.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        return *widget;
    }
    // Searches all descendants, so a button is still found after it has moved to another panel.
    // The result is null if the name or the type does not match, and most callers use it
    // unchecked.
    template <typename T> T* child(const char* name) const { return widget->findChild<T*>(QString::fromLatin1(name)); }
    QListWidget* selector() const { return child<QListWidget>("selector"); }
    ResourcesView* view() const { return widget->findChild<ResourcesView*>(); }
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < selector()->count(); ++row)
            names << selector()->item(row)->text();
        return names;
    }
    // The item carries a pointer to the filter and not a copy, so the result is good only while
    // the shelf keeps that filter. The row must exist.
    const ResourcesFilter* filterAt(int row) const
    {
        return selector()->item(row)->data(Qt::UserRole).value<const ResourcesFilter*>();
    }
    // Each entry is a name, a query and an optional window uid; value(n) gives an empty string for
    // an index past the end, so two strings are enough. Call it before make(): the shelf takes its
    // saved queries from the file when it is constructed, and the local QSettings has flushed them
    // to disk by the time this returns.
    void writeIni(const QList<QStringList>& entries)
    {
        QSettings settings(Shelf::shelfIniPath(), QSettings::IniFormat);
        settings.beginWriteArray(QStringLiteral("filters"));
        for (int i = 0; i < entries.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(QStringLiteral("name"), entries[i].value(0));
            settings.setValue(QStringLiteral("query"), entries[i].value(1));
            // The key is left out entirely for a plain saved query; an entry with a uid stands for
            // a sub-shelf.
            if (!entries[i].value(2).isEmpty())
                settings.setValue(QStringLiteral("window-uid"), entries[i].value(2));
        }
        settings.endArray();
    }
    // Reads the file with an outside tool, so the checks see the raw text, escapes included, and
    // not what QSettings makes of it. If the tool fails the result is an empty string, which then
    // fails the comparison in the calling test.
    static QString crudini(const QString& section, const QString& key)
    {
        QProcess tool;
        tool.start(QStringLiteral("crudini"), { QStringLiteral("--get"), Shelf::shelfIniPath(), section, key });
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir home;
    QByteArray oldHome;
    std::unique_ptr<Shelf> widget;
};

// The order is part of the check, and the cases address tabs by their index here: 0 is "All", 2
// "Alphas", 12 "Materials" and 16 the last. The first saved query is therefore row 17.
const QStringList kBuiltInNames = { "All", "Project", "Alphas", "Grunges", "Procedurals", "Textures",
    "Hard Surfaces", "Skin", "Filters", "Brushes", "Particles", "Tools", "Materials", "Smart materials",
    "Smart masks", "Environments", "Color profiles" };

TEST_F(ShelfDock, StartsWithTheBuiltInTabsAndMaterialsShown)
{
    make();
    EXPECT_EQ(widget->objectName(), QStringLiteral("shelf"));
    EXPECT_EQ(widget->windowTitle(), QStringLiteral("Shelf"));
    EXPECT_EQ(rowNames(), kBuiltInNames);
    // A sample of rows with their full queries. Rows 5 and 6 differ only in the "-" before the
    // path, and the doubled backslash is a single one in the query, escaping the space in the
    // folder name.
    const std::vector<std::pair<int, const char*>> queries = {
        { 0, "" },
        { 1, "s:project=" },
        { 3, "grunge!" },
        { 5, "u:texture= p:-/quarvex/textures/Hard\\ Surface/^" },
        { 6, "u:texture= p:/quarvex/textures/Hard\\ Surface/^" },
        { 7, "skin organic u:basematerial!,smartmaterial!" },
        { 12, "u:basematerial=" },
        { 16, "u:colorlut=" },
    };
    for (const auto& [row, query] : queries)
        EXPECT_EQ(filterAt(row)->fullQuery(), QString::fromLatin1(query)) << row;
    for (int row = 0; row < selector()->count(); ++row) {
        EXPECT_FALSE(selector()->item(row)->flags() & Qt::ItemIsEditable) << row;
        EXPECT_FALSE(selector()->item(row)->icon().isNull()) << row;
    }
    // Row 12 is "Materials"; the view's title and reference filter have to agree with the selected
    // row from the start.
    EXPECT_EQ(selector()->currentRow(), 12);
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("Materials"));
    EXPECT_EQ(view()->referenceFilter().fullQuery(), QStringLiteral("u:basematerial="));
    EXPECT_FALSE(child<QToolButton>("save")->isEnabled());
    EXPECT_TRUE(child<QToolButton>("collapse")->isChecked());
    EXPECT_FALSE(child<QToolButton>("hide_default_presets")->isChecked());
    EXPECT_FALSE(child<QWidget>("undoActionWidget")->isVisible());
    EXPECT_EQ(child<QToolButton>("undoButton")->text(), QStringLiteral("Undo-it"));
    EXPECT_EQ(child<QToolButton>("save")->toolTip(),
        QStringLiteral("<html><head/><body><p>Save a new shelf preset from curent filters</p></body></html>"));
    EXPECT_EQ(child<QToolButton>("import_resources")->toolTip(),
        QStringLiteral("<html><head/><body><p>Import resources</p></body></html>"));
}

TEST_F(ShelfDock, SaveIsOfferedExactlyForAQueryNoTabHolds)
{
    make();
    auto* save = child<QToolButton>("save");
    auto* search = view()->findChild<QLineEdit*>(QStringLiteral("search_field"));
    ASSERT_TRUE(search);
    // The shelf starts on "Materials", so the typed word is added to that tab's query. The result
    // equals no tab's query, which both enables saving and clears the selection.
    QTest::keyClicks(search, QStringLiteral("wood"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(selector()->selectedItems().isEmpty());

    // Saving names the row after the tab and the searched word, selects it and opens its editor.
    QTest::mouseClick(save, Qt::LeftButton);
    // 17 built-in tabs and the new one, which makes its index 17.
    ASSERT_EQ(selector()->count(), 18);
    EXPECT_EQ(rowNames().last(), QStringLiteral("Materials - wood"));
    EXPECT_TRUE(selector()->item(17)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(selector()->currentRow(), 17);
    EXPECT_TRUE(selector()->findChild<QLineEdit*>());
    // Escape closes the editor without renaming the row; the last check of this case relies on the
    // proposed name having stayed.
    QTest::keyClick(selector()->findChild<QLineEdit*>(), Qt::Key_Escape);

    // Clicking a tab brings its filter back, discarding the edits; a query equal to a tab's marks that tab.
    QTest::keyClicks(search, QStringLiteral("x"));
    // One more character is enough to make the query differ from the row just saved.
    EXPECT_TRUE(save->isEnabled());
    selector()->setCurrentRow(2);
    EXPECT_EQ(view()->referenceFilter().fullQuery(), QStringLiteral("u:alpha="));
    EXPECT_FALSE(save->isEnabled());
    // The saved row combines the word with the "Materials" query, so the same word on top of
    // "Alphas" is still a new query and can be saved.
    QTest::keyClicks(search, QStringLiteral("wood"));
    EXPECT_TRUE(save->isEnabled());
    // Going back to "Materials" starts again from the tab's bare query. Typing the word then
    // rebuilds exactly the query of row 17, so the selection jumps there from row 12 without a
    // click.
    selector()->setCurrentRow(12);
    QTest::keyClicks(search, QStringLiteral("wood"));
    EXPECT_FALSE(save->isEnabled()) << "the saved row holds that query";
    ASSERT_EQ(selector()->selectedItems().size(), 1);
    EXPECT_EQ(selector()->selectedItems().first()->text(), QStringLiteral("Materials - wood"));
}

TEST_F(ShelfDock, HideKeepsAllAndSavedQueriesAndCollapseMovesItsButtonIntoTheView)
{
    // Gives the shelf a saved query at row 17, to show that hiding the presets leaves it alone.
    writeIni({ { "Mine", "u:alpha= rust" } });
    make();
    ASSERT_EQ(rowNames().last(), QStringLiteral("Mine"));
    QTest::mouseClick(child<QToolButton>("hide_default_presets"), Qt::LeftButton);
    // Rows 1 to 16 are hidden. Row 0, "All", stays although it is built in, and so does row 17,
    // the saved query.
    for (int row = 0; row < selector()->count(); ++row)
        EXPECT_EQ(selector()->item(row)->isHidden(), row >= 1 && row <= 16) << row;
    QTest::mouseClick(child<QToolButton>("hide_default_presets"), Qt::LeftButton);
    for (int row = 0; row < selector()->count(); ++row)
        EXPECT_FALSE(selector()->item(row)->isHidden()) << row;

    // The pointer is taken once and used throughout, as the shelf moves this same button between
    // parents and does not create a second one.
    auto* collapse = child<QToolButton>("collapse");
    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_FALSE(child<QWidget>("queries")->isVisible());
    // The button that collapses the shelf also expands it, so it must remain visible while the
    // queries panel is hidden.
    EXPECT_TRUE(view()->isAncestorOf(collapse));
    EXPECT_TRUE(collapse->isVisible());
    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_TRUE(child<QWidget>("queries")->isVisible());
    EXPECT_EQ(collapse->parentWidget(), child<QWidget>("shelf_buttons"));
}

TEST_F(ShelfDock, SavedQueriesGetUniqueNamesAndReadBackAsWritten)
{
    // Covers a clash with a built-in tab, a clash between two saved names that end in a number,
    // and backslashes in both a name and a query.
    writeIni({ { "Materials", "u:alpha=" }, { "Query 07", "u:brush=" }, { "Query 07", "u:tool=" },
        { "Hard\\ Surface", "p:/quarvex/textures/Hard\\ Surface/^" } });
    make();
    // "Materials" is taken by a tab and gets a 2. The first "Query 07" is free and keeps its name;
    // the second counts its own number up, keeping the leading zero, and becomes "Query 08".
    const QStringList saved = { "Materials 2", "Query 07", "Query 08", "Hard\\ Surface" };
    EXPECT_EQ(rowNames().mid(17), saved);
    EXPECT_EQ(filterAt(18)->fullQuery(), QStringLiteral("u:brush="));
    // Written when the shelf goes, saved queries only, in row order.
    widget.reset();
    // The 17 built-in tabs are not counted. Entries in the file are numbered from 1, so entry 1 is
    // row 17 and entry 4 is row 20.
    EXPECT_EQ(crudini(QStringLiteral("filters"), QStringLiteral("size")), QStringLiteral("4"));
    EXPECT_EQ(crudini(QStringLiteral("filters"), QStringLiteral("1\\name")), QStringLiteral("Materials 2"));
    // QSettings escapes a backslash in an INI value by doubling it, so the file holds two where
    // the query has one.
    EXPECT_EQ(crudini(QStringLiteral("filters"), QStringLiteral("4\\query")),
        QStringLiteral("p:/quarvex/textures/Hard\\\\ Surface/^"));
    // Reading the file a second time must not number the names again: they are already unique and
    // come back unchanged.
    make();
    EXPECT_EQ(rowNames().mid(17), saved);
    EXPECT_EQ(filterAt(19)->fullQuery(), QStringLiteral("u:tool="));
    EXPECT_EQ(filterAt(19)->name(), QStringLiteral("Query 08"));
}

TEST_F(ShelfDock, DefaultNamesTakeTheLabelAndTheLastValue)
{
    // In order: no term gives an empty name; a usage term gives its keyword; with several terms
    // the last one counts, here the last folder of the path with its escape removed; and a
    // normalized filter puts its label in front of the searched word. The name "x" shows up in
    // none of the results.
    const std::vector<std::pair<ResourcesFilter, QString>> cases = {
        { ResourcesFilter(QStringLiteral("x"), QString(), AbstractResource::Usages()), QString() },
        { ResourcesFilter(QStringLiteral("x"), QStringList { "u:alpha=" }), QStringLiteral("alpha") },
        { ResourcesFilter(QStringLiteral("x"), QStringList { "u:texture= p:/quarvex/textures/Hard\\ Surface/^" }),
            QStringLiteral("Hard Surface") },
        { ResourcesFilter(QStringLiteral("Materials"), QStringList { "u:basematerial= wood" })
                .normalized(QStringLiteral("Materials"), false),
            QStringLiteral("Materials - wood") },
    };
    for (const auto& [filter, name] : cases)
        EXPECT_EQ(Shelf::defaultFilterName(filter), name) << filter.fullQuery().toStdString();
}

TEST_F(ShelfDock, AnImportsSelectionShowsTheImportedResources)
{
    make();
    auto* mesh = own(new ResourcesTest::TestResource("mesh", shelf));
    {
        // The event is a local and the checks follow without running an event loop, so this counts
        // on postEvent() delivering it before it returns.
        SelectResourcesEvent event(stone.get());
        event.add(mesh);
        K7AppState::instance()->postEvent(&event);
    }
    // The selector falls back to "All" while the view shows a filter that belongs to no tab.
    EXPECT_EQ(selector()->currentRow(), 0);
    ResourcesFilter shown = view()->referenceFilter();
    EXPECT_EQ(shown.name(), QStringLiteral("Imported resources"));
    EXPECT_EQ(shown.fullQuery(), QStringLiteral("n:%1=,%2= s:shelf=").arg(stone->label(), mesh->label()));

    // Now a single resource with two usage flags: the filter is made of usages and no longer of
    // resource names.
    stone->setUsage(AbstractResource::Usages(AbstractResource::TEXTURE | AbstractResource::ENVIRONMENT));
    {
        SelectResourcesEvent event(stone.get());
        K7AppState::instance()->postEvent(&event);
    }
    // The variable is a copy of the view's filter, so it has to be fetched again after the second
    // event.
    shown = view()->referenceFilter();
    // One term per usage flag, lowest first; the name is the keyword of the highest.
    EXPECT_EQ(shown.fullQuery(), QStringLiteral("u:environment= u:texture="));
    EXPECT_EQ(shown.name(), QStringLiteral("texture"));
}

// In the main window: the shelf's dock at the bottom, "Import resources..." in the File menu, sub-shelves tabified
// with the shelf and named by a uuid, written to "shelf.ini" and restored into the docks of the same names.
TEST_F(ShelfDock, SubShelvesAreDocksBesideTheShelfAndComeBackFromShelfIni)
{
    // The application object comes before the shelf, because a shelf created while there is a main
    // window ends up inside a dock of that window. That is why make(), which shows the shelf as a
    // window of its own, is not used here.
    auto gui = std::make_unique<K7GuiApplication_>();
    gui->mainWindow()->resize(1000, 700);
    gui->mainWindow()->show();
    widget = std::make_unique<Shelf>();
    auto* shelfDock = qobject_cast<QDockWidget*>(widget->parentWidget());
    ASSERT_TRUE(shelfDock);
    EXPECT_EQ(shelfDock->objectName(), QStringLiteral("shelf"));
    EXPECT_EQ(gui->mainWindow()->dockWidgetArea(shelfDock), Qt::BottomDockWidgetArea);
    QStringList fileEntries;
    for (QAction* action : gui->menu(K7GuiApplication_::FILE_MENU)->actions())
        fileEntries << action->text();
    EXPECT_TRUE(fileEntries.contains(QStringLiteral("Import resources...")));
    // A dock added to a shown window shows from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shelfDock->isVisible(); }, 5000));

    QTest::mouseClick(child<QToolButton>("instantiate"), Qt::LeftButton);
    QList<ResourcesView*> subs;
    // Only docks whose direct content is a ResourcesView are sub-shelves. The shelf's own dock
    // holds the Shelf, with its view further down, and is skipped.
    for (QDockWidget* dock : gui->mainWindow()->findChildren<QDockWidget*>())
        if (auto* content = qobject_cast<ResourcesView*>(dock->widget()))
            subs << content;
    ASSERT_EQ(subs.size(), 1);
    ResourcesView* sub = subs.first();
    // Kept as a string because the view is deleted below, and the same name is then used to find
    // its successor.
    const QString uid = sub->objectName();
    // 36 characters are the 32 hexadecimal digits and four dashes of a uuid, within braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}$")).match(uid).hasMatch()) << uid.toStdString();
    auto* subDock = qobject_cast<QDockWidget*>(sub->parentWidget());
    ASSERT_TRUE(subDock);
    EXPECT_TRUE(gui->mainWindow()->tabifiedDockWidgets(shelfDock).contains(subDock));
    EXPECT_EQ(subDock->toggleViewAction()->text(), QStringLiteral("Sub-shelf Materials"));
    // The sub-shelf takes over the filter the shelf was showing, which is still the initial
    // "Materials".
    EXPECT_EQ(sub->assignedFilter().fullQuery(), QStringLiteral("u:basematerial="));

    // Written when the shelf goes; a new shelf restores the sub-shelf into a dock of the same name.
    widget.reset();
    // No query was saved in this case, so the sub-shelf is entry 1 of the same array that holds
    // saved queries.
    EXPECT_EQ(crudini(QStringLiteral("filters"), QStringLiteral("1\\window-uid")), uid);
    EXPECT_EQ(crudini(QStringLiteral("filters"), QStringLiteral("1\\name")), QStringLiteral("Materials"));
    // Deleting the dock deletes the view inside it, so a view found under this uid afterwards can
    // only come from the new shelf.
    delete subDock;
    widget = std::make_unique<Shelf>();
    ResourcesView* restored = gui->mainWindow()->findChild<ResourcesView*>(uid);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->windowTitle(), QStringLiteral("Materials"));
    EXPECT_EQ(restored->assignedFilter().fullQuery(), QStringLiteral("u:basematerial="));
    // The shelf sits in a dock of the main window, and a Qt parent deletes its children. Releasing
    // it first keeps the window and the unique_ptr from both deleting it.
    widget.reset();
    gui.reset();
}

} // namespace
} // namespace Qvx::ShelfTest
