/*
 * Drives the docks of the main window with synthetic events and checks what a user would see:
 * title bars that give way to tabs, the close button and menu of the current tab, tabs pulled out
 * of their group, and quick buttons that open a closed dock as a floating window. Title bars and
 * tab buttons follow a layout change late, so the tests call settle() between an action and its
 * checks. The quick button tests also rebuild the GUI object after setting a style sheet, because
 * a button reads its placement when it is made.
 */
#include "../GuiFixture.h"
#include "k7applicationstate/src/CustomToolBar.h"
#include "k7applicationstate/src/DockTitleBar.h"
#include "k7applicationstate/src/DockWidgetsBehavior.h"
#include "k7applicationstate/src/DockWidgetsQuickButtonsManager.h"
#include "k7applicationstate/src/ToolButtonWithProperties.h"

#include <QDir>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace Qvx::test {
namespace {

// The module's icons are found through the "style" search path, as in the application.
void addStyleSearchPath()
{
    // Search paths belong to the whole process and this runs before each quick button test; the
    // check keeps the same entry from being appended again and again.
    if (!QDir::searchPaths(QStringLiteral("style")).contains(QStringLiteral(":/")))
        QDir::addSearchPath(QStringLiteral("style"), QStringLiteral(":/"));
}

// Three passes leave one to spare over the two turns a change may take. Nothing here waits for the
// window system; where a test depends on that, as when it moves a window, it uses qWaitFor() with
// a time limit.
void settle()
{
    // Title bars and tab buttons follow a layout change one or two loop turns later.
    for (int i = 0; i < 3; ++i)
        QTest::qWait(0);
}

class DockChromeTest : public GuiFixture
{
protected:
    // The name becomes both title and object name of the content widget. Tests later find the
    // dock's tab by this text, its button by this name with blanks turned into underscores, and
    // its stored size by this key. A dock added without an icon gets no quick button.
    QDockWidget* addDock(const QString& name, const QIcon& icon = QIcon())
    {
        auto* label = new QLabel(name);
        label->setWindowTitle(name);
        label->setObjectName(name);
        QDockWidget* dock = gui()->addDockWidget(Qt::RightDockWidgetArea, label, 3, icon);
        dock->show();
        return dock;
    }
    // The window shown with "Layers" and "Shelf" tabbed together, and their tab bar.
    struct TabbedPair
    {
        QDockWidget* layers = nullptr;
        QDockWidget* shelf = nullptr;
        QTabBar* bar = nullptr;
    };
    // Leaves Shelf as the current tab and Layers in the background, which the tests rely on. The
    // bar is null when no visible dock tab bar was found, so callers assert it before use.
    TabbedPair tabbedPair()
    {
        start();
        TabbedPair pair;
        pair.layers = addDock("Layers");
        pair.shelf = addDock("Shelf");
        window()->tabifyDockWidget(pair.layers, pair.shelf);
        pair.shelf->raise();
        settle();
        pair.bar = dockTabBar();
        return pair;
    }
    // Null when the dock has no title bar widget or one of another class, as the cast then fails.
    static DockTitleBar* titleBar(QDockWidget* dock) { return qobject_cast<DockTitleBar*>(dock->titleBarWidget()); }
    QTabBar* dockTabBar() const
    {
        // QMainWindow makes the tab bars of its docks itself and has no accessor for them, so they
        // are looked up among its children. The property tells them from ordinary tab bars inside
        // a dock, and the visibility check skips a bar that shows no group at present.
        for (QTabBar* bar : window()->findChildren<QTabBar*>())
            if (bar->property("dockWidgetTabBar").toBool() && bar->isVisible())
                return bar;
        return nullptr;
    }
    static int tabOf(QTabBar* bar, const QString& name)
    {
        // Blanks around the tab's text are ignored, so the plain dock name matches; -1 means that
        // no tab has it.
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).trimmed() == name)
                return i;
        return -1;
    }
    // Delivers the event directly and synchronously, so a drag can be replayed position by
    // position. `button` is the one that changed and `buttons` those held afterwards: a move has
    // NoButton and the held button, a release the button and none held.
    static void send(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Runs `inside` while the next popup menu is open, then closes it; false when none opened.
    static bool whileMenuOpen(std::function<void()> open, std::function<void(QMenu*)> inside)
    {
        bool opened = false;
        // Scheduled before open(), which may not return until the menu closes: the timer then
        // fires inside the menu's own event loop, the one place from which the open menu can be
        // examined.
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = true;
                inside(menu);
                // `inside` may have closed the menu already. Left open, it would keep a blocking
                // open() from returning.
                if (menu->isVisible())
                    menu->close();
            }
        });
        open();
        // Longer than the 50 ms of the timer, so when open() returns at once the lambda still runs
        // before the locals it refers to are gone.
        QTest::qWait(100);
        return opened;
    }
};

TEST_F(DockChromeTest, TitleBarsGiveWayToTabsAndComeBackWhenAlone)
{
    start();
    QDockWidget* layers = addDock("Layers");
    QDockWidget* shelf = addDock("Shelf");
    // Placed one above the other the docks are not tabbed, so each needs its own title bar.
    window()->splitDockWidget(layers, shelf, Qt::Vertical);
    settle();
    ASSERT_NE(titleBar(layers), nullptr);
    EXPECT_TRUE(titleBar(layers)->isContentShown());
    EXPECT_EQ(titleBar(layers)->title(), "Layers"); // trimmed
    EXPECT_EQ(titleBar(layers)->undockButton()->objectName(), "undockButton");
    EXPECT_EQ(titleBar(layers)->closeButton()->objectName(), "closeButton");
    EXPECT_EQ(titleBar(layers)->layout()->contentsMargins().left(), 2);

    // Once tabbed, the docks are named by their tabs. The title bar widget stays in place but
    // drops its content and background, and its left margin goes from 2 to 0.
    window()->tabifyDockWidget(layers, shelf);
    settle();
    EXPECT_FALSE(titleBar(layers)->isContentShown());
    EXPECT_FALSE(titleBar(shelf)->isContentShown());
    EXPECT_TRUE(titleBar(shelf)->property("hideBackground").toBool());
    EXPECT_EQ(titleBar(shelf)->layout()->contentsMargins().left(), 0);

    // With Shelf hidden, Layers has no partner left to be tabbed with, so its title bar content
    // must return.
    shelf->hide();
    settle();
    EXPECT_TRUE(titleBar(layers)->isContentShown());

    layers->setFloating(true);
    settle();
    EXPECT_TRUE(titleBar(layers)->isContentShown());
    EXPECT_TRUE(titleBar(layers)->undockButton()->property("floating").toBool());
    // The button works both ways: clicked on a floating dock it docks it again, and its `floating`
    // property follows the state.
    titleBar(layers)->undockButton()->click();
    settle();
    EXPECT_FALSE(layers->isFloating());
    EXPECT_FALSE(titleBar(layers)->undockButton()->property("floating").toBool());
    titleBar(layers)->closeButton()->click();
    EXPECT_TRUE(layers->isHidden());

    // Reset re-announces the shown docks.
    shelf->show();
    // Attached after show(), so a signal sent by show() itself is not counted as one from reset().
    QSignalSpy announced(shelf, &QDockWidget::visibilityChanged);
    gui()->dockBehavior()->reset();
    ASSERT_FALSE(announced.isEmpty());
    // The last signal decides, since it is the state in which listeners are left.
    EXPECT_TRUE(announced.last().at(0).toBool());
}

TEST_F(DockChromeTest, TheCurrentTabCarriesTheCloseButtonAndTheMenu)
{
    const TabbedPair pair = tabbedPair();
    QDockWidget* layers = pair.layers;
    QTabBar* bar = pair.bar;
    ASSERT_NE(bar, nullptr);
    const int shelfTab = tabOf(bar, "Shelf");
    const int layersTab = tabOf(bar, "Layers");
    ASSERT_EQ(bar->currentIndex(), shelfTab);
    // The close button is a widget set on the right side of the tab, so a tab without one returns
    // null here.
    auto* button = qobject_cast<QPushButton*>(bar->tabButton(shelfTab, QTabBar::RightSide));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), "closeButton");
    EXPECT_EQ(button->toolTip(), "Close View");
    EXPECT_EQ(bar->tabButton(layersTab, QTabBar::RightSide), nullptr);

    // Making Layers current has to move the button: it must leave the old tab as well as appear on
    // the new one.
    bar->setCurrentIndex(layersTab);
    settle();
    EXPECT_EQ(bar->tabButton(shelfTab, QTabBar::RightSide), nullptr);
    ASSERT_NE(bar->tabButton(layersTab, QTabBar::RightSide), nullptr);

    // A background tab opens no menu; the current one does, with shortcuts blocked meanwhile.
    EXPECT_FALSE(whileMenuOpen(
        [&] { send(bar, QEvent::MouseButtonPress, bar->tabRect(shelfTab).center(), Qt::RightButton, Qt::RightButton); },
        [](QMenu*) {}));
    QStringList entries;
    bool shortcutClaimed = false;
    EXPECT_TRUE(whileMenuOpen(
        [&] {
            send(bar, QEvent::MouseButtonPress, bar->tabRect(layersTab).center(), Qt::RightButton, Qt::RightButton);
        },
        [&](QMenu* menu) {
            for (QAction* action : menu->actions())
                entries << action->text();
            // Qt asks with ShortcutOverride whether a widget wants a key before it fires a
            // shortcut; an accepted event means the key is claimed. New events start out accepted,
            // so ignore() is needed for the answer to mean anything.
            QKeyEvent key(QEvent::ShortcutOverride, Qt::Key_Tab, Qt::NoModifier);
            key.ignore();
            QApplication::sendEvent(window(), &key);
            shortcutClaimed = key.isAccepted();
            menu->actions().at(1)->trigger(); // "Undock View"
        }));
    EXPECT_EQ(entries, QStringList({ "Close View", "Undock View" }));
    EXPECT_TRUE(shortcutClaimed);
    settle();
    EXPECT_TRUE(layers->isFloating());
    QKeyEvent after(QEvent::ShortcutOverride, Qt::Key_Tab, Qt::NoModifier);
    after.ignore();
    QApplication::sendEvent(window(), &after);
    EXPECT_FALSE(after.isAccepted()); // the blocker went with the menu
}

TEST_F(DockChromeTest, DoubleClickFloatsOnlyDockTabs)
{
    const TabbedPair pair = tabbedPair();
    QDockWidget* layers = pair.layers;
    QDockWidget* shelf = pair.shelf;
    QTabBar* bar = pair.bar;
    ASSERT_NE(bar, nullptr);
    // Layers is the background tab here, so the double click must act on the tab under the cursor,
    // whichever tab was current before.
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tabOf(bar, "Layers")).center());
    settle();
    EXPECT_TRUE(layers->isFloating());
    EXPECT_FALSE(shelf->isFloating());

    // An ordinary tab bar inside a dock: its tabs hold no dock, nothing floats.
    auto* tabs = new QTabBar;
    tabs->addTab(QStringLiteral("one"));
    // QMainWindow keeps the address of a tab's dock as a quintptr in the tab data. This value has
    // the same type but lies 8 bytes past Shelf, so dockForTab() can give null only by comparing
    // it with the existing docks; casting it back would yield a bad pointer.
    tabs->setTabData(0, QVariant::fromValue(reinterpret_cast<quintptr>(shelf) + 8)); // near, but not a dock
    shelf->setWidget(tabs);
    settle();
    EXPECT_EQ(gui()->dockBehavior()->dockForTab(tabs, 0), nullptr);
    QTest::mouseDClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    settle();
    EXPECT_FALSE(shelf->isFloating());
    EXPECT_FALSE(tabs->property("dockWidgetTabBar").toBool());
    EXPECT_EQ(tabs->tabButton(0, QTabBar::RightSide), nullptr);
}

TEST_F(DockChromeTest, ADraggedTabLeavesItsGroupBeyondTwentyPixels)
{
    const TabbedPair pair = tabbedPair();
    QDockWidget* layers = pair.layers;
    QDockWidget* shelf = pair.shelf;
    QTabBar* bar = pair.bar;
    ASSERT_NE(bar, nullptr);
    const int tab = tabOf(bar, "Shelf");
    const QPoint press = bar->tabRect(tab).center();
    // The cursor's offset within the tab. The floated dock's position must differ from the cursor
    // by just this much, so that it does not jump under the hand.
    const QPoint grab = press - bar->tabRect(tab).topLeft();
    send(bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // The last step ends 15 pixels beyond the bar's height, inside the limit. For a bar 24 high
    // pressed at y = 12, dy is 15 + 24 - 12 = 27 and the cursor is at y = 39.
    for (int dy : { 5, 10, 15 + bar->height() - press.y() }) {
        send(bar, QEvent::MouseMove, press + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
        settle();
    }
    EXPECT_FALSE(shelf->isFloating());
    EXPECT_EQ(window()->tabifiedDockWidgets(shelf).size(), 1);

    // One pixel past the twenty allowed: 45 for a bar 24 high.
    const QPoint outside(press.x(), bar->height() + 21);
    // Mapped before the move, because the bar may shift or hide once Shelf has left the group, and
    // the same point would then map elsewhere.
    const QPoint cursor = bar->mapToGlobal(outside);
    send(bar, QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton);
    settle();
    EXPECT_TRUE(shelf->isFloating());
    EXPECT_TRUE(titleBar(layers)->isContentShown()); // alone in its place again
    EXPECT_EQ(shelf->pos(), cursor - grab); // the same grab point
    send(bar, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
}

class QuickButtonsTest : public DockChromeTest
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        addStyleSearchPath();
        // The placement rules come from the style sheet, read when a button is made.
        qApp->setStyleSheet(QStringLiteral("Qvx--ToolButtonWithProperties { qproperty-toolbar_pos: 8; }"
                                           "Qvx--ToolButtonWithProperties#TextureSetsView { qproperty-toolbar_pos: 0; }"
                                           "Qvx--ToolButtonWithProperties#LayersStackView { qproperty-toolbar_pos: 2; }"
                                           "Qvx--ToolButtonWithProperties#history { qproperty-toolbar_pos: 9; }"
                                           "Qvx--ToolButtonWithProperties#Log_Window { qproperty-toolbar_pos: 10; }"));
        // Buttons that already exist have read their placement, so the GUI is built anew under the
        // style sheet. Destroying the old one first matters: the assignment alone would construct
        // the new object while the old one was still alive.
        destroyGui();
        gui_ = std::make_unique<K7GuiApplication_>();
    }
    void TearDown() override
    {
        DockChromeTest::TearDown();
        // The style sheet belongs to the application object and would otherwise reach the tests
        // that run next.
        qApp->setStyleSheet(QString());
    }
    QStringList buttonOrder() const
    {
        QStringList out;
        QToolBar* bar = gui()->quickButtons()->toolBar();
        // Follows the order of the tool bar's actions, which is the order on screen; actions with
        // no widget are skipped.
        for (QAction* action : bar->actions())
            if (QWidget* button = bar->widgetForAction(action))
                out << button->objectName();
        return out;
    }
    QIcon icon() const { return QApplication::style()->standardIcon(QStyle::SP_DirIcon); }
    // The widget in the tool bar that stands for the dock's action, needed for its position on
    // screen.
    QWidget* buttonOf(QDockWidget* dock) const
    {
        return gui()->quickButtons()->toolBar()->widgetForAction(gui()->quickButtons()->buttonAction(dock));
    }
};

TEST_F(QuickButtonsTest, ButtonsAreOrderedByTheStyleSheet)
{
    addDock("Foo", icon());
    addDock("LayersStackView", icon());
    addDock("Bar", icon());
    addDock("No icon");
    addDock("TextureSetsView", icon());
    addDock("Log Window", icon());
    // The positions are 0, 2, 8, 8, 9 and 10. Foo and Bar have no rule of their own, so both take
    // the general 8 and stay in the order they were added. The dock without an icon is absent, and
    // "history" is there though no dock of that name was added.
    EXPECT_EQ(
        buttonOrder(), QStringList({ "TextureSetsView", "LayersStackView", "Foo", "Bar", "history", "Log_Window" }));
    // A "#" selector cannot hold a blank, so the object name gets an underscore instead; without
    // it no rule could address such a button.
    ToolButtonWithProperties unranked(QStringLiteral("a b"));
    EXPECT_EQ(unranked.objectName(), "a_b");
    EXPECT_EQ(unranked.toolbarPosition(), 8);
}

TEST_F(QuickButtonsTest, AQuickWindowOpensBesideItsButtonAndRemembersItsSize)
{
    QDockWidget* layers = addDock("LayersStackView", icon());
    QDockWidget* shelf = addDock("Shelf", icon());
    start();
    // Closed first, because the button of a dock that is on show as an ordinary dock is hidden.
    layers->close();
    shelf->close();
    settle();
    QAction* action = gui()->quickButtons()->buttonAction(layers);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isVisible());

    action->trigger();
    settle();
    EXPECT_EQ(gui()->quickButtons()->quickWindow(), layers);
    EXPECT_TRUE(layers->isFloating());
    // The default size, used as nothing is stored for this dock yet.
    EXPECT_EQ(layers->size(), QSize(400, 700));
    EXPECT_TRUE(layers->property("quick_window").toBool());
    EXPECT_TRUE(action->isChecked());
    const QPoint buttonCorner = buttonOf(layers)->mapToGlobal(QPoint(0, 0));
    // QRect::right() is the last column inside the rectangle, so one is added to get the edge: x =
    // 100 and width 400 give right() = 499, and the button must start at 500.
    EXPECT_EQ(layers->geometry().right() + 1, buttonCorner.x()); // the bar is on the right
    EXPECT_EQ(layers->y(), buttonCorner.y());

    // A second quick window closes the first.
    gui()->quickButtons()->buttonAction(shelf)->trigger();
    settle();
    EXPECT_EQ(gui()->quickButtons()->quickWindow(), shelf);
    EXPECT_FALSE(layers->isVisible());
    EXPECT_FALSE(layers->property("quick_window").toBool());

    // Closing by the button stores the size under the dock's name, and the next opening must use
    // it in place of 400 x 700.
    shelf->resize(350, 500);
    settle();
    gui()->quickButtons()->buttonAction(shelf)->trigger(); // pressed again: closed
    settle();
    EXPECT_FALSE(shelf->isVisible());
    EXPECT_EQ(gui()->quickButtons()->floatingSizes().value("Shelf"), QSize(350, 500));
    gui()->quickButtons()->buttonAction(shelf)->trigger();
    settle();
    EXPECT_EQ(shelf->size(), QSize(350, 500));
    shelf->close();

    // The sizes survive a restart; "Reset UI" forgets them.
    destroyGui();
    // Read directly, with no GUI alive, to show that the size really reached the settings: one map
    // under a single key, from dock name to size.
    QSettings settings;
    EXPECT_EQ(settings.value("QuickButtons/floating_size").toMap().value("Shelf").toSize(), QSize(350, 500));
    gui_ = std::make_unique<K7GuiApplication_>();
    EXPECT_EQ(gui()->quickButtons()->floatingSizes().value("Shelf"), QSize(350, 500));
    gui()->resetUIAction()->trigger();
    EXPECT_TRUE(gui()->quickButtons()->floatingSizes().isEmpty());
}

TEST_F(QuickButtonsTest, AnInvalidStoredSizeGivesTheDefault)
{
    destroyGui();
    QSettings settings;
    // A negative width makes a QSize invalid. The value is written while no GUI exists, so the old
    // one cannot overwrite it on its way out and the new one finds it when constructed.
    settings.setValue("QuickButtons/floating_size", QVariantMap { { "Shelf", QSize(-1, 0) } });
    gui_ = std::make_unique<K7GuiApplication_>();
    QDockWidget* shelf = addDock("Shelf", icon());
    start();
    shelf->close();
    gui()->quickButtons()->buttonAction(shelf)->trigger();
    settle();
    EXPECT_EQ(shelf->size(), QSize(400, 700));
}

TEST_F(QuickButtonsTest, DraggingTheQuickWindowElevenPixelsMakesItAnOrdinaryDock)
{
    QDockWidget* shelf = addDock("Shelf", icon());
    start();
    shelf->close();
    QAction* action = gui()->quickButtons()->buttonAction(shelf);
    action->trigger();
    settle();
    ASSERT_EQ(gui()->quickButtons()->quickWindow(), shelf);
    const QPoint start = shelf->pos();
    shelf->move(start + QPoint(6, 4)); // 10 (Manhattan): still the quick window
    // The window system may carry out a move later, so the position is awaited before settle()
    // lets the quick button code react to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shelf->pos() == start + QPoint(6, 4); }, 2000));
    settle();
    EXPECT_EQ(gui()->quickButtons()->quickWindow(), shelf);
    // The distance counts from where the window opened, not from its last place: this step is a
    // single pixel, but 6 + 5 makes 11 from the start.
    shelf->move(start + QPoint(6, 5)); // 11
    ASSERT_TRUE(QTest::qWaitFor([&] { return shelf->pos() == start + QPoint(6, 5); }, 2000));
    settle();
    EXPECT_EQ(gui()->quickButtons()->quickWindow(), nullptr);
    // The dock is now on show as an ordinary one, so its button goes away while the window itself
    // stays open.
    EXPECT_FALSE(action->isVisible());
    EXPECT_TRUE(shelf->isVisible());
    EXPECT_FALSE(shelf->property("quick_window").toBool());

    // Saving the layout closes a quick window first.
    shelf->close();
    action->trigger();
    settle();
    ASSERT_EQ(gui()->quickButtons()->quickWindow(), shelf);
    window()->storeUIState();
    EXPECT_EQ(gui()->quickButtons()->quickWindow(), nullptr);
    EXPECT_FALSE(shelf->isVisible());
}

} // namespace
} // namespace Qvx::test
