/*
 * Checks the main window's menus, docks, tool bars, stored arrangement and closing rules through
 * the GUI application object. The window exists before start() shows it, so tests of names and
 * order can work on a hidden one. Where a test needs several untouched windows, it destroys the
 * application, clears the stored settings and builds a new one. Stored state is read back through
 * QSettings, and complaints about bad registrations through debug_. Content accepted into a dock
 * goes with the window, while refused content and an inserted menu stay with the caller.
 */
#include "GuiFixture.h"
#include "k7applicationstate/src/CloseListener.h"
#include "k7applicationstate/src/CustomToolBar.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>
#include <QWheelEvent>

namespace Qvx::test {
namespace {

using Window = K7MainWindow;

// A separator is written as "|", so one list shows both the order of the entries and where the
// groups divide.
QStringList texts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return out;
}

// The widget has no parent, so it is the caller's until a dock takes it. The object name matters
// as much as the title, because docks are registered under it.
QWidget* content(const QString& title, const QString& name)
{
    auto* widget = new QLabel(title);
    widget->setWindowTitle(title);
    widget->setObjectName(name);
    return widget;
}

// Gives a preset answer and counts the questions, so a test can tell a refused close from one that
// was never asked about.
struct Listener : CloseListener
{
    bool canClose() override
    {
        ++asked;
        return answer;
    }
    bool answer = true;
    int asked = 0;
};

// Opens the settings anew and looks in the window's own group. A key that was never written gives
// an empty array, which the tests read as nothing stored.
QByteArray storedState(const QString& key)
{
    QSettings settings;
    settings.beginGroup(K7MainWindow::settingsGroup());
    return settings.value(key).toByteArray();
}

class GuiApplicationTest : public GuiFixture
{
};

TEST_F(GuiApplicationTest, ALifeFromStartThroughModesToQuit)
{
    EXPECT_EQ(K7GuiApplication_::instance(), gui());
    ASSERT_NE(K7CoreApplication_::existingInstance(), nullptr);
    EXPECT_FALSE(window()->isVisible());

    // A QPointer turns null when its object is deleted, and the end of this test relies on that to
    // check that the window took its docks along.
    QPointer<QDockWidget> painting = gui()->addDockWidget(Qt::LeftDockWidgetArea, content("Layers", "LayersStackView"),
        Window::EDITION_MODE, QIcon(QStringLiteral(":/qt-project.org/styles/commonstyle/images/up-16.png")));
    // The modes are bits, so this dock is offered in both. The one above belongs to painting alone
    // and is hidden and disabled elsewhere.
    QPointer<QDockWidget> both = gui()->addDockWidget(Qt::RightDockWidgetArea, content("Display", "displaySettings"),
        Window::EDITION_MODE | Window::VISUALISATION_MODE);
    ASSERT_TRUE(painting && both);
    QSignalSpy modes(gui(), &K7GuiApplication_::uiModeChanged);

    start();
    EXPECT_EQ(gui()->uiMode(), Window::EDITION_MODE);
    EXPECT_TRUE(window()->windowState() & Qt::WindowMaximized); // nothing stored: maximized
    EXPECT_EQ(window()->frameGeometry().size(), QGuiApplication::primaryScreen()->availableGeometry().size());
    EXPECT_TRUE(painting->toggleViewAction()->isEnabled());
    EXPECT_TRUE(both->toggleViewAction()->isEnabled());
    EXPECT_TRUE(storedState("state").isEmpty()); // showing stores nothing
    EXPECT_EQ(modes.count(), 0);

    // Leaving a mode stores the arrangement of that mode. "state" belongs to painting and is
    // written now, while "stateIRay" belongs to visualisation and stays empty until that mode is
    // left in turn.
    gui()->switchToUIMode(Window::VISUALISATION_MODE);
    EXPECT_EQ(modes.count(), 1);
    EXPECT_EQ(gui()->uiMode(), Window::VISUALISATION_MODE);
    EXPECT_FALSE(storedState("state").isEmpty());
    EXPECT_TRUE(storedState("stateIRay").isEmpty());
    EXPECT_TRUE(painting->isHidden());
    EXPECT_FALSE(painting->toggleViewAction()->isEnabled());
    EXPECT_TRUE(both->toggleViewAction()->isEnabled());
    EXPECT_TRUE(gui()->toolBar(K7GuiApplication_::TOOLS_TOOLBAR)->isHidden()); // tools are painting only
    gui()->switchToUIMode(Window::VISUALISATION_MODE); // the current mode: nothing happens
    EXPECT_EQ(modes.count(), 1);

    // Back to painting: the arrangement stored when leaving it comes back.
    both->show();
    // This leaves visualisation for the first time, so its own key is filled now.
    gui()->switchToUIMode(Window::EDITION_MODE);
    EXPECT_EQ(modes.count(), 2);
    EXPECT_FALSE(storedState("stateIRay").isEmpty());
    EXPECT_TRUE(painting->toggleViewAction()->isEnabled());

    // Hide UI hides docks, keeps bars, and stores the arrangement from before hiding.
    both->show();
    gui()->hideUIAction()->trigger();
    EXPECT_TRUE(gui()->hideUIAction()->isChecked());
    EXPECT_TRUE(both->isHidden());
    EXPECT_FALSE(gui()->toolBar(K7GuiApplication_::PLUGINS_TOOLBAR)->isHidden());
    // While the UI is hidden, the entries that show or rearrange docks are switched off. They come
    // back with the UI.
    EXPECT_FALSE(gui()->viewsMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(gui()->resetUIAction()->isEnabled());
    // Kept for comparison: the switch below leaves painting and could store again, but the
    // arrangement with all docks hidden must not replace this one.
    const QByteArray beforeHiding = storedState("state");
    // A mode switch while hidden shows the UI first.
    gui()->switchToUIMode(Window::VISUALISATION_MODE);
    EXPECT_FALSE(gui()->hideUIAction()->isChecked());
    EXPECT_TRUE(gui()->viewsMenu()->menuAction()->isEnabled());
    EXPECT_EQ(storedState("state"), beforeHiding);
    // The dock was visible before hiding, so it must be visible again on the return to painting.
    gui()->switchToUIMode(Window::EDITION_MODE);
    EXPECT_FALSE(both->isHidden());

    // Reset UI leaves the settings alone.
    const QByteArray beforeReset = storedState("state");
    // Only the window is rearranged. The stored bytes must be the same before and after.
    gui()->resetUIAction()->trigger();
    EXPECT_EQ(storedState("state"), beforeReset);

    // These are taken while everything is alive, one for each kind of object the window owns. All
    // of them must read null after destroyGui().
    QPointer<QMenu> fileMenu = gui()->menu(K7GuiApplication_::FILE_MENU);
    QPointer<QToolBar> tools = gui()->toolBar(K7GuiApplication_::TOOLS_TOOLBAR);
    QPointer<QStatusBar> statusBar = gui()->statusBar();
    QPointer<QMainWindow> mainWindow = window();
    const int topLevelsWithWindow = QApplication::topLevelWidgets().size();

    // Quitting stores the geometry and hides the window but does not delete it, so window() can
    // still be asked below.
    gui()->quit();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(storedState("geometry").isEmpty());
    destroyGui();
    EXPECT_EQ(K7GuiApplication_::instance(), nullptr);
    EXPECT_EQ(K7CoreApplication_::existingInstance(), nullptr);
    // Each QPointer is turned into a plain pointer at this moment, so a deleted object arrives
    // here as null.
    for (const QObject* gone :
        std::initializer_list<QObject*> { painting, both, fileMenu, tools, statusBar, mainWindow })
        EXPECT_EQ(gone, nullptr);
    EXPECT_LT(QApplication::topLevelWidgets().size(), topLevelsWithWindow);
    // Checks for strays as well: a dock that lost its window without being deleted would show up
    // among the top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->inherits("QDockWidget") || widget->inherits("QMainWindow"))
            << widget->objectName().toStdString();
}

TEST_F(GuiApplicationTest, MenusBarsAndActionsOfTheWindow)
{
    const QList<QAction*> bar = window()->menuBar()->actions();
    ASSERT_EQ(bar.size(), 6);
    const QStringList names { "file", "edit", "mode", "windows", "viewport", "help" };
    const QStringList titles { "File", "Edit", "Mode", "Window", "Viewport", "Help" };
    // The menu ids are also the positions in the menu bar, from 0 for File to 5 for Help, so
    // reordering either one breaks the match.
    for (int id = 0; id < 6; ++id) {
        EXPECT_EQ(bar.at(id)->menu(), gui()->menu(id));
        EXPECT_EQ(gui()->menu(id)->objectName(), names.at(id));
        EXPECT_EQ(gui()->menu(id)->title(), titles.at(id));
    }
    EXPECT_EQ(texts(gui()->menu(K7GuiApplication_::WINDOW_MENU)),
        QStringList({ "Views", "Toolbars", "|", "Hide UI", "Reset UI" }));
    EXPECT_EQ(gui()->hideUIAction()->objectName(), "HIDE_UI");
    EXPECT_EQ(gui()->hideUIAction()->shortcut(), QKeySequence(Qt::Key_Tab));
    const QList<QAction*> edit = gui()->menu(K7GuiApplication_::EDIT_MENU)->actions();
    ASSERT_EQ(edit.size(), 2);
    EXPECT_EQ(edit.at(0)->objectName(), "UNDO");
    EXPECT_EQ(edit.at(1)->objectName(), "REDO");
    EXPECT_EQ(edit.at(0)->shortcut(), QKeySequence(QKeySequence::Undo));

    // The mode is a bit mask kept as a property of the bar: 1 for the tools, which are there for
    // painting only, and 3 for the bars that stay in both modes.
    struct Bar
    {
        const char* name;
        Qt::ToolBarArea area;
        int mode;
    };
    for (const Bar& expected :
        { Bar { "tools_toolbar", Qt::LeftToolBarArea, 1 }, Bar { "plugin_toolbar", Qt::TopToolBarArea, 3 },
            Bar { "widgets_quick_buttons", Qt::RightToolBarArea, 3 } }) {
        auto* toolBar = window()->findChild<QToolBar*>(expected.name);
        ASSERT_NE(toolBar, nullptr) << expected.name;
        EXPECT_EQ(window()->toolBarArea(toolBar), expected.area) << expected.name;
        EXPECT_EQ(toolBar->property("mode").toInt(), expected.mode) << expected.name;
        EXPECT_NE(qobject_cast<CustomToolBar*>(toolBar), nullptr) << expected.name;
    }
    EXPECT_EQ(texts(gui()->toolbarsMenu()), QStringList({ "Docks", "Plugins", "Tools", "|" }));

    auto* history = window()->findChild<QDockWidget*>("history");
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isHidden());
    // The dock pads its title with a space on each side, while the menu entry shows the bare text.
    EXPECT_EQ(history->windowTitle(), " History ");
    EXPECT_EQ(history->toggleViewAction()->text(), "History");
    EXPECT_EQ(history->property("mode").toInt(), 1);
    EXPECT_EQ(window()->dockWidgetArea(history), Qt::RightDockWidgetArea);
    EXPECT_EQ(productDisplayName(), "Tavrel Limnex");

    QUndoStack stack;
    // The second argument makes this stack the current one, so its first command enables Undo and
    // lends it its text.
    gui()->addUndoStack(&stack, true);
    stack.push(new QUndoCommand(QStringLiteral("stroke")));
    EXPECT_TRUE(edit.at(0)->isEnabled());
    EXPECT_EQ(edit.at(0)->text(), "Undo stroke");
}

// Mode 1 appends, and the first action added that way becomes the anchor. Mode 0 inserts before
// the anchor, or at the end while there is none. Other modes add nothing. In the third case "a"
// goes in, "anchor" becomes the anchor, "b" is appended after it and "c" lands before it: a, c,
// anchor, b.
TEST_F(GuiApplicationTest, MenuEntriesFollowTheAnchorRule)
{
    struct Case
    {
        std::vector<std::pair<const char*, int>> calls; // text, mode
        QStringList expected;
    };
    const std::vector<Case> cases {
        { { { "a", 0 }, { "b", 0 } }, { "a", "b" } },
        { { { "a", 1 }, { "b", 0 }, { "c", 0 } }, { "b", "c", "a" } },
        { { { "a", 0 }, { "anchor", 1 }, { "b", 1 }, { "c", 0 } }, { "a", "c", "anchor", "b" } },
        { { { "a", 2 }, { "b", -1 }, { "c", 0 } }, { "c" } },
    };
    int menuId = K7GuiApplication_::FILE_MENU;
    for (const Case& c : cases) {
        // Each case on a fresh application: the anchor is per menu and is never cleared.
        destroyGui();
        clearWindowSettings();
        gui_ = std::make_unique<K7GuiApplication_>();
        // The actions have the application as parent, so those the menu turns away are still
        // deleted with it.
        for (const auto& [text, mode] : c.calls)
            gui()->addActionToMenu(menuId, new QAction(QString::fromLatin1(text), gui()), mode);
        EXPECT_EQ(texts(gui()->menu(menuId)), c.expected);
    }
    // The Edit menu has no anchor: insert-mode additions go after Undo and Redo.
    gui()->addActionToMenu(K7GuiApplication_::EDIT_MENU, new QAction(QStringLiteral("Preferences"), gui()), 0);
    EXPECT_EQ(gui()->menu(K7GuiApplication_::EDIT_MENU)->actions().last()->text(), "Preferences");

    auto style = std::make_unique<QMenu>(QStringLiteral("Style")); // the caller keeps the menu
    gui()->insertMenuBeforeHelp(style.get());
    const QList<QAction*> bar = window()->menuBar()->actions();
    // Help has to stay last, so the new menu is expected in the last place but one.
    EXPECT_EQ(bar.at(bar.size() - 2)->menu(), style.get());
    EXPECT_EQ(bar.last()->menu(), gui()->menu(K7GuiApplication_::HELP_MENU));
}

// Entries sort by location first and by lower-case text within a location. In the first case
// location 0 holds beta, History and Zeta, and location 1 starts with the separator, whose empty
// text sorts before "alpha". Text is compared by code unit, so "~" (126) comes after "zz" ("z" is
// 122).
TEST_F(GuiApplicationTest, SubmenuOrderIsLocationThenLowerCaseText)
{
    struct Case
    {
        std::vector<std::pair<const char*, unsigned>> entries; // text, location
        QStringList expected;
    };
    // The Views submenu starts with History (location 0) and the separator (location 1, no text).
    const std::vector<Case> cases {
        { { { "Zeta", 0 }, { "Alpha", 1 }, { "beta", 0 } }, { "beta", "History", "Zeta", "|", "Alpha" } },
        { { { "history", 0 } }, { "History", "history", "|" } }, // equal keys: the earlier entry first
        { { { "AA", 1 }, { "aa", 1 }, { "B", 1 } }, { "History", "|", "AA", "aa", "B" } },
        { { { "zz", 0 }, { "~", 0 } }, { "History", "zz", "~", "|" } }, // code units, no locale
        { { { "plug-in", 7 }, { "app", 1 } }, { "History", "|", "app", "plug-in" } },
    };
    for (const Case& c : cases) {
        destroyGui();
        clearWindowSettings();
        gui_ = std::make_unique<K7GuiApplication_>();
        for (const auto& [text, location] : c.entries) {
            auto* action = new QAction(QString::fromLatin1(text), gui());
            // The location must be on the action before it is inserted, because the place in the
            // menu is worked out from it.
            action->setProperty("location", location);
            gui()->insertActionOrdered(gui()->viewsMenu(), action);
        }
        EXPECT_EQ(texts(gui()->viewsMenu()), c.expected) << c.expected.join(',').toStdString();
    }
}

// receivers() is protected in QObject, so it takes a subclass to let a test count the connections
// to changed().
class CountedAction : public QAction
{
public:
    using QAction::QAction;
    int changeHandlers() const { return receivers(SIGNAL(changed())); }
};

TEST_F(GuiApplicationTest, SubmenusKeepTheApplicationsEntriesAboveThePlugins)
{
    // The last argument is the location of the menu entry: 0 puts it above the separator, 1 below
    // it. The order of registration does not matter, as the list shows.
    QDockWidget* zeta = gui()->addDockWidget(Qt::LeftDockWidgetArea, content("Zeta", "zeta"), 1, QIcon(), 0);
    gui()->addDockWidget(Qt::LeftDockWidgetArea, content("Alpha", "alpha"), 3, QIcon(), 1);
    gui()->addDockWidget(Qt::LeftDockWidgetArea, content("beta", "beta"), 3, QIcon(), 0);
    EXPECT_EQ(texts(gui()->viewsMenu()), QStringList({ "beta", "History", "Zeta", "|", "Alpha" }));

    // Renaming moves the entry; toggling leaves one re-sorting handler.
    zeta->widget()->setWindowTitle(QStringLiteral("Able"));
    EXPECT_EQ(zeta->windowTitle(), " Able ");
    EXPECT_EQ(texts(gui()->viewsMenu()), QStringList({ "Able", "beta", "History", "|", "Alpha" }));

    auto* entry = new CountedAction(QStringLiteral("zz"), gui());
    // Taken before the insertion, so the check below sees only the handlers that insertion and
    // re-sorting add.
    const int before = entry->changeHandlers();
    gui()->insertActionOrdered(gui()->viewsMenu(), entry);
    for (int i = 0; i < 5; ++i)
        entry->setText(i % 2 ? QStringLiteral("zz") : QStringLiteral("aa"));
    // The loop changed the text five times and ended on "aa". If each re-sort connected again, the
    // count would have grown with every change instead of by one.
    EXPECT_EQ(entry->changeHandlers(), before + 1);
    EXPECT_EQ(texts(gui()->viewsMenu()), QStringList({ "aa", "Able", "beta", "History", "|", "Alpha" }));
    entry->setText(QStringLiteral("zz")); // after every entry of its group
    // Location 0 now reads Able, beta, History, zz, so the entry is at index 3, still above the
    // separator.
    EXPECT_EQ(texts(gui()->viewsMenu()).at(3), "zz");
}

TEST_F(GuiApplicationTest, DockRegistrationRepairsRefusesAndReuses)
{
    // Without an object name the title serves as the name. The dock is still made, but the
    // omission is logged.
    auto* nameless = new QLabel;
    nameless->setWindowTitle(QStringLiteral("Shelf"));
    QDockWidget* shelf = gui()->addDockWidget(Qt::BottomDockWidgetArea, nameless, 3);
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->objectName(), "Shelf");
    QStringList errors = debug_->taken();
    EXPECT_TRUE(errors.contains("[DBG ERROR][Application] Adding a dock widget without object name. Shelf"))
        << errors.join('\n').toStdString();

    // Held by a unique_ptr because the call is expected to refuse it. The title would again become
    // the name, and "Shelf" is taken by a dock that still has its content.
    auto second = std::make_unique<QLabel>();
    second->setWindowTitle(QStringLiteral("Shelf"));
    EXPECT_EQ(gui()->addDockWidget(Qt::BottomDockWidgetArea, second.get(), 3), nullptr);
    EXPECT_EQ(second->parent(), nullptr); // stays with the caller
    errors = debug_->taken();
    EXPECT_TRUE(errors.contains("[DBG ERROR][Application] Dock widget name already taken. Shelf"))
        << errors.join('\n').toStdString();

    // With neither title nor name, "Untitled" is used for both.
    auto* untitled = new QLabel;
    QDockWidget* dock = gui()->addDockWidget(Qt::BottomDockWidgetArea, untitled, 3);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(untitled->windowTitle(), "Untitled");
    EXPECT_EQ(dock->objectName(), "Untitled");

    // The content goes, the dock stays: new content under the same name reuses it and its one entry.
    delete shelf->widget();
    // The object name decides which dock is reused, so the title may differ. "Shelf 2" then
    // becomes the text of the one existing menu entry.
    auto* again = content("Shelf 2", "Shelf");
    EXPECT_EQ(gui()->addDockWidget(Qt::TopDockWidgetArea, again, 1), shelf);
    EXPECT_EQ(shelf->widget(), again);
    // The reused dock keeps what it was first registered with: mode 3 and the bottom area, not the
    // mode 1 and top area passed this time.
    EXPECT_EQ(shelf->property("mode").toInt(), 3);
    EXPECT_EQ(texts(gui()->viewsMenu()).count("Shelf 2"), 1);
    EXPECT_EQ(window()->dockWidgetArea(shelf), Qt::BottomDockWidgetArea);

    // Tool bars get the same fallback as docks. The dock already named "Untitled" does not stand
    // in the way.
    auto* plain = new CustomToolBar(QString());
    gui()->addToolBar(Qt::TopToolBarArea, plain, 3, 1);
    EXPECT_EQ(plain->windowTitle(), "Untitled");
    EXPECT_EQ(plain->objectName(), "Untitled");
    errors = debug_->taken();
    EXPECT_TRUE(errors.contains("[DBG ERROR][Application] Adding a toolbar without title."))
        << errors.join('\n').toStdString();
}

TEST_F(GuiApplicationTest, PaddingGoesToTheFirstVisibleBarOfEachArea)
{
    start();
    QToolBar* plugins = gui()->toolBar(K7GuiApplication_::PLUGINS_TOOLBAR);
    CustomToolBar* second = gui()->addCustomToolBar(Qt::TopToolBarArea, "Second", "second", 3, 1);
    second->addAction(QStringLiteral("x"));
    plugins->addAction(QStringLiteral("y"));
    // Lets the pending layout events run, so that the x positions compared below are real ones.
    QTest::qWait(0);
    gui()->refreshToolBarPadding();
    // Both bars are in the top area, and the checks that follow depend on which one stands first.
    ASSERT_LT(plugins->x(), second->x());
    EXPECT_TRUE(plugins->property("addPadding").toBool());
    EXPECT_FALSE(second->property("addPadding").toBool());
    EXPECT_TRUE(gui()->toolBar(K7GuiApplication_::TOOLS_TOOLBAR)->property("addPadding").toBool()); // alone on the left

    // Nothing calls refreshToolBarPadding() here; hiding the bar is enough to pass the padding on
    // to the next visible one.
    plugins->hide(); // the bar reports it, the padding moves
    EXPECT_FALSE(plugins->property("addPadding").toBool());
    EXPECT_TRUE(second->property("addPadding").toBool());
}

TEST_F(GuiApplicationTest, ARefusedCloseKeepsTheWindowAndStartsNothing)
{
    Listener listener;
    gui()->setCloseListener(&listener);
    QStringList launched;
    // Stands in for the real launcher, so a restart is written down and no second process begins.
    // It refers to a local list and is therefore taken out at the end of the test.
    K7GuiApplication_::setRestartLauncher([&](const QString& program, const QStringList& arguments) {
        launched << program << arguments;
        return true;
    });
    start();
    listener.answer = false;
    gui()->restart();
    gui()->quit();
    // Both restart and quit have to ask first, hence two questions.
    EXPECT_EQ(listener.asked, 2);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(launched.isEmpty());
    // The geometry is stored only by a close that goes through, so a refused one leaves no trace
    // in the settings.
    EXPECT_TRUE(storedState("geometry").isEmpty());

    listener.answer = true;
    gui()->restart();
    EXPECT_FALSE(window()->isVisible());
    ASSERT_FALSE(launched.isEmpty());
    EXPECT_EQ(launched.first(), QCoreApplication::applicationFilePath());
    // The launcher gets the program separately, so the first entry of arguments(), the program's
    // own name, must not be passed a second time.
    EXPECT_EQ(launched.mid(1), QCoreApplication::arguments().mid(1));
    K7GuiApplication_::setRestartLauncher({});
}

TEST_F(GuiApplicationTest, AWheelTurnNeverChangesAValueField)
{
    QSpinBox spin;
    spin.setRange(0, 10);
    spin.setValue(5);
    spin.show();
    // An angle delta of 120 is one notch of an ordinary wheel. On its own that moves a spin box by
    // one step.
    QWheelEvent wheel(QPointF(5, 5), spin.mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&spin, &wheel);
    EXPECT_EQ(spin.value(), 5);
    // The spin box has no parent, so it survives the application. The same event then takes it
    // from 5 to 6, which proves that the event was a working one and that the filter went with the
    // application.
    destroyGui(); // without the filter the same turn changes it
    QApplication::sendEvent(&spin, &wheel);
    EXPECT_EQ(spin.value(), 6);
}

TEST_F(GuiApplicationTest, StatusIndicatorsAreNumberedOnceEach)
{
    EXPECT_EQ(gui()->addStatusIndicator(QStringLiteral("Saving project ...")), 1);
    EXPECT_EQ(gui()->addStatusIndicator(QStringLiteral("Saving template ...")), 2);
    gui()->removeStatusIndicator(1);
    gui()->removeStatusIndicator(42); // unknown: nothing
    // Numbers start at 1 and are not given out again. Indicator 1 is gone by now, yet the next one
    // gets 3.
    EXPECT_EQ(gui()->addStatusIndicator(QStringLiteral("Generating thumbnail(s) ...")), 3);
    QStringList shown;
    for (QLabel* label : gui()->statusBar()->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            shown << label->text();
    EXPECT_TRUE(shown.contains("Saving template ..."));
    EXPECT_FALSE(shown.contains("Saving project ..."));
}

TEST_F(GuiApplicationTest, AQuitAnnouncedBeforeTheStartNeverShowsTheWindow)
{
    // The core application announces the end before its queued start arrives.
    emit K7CoreApplication_::instance()->applicationAboutToQuit();
    // The start comes after the end here, so the application has to remember that it is already
    // quitting.
    emit K7CoreApplication_::instance()->applicationStarted();
    // Gives anything queued by the two signals time to run, so a window shown late would be
    // noticed.
    QTest::qWait(20);
    EXPECT_FALSE(window()->isVisible());
}

} // namespace
} // namespace Qvx::test
