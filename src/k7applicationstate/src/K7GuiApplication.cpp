/*
 * Builds the main window and its surroundings, then keeps lookup tables through which other code
 * adds menu entries, docks and tool bars. The constructor works in order of need: window, status
 * bar, menus, the two sorted submenus, tool bars, then the History dock, which uses nearly all of
 * these. The core application's start signal leads to show(), and its quit signal closes the
 * window. Qt parents own many of the widgets, so the tables hold guarded pointers that turn null
 * when a widget goes. The destructor takes things apart by hand, with the window near the end.
 */
#include "k7applicationstate/src/K7GuiApplication.h"

#include "k7applicationstate/src/CloseListener.h"
#include "k7applicationstate/src/CustomToolBar.h"
#include "k7applicationstate/src/DockWidgetsBehavior.h"
#include "k7applicationstate/src/DockWidgetsQuickButtonsManager.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/StatusLogger.h"
#include "k7settings/src/DefaultShortcuts.h"
#include "k7widgets/src/KeyboardShortcutsBlocker.h"
#include "k7widgets/src/OpacityBehavior.h"
#include "k7widgets/src/StyleProperties.h"
#include "log/src/LogManager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QSpinBox>
#include <QStatusBar>
#include <QUndoGroup>
#include <QUndoStack>
#include <QUndoView>
#include <QWheelEvent>
#include <algorithm>
#include <map>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("Application");
K7GuiApplication_* g_instance = nullptr;

// A function-local static, so a launcher can be set before the application object exists. While it
// is empty, restart() falls back to QProcess.
K7GuiApplication_::Launcher& restartLauncher()
{
    static K7GuiApplication_::Launcher launcher;
    return launcher;
}

unsigned locationOf(const QAction* action)
{
    // An action without the property reads as 0 and so sorts with the application's own entries.
    return action->property("location").toUInt();
}

// True when `a` sorts before `b` in the Views and Toolbars submenus.
bool ordersBefore(const QAction* a, const QAction* b)
{
    // The group decides first, then the text without regard to case: "Zoom" in group 0 comes
    // before "Alpha" in group 1. A separator has empty text and therefore leads its group.
    const unsigned la = locationOf(a);
    const unsigned lb = locationOf(b);
    if (la != lb)
        return la < lb;
    return a->text().toLower() < b->text().toLower();
}

struct MenuSpec
{
    int id;
    const char* objectName;
    const char* title;
};

// The order here is the order in the menu bar. Titles are only marked for translation and go
// through tr() in the constructor, so the context string must match the class name. Object names
// stay untranslated.
constexpr MenuSpec kMenus[] = {
    { K7GuiApplication_::FILE_MENU, "file", QT_TRANSLATE_NOOP("Qvx::K7GuiApplication_", "File") },
    { K7GuiApplication_::EDIT_MENU, "edit", QT_TRANSLATE_NOOP("Qvx::K7GuiApplication_", "Edit") },
    { K7GuiApplication_::MODE_MENU, "mode", QT_TRANSLATE_NOOP("Qvx::K7GuiApplication_", "Mode") },
    { K7GuiApplication_::WINDOW_MENU, "windows", QT_TRANSLATE_NOOP("Qvx::K7GuiApplication_", "Window") },
    { K7GuiApplication_::VIEWPORT_MENU, "viewport", QT_TRANSLATE_NOOP("Qvx::K7GuiApplication_", "Viewport") },
    { K7GuiApplication_::HELP_MENU, "help", QT_TRANSLATE_NOOP("Qvx::K7GuiApplication_", "Help") },
};

} // namespace

QString productDisplayName()
{
    return QStringLiteral("Tavrel Limnex");
}

struct K7GuiApplication_::Impl_
{
    // Declaration order is not destruction order: the destructor releases these explicitly.
    std::unique_ptr<K7MainWindow> mainWindow;
    // Looking up an unknown id in these maps gives a null pointer, which callers must expect.
    QMap<int, QPointer<QMenu>> menus;
    // The first appended action of each menu; later INSERT calls place their actions in front of
    // it.
    QMap<int, QPointer<QAction>> anchors;
    QMap<int, QPointer<CustomToolBar>> toolBars;
    // Owned here although the status bar is their Qt parent, so they must be deleted before the
    // window.
    std::map<int, std::unique_ptr<QWidget>> statusIndicators;
    int lastIndicatorId = 0;
    std::unique_ptr<QUndoGroup> undoGroup;
    QPointer<QUndoView> historyView;
    QMap<QString, QPointer<QDockWidget>> docks;
    QPointer<AlphabeticallyOrderedMenu> viewsMenu;
    QPointer<AlphabeticallyOrderedMenu> toolbarsMenu;
    QAction* hideUI = nullptr;
    QAction* resetUI = nullptr;
    // Set once quitting begins, so that a start signal still waiting in the queue doesn't show the
    // window.
    bool quitting = false;
    std::unique_ptr<DockWidgetsBehavior> dockBehavior;
    std::unique_ptr<DockWidgetsQuickButtonsManager> quickButtons;
    QPointer<StatusLogger> statusLogger;
    std::unique_ptr<KeyboardShortcutsBlocker> shortcutsBlocker;
    // (action, menu) pairs that already re-sort on change.
    QSet<QPair<QAction*, QMenu*>> orderedEntries;
};

K7GuiApplication_::K7GuiApplication_()
    : impl_(std::make_unique<Impl_>())
{
    // Set first, so instance() already answers for code that runs during the rest of the
    // construction. mainWindow() still gives null until the window is made below.
    g_instance = this;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    K7CoreApplication_* core = K7CoreApplication_::instance();
    // Closing a start-up dialog must not end the program while the main window is still hidden.
    // show() turns this back on.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Queued, so the window appears when control returns to the event loop and not inside the
    // signal. The flag is tested at delivery because a quit may have come in between.
    connect(
        core, &K7CoreApplication_::applicationStarted, this,
        [this] {
            if (!impl_->quitting)
                show();
        },
        Qt::QueuedConnection);
    connect(core, &K7CoreApplication_::applicationAboutToQuit, this, [this] {
        impl_->quitting = true;
        // Detached before close(), so the listener has no part in this last close. The other
        // windows are closed only if the main window accepted.
        impl_->mainWindow->setCloseListener(nullptr);
        if (impl_->mainWindow->close())
            QApplication::closeAllWindows();
    });

    impl_->mainWindow = std::make_unique<K7MainWindow>();
    K7MainWindow* window = impl_->mainWindow.get();
    connect(window, &K7MainWindow::uiModeChanged, this, &K7GuiApplication_::uiModeChanged);
    impl_->dockBehavior = std::make_unique<DockWidgetsBehavior>(window);

    auto* statusBar = new QStatusBar();
    window->setStatusBar(statusBar);
    impl_->statusLogger = new StatusLogger();
    // The logger takes index 0 of the permanent widgets; addStatusIndicator() relies on this when
    // it inserts at index 1.
    statusBar->addPermanentWidget(impl_->statusLogger, 0);

    for (const MenuSpec& spec : kMenus) {
        QMenu* menu = window->menuBar()->addMenu(tr(spec.title));
        menu->setObjectName(QString::fromLatin1(spec.objectName));
        menu->setToolTipsVisible(true);
        impl_->menus.insert(spec.id, menu);
    }

    auto* separator = new QAction(this);
    separator->setSeparator(true);
    // As the first APPEND to this menu, the separator becomes its anchor. Views, Toolbars and
    // later INSERT actions land above it, while Hide UI and Reset UI are appended below.
    addActionToMenu(WINDOW_MENU, separator, APPEND);

    QMenu* windowMenu = impl_->menus.value(WINDOW_MENU);
    // Both submenus must exist before the first tool bar or dock is added, because
    // insertActionOrdered() does nothing with a null menu.
    for (QPointer<AlphabeticallyOrderedMenu>* slot : { &impl_->viewsMenu, &impl_->toolbarsMenu }) {
        const bool views = slot == &impl_->viewsMenu;
        auto* submenu
            = new AlphabeticallyOrderedMenu(views ? QStringLiteral("Views") : QStringLiteral("Toolbars"), window);
        QAction* groupSeparator = submenu->addSeparator();
        // Placed in group 1 with empty text, the separator sorts after the entries of group 0 and
        // before those of group 1, so ordered insertion keeps it between the two.
        groupSeparator->setProperty("location", 1u);
        windowMenu->insertMenu(impl_->anchors.value(WINDOW_MENU), submenu);
        *slot = submenu;
    }

    addToolBar(Qt::LeftToolBarArea, createToolBar(TOOLS_TOOLBAR, tr("Tools"), QStringLiteral("tools_toolbar")),
        K7MainWindow::EDITION_MODE, 0);
    addToolBar(Qt::TopToolBarArea, createToolBar(PLUGINS_TOOLBAR, tr("Plugins"), QStringLiteral("plugin_toolbar")),
        K7MainWindow::EDITION_MODE | K7MainWindow::VISUALISATION_MODE, 0);

    impl_->hideUI = new QAction(tr("Hide UI"), this);
    impl_->hideUI->setObjectName(QStringLiteral("HIDE_UI"));
    impl_->hideUI->setCheckable(true);
    impl_->hideUI->setChecked(false);
    // triggered comes from the user's choice and not from setChecked(), so updating the check mark
    // in code doesn't call the slot again.
    connect(impl_->hideUI, &QAction::triggered, this, &K7GuiApplication_::hideUI);
    addActionToMenu(WINDOW_MENU, impl_->hideUI, APPEND);
    registerDefaultShortcut(impl_->hideUI);

    impl_->resetUI = new QAction(tr("Reset UI"), this);
    connect(impl_->resetUI, &QAction::triggered, this, &K7GuiApplication_::resetCurrentUIState);
    addActionToMenu(WINDOW_MENU, impl_->resetUI, APPEND);

    impl_->quickButtons = std::make_unique<DockWidgetsQuickButtonsManager>(window);
    addToolBar(Qt::RightToolBarArea, impl_->quickButtons->toolBar(),
        K7MainWindow::EDITION_MODE | K7MainWindow::VISUALISATION_MODE, 0);
    // The quick window is closed before the layout is saved, so the state is taken without it.
    connect(window, &K7MainWindow::uiStateAboutToBeSaved, this, [this] { impl_->quickButtons->closeQuickWindow(); });

    impl_->undoGroup = std::make_unique<QUndoGroup>();
    impl_->historyView = new QUndoView(impl_->undoGroup.get());
    impl_->historyView->setWindowTitle(tr("History"));
    impl_->historyView->setObjectName(QStringLiteral("history"));
    QMenu* editMenu = impl_->menus.value(EDIT_MENU);
    // The view is the parent of both actions, so they go when it is deleted. They act on whichever
    // stack is active in the group.
    QAction* undo = impl_->undoGroup->createUndoAction(impl_->historyView, QString());
    undo->setObjectName(QStringLiteral("UNDO"));
    registerDefaultShortcut(undo);
    editMenu->addAction(undo);
    QAction* redo = impl_->undoGroup->createRedoAction(impl_->historyView, QString());
    redo->setObjectName(QStringLiteral("REDO"));
    registerDefaultShortcut(redo);
    editMenu->addAction(redo);
    // Needs the Views submenu, the dock behaviour and the quick buttons made above, since
    // addDockWidget() uses all three. The dock starts hidden.
    if (QDockWidget* history = addDockWidget(Qt::RightDockWidgetArea, impl_->historyView, K7MainWindow::EDITION_MODE,
            QIcon(QStringLiteral("style:ImagesGUI/dock_history.svg")), 0))
        history->hide();

    impl_->shortcutsBlocker = KeyboardShortcutsBlocker::createInstance();
}

K7GuiApplication_::~K7GuiApplication_()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    K7CoreApplication_::destroyInstance();
    // The helpers were built on the window, so they are released while it still exists.
    impl_->quickButtons.reset(); // saves the floating sizes
    impl_->dockBehavior.reset();
    impl_->docks.clear();
    // The view shows the group's active stack and therefore goes first. The guarded pointer is
    // null if the view is already gone, and deleting null does nothing.
    delete impl_->historyView.data();
    impl_->undoGroup.reset();
    // These are also children of the status bar. Deleting them now detaches them; if the window
    // went first, it would delete them and the map would do so again.
    impl_->statusIndicators.clear();
    impl_->orderedEntries.clear();
    impl_->menus.clear();
    impl_->anchors.clear();
    impl_->toolBars.clear();
    impl_->shortcutsBlocker.reset();
    // Deleting the window destroys toggle actions, whose destroyed handlers still reach into
    // impl_. That is why impl_ is released only afterwards.
    impl_->mainWindow.reset();
    impl_.reset();
    if (g_instance == this)
        g_instance = nullptr;
}

K7GuiApplication_* K7GuiApplication_::instance()
{
    return g_instance;
}

K7MainWindow* K7GuiApplication_::mainWindow() const
{
    return impl_->mainWindow.get();
}

QWidget* K7GuiApplication_::mainWidget() const
{
    return impl_->mainWindow.get();
}

K7MainWindow::UIMode K7GuiApplication_::uiMode() const
{
    return impl_->mainWindow->uiMode();
}

QStatusBar* K7GuiApplication_::statusBar() const
{
    return impl_->mainWindow->statusBar();
}

void K7GuiApplication_::setCloseListener(CloseListener* listener)
{
    impl_->mainWindow->setCloseListener(listener);
}

void K7GuiApplication_::setCentralWidget(QWidget* widget)
{
    impl_->mainWindow->setCentralWidget(widget);
}

void K7GuiApplication_::addUndoStack(QUndoStack* stack, bool active)
{
    // The stack has to join the group before setActive(), which has no effect on a stack without
    // one. Passing false leaves the stack that is active now in place.
    impl_->undoGroup->addStack(stack);
    stack->setActive(active);
}

void K7GuiApplication_::showStatusMessage(const QString& text, int seconds)
{
    // Qt counts in milliseconds, so 3 becomes 3000. With 0 the message stays until it is cleared
    // or replaced.
    statusBar()->showMessage(text, seconds * 1000);
}

int K7GuiApplication_::addStatusIndicator(const QString& text)
{
    auto widget = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(widget.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QPixmap light(10, 10);
    light.fill(QColor(48, 178, 156));
    auto* icon = new QLabel(widget.get());
    icon->setPixmap(light);
    layout->addWidget(icon);
    layout->addWidget(new QLabel(text, widget.get()));
    // Ids start at 1 and aren't reused after removal, so 0 never names an indicator.
    const int id = ++impl_->lastIndicatorId;
    // Index 1 is just after the logger, so a new indicator pushes older ones further along. The
    // bar becomes the widget's parent, but the map keeps ownership.
    statusBar()->insertPermanentWidget(1, widget.get(), 0);
    impl_->statusIndicators[id] = std::move(widget);
    // Painted before the caller's long operation blocks the loop.
    QCoreApplication::processEvents();
    return id;
}

void K7GuiApplication_::removeStatusIndicator(int id)
{
    // Erasing deletes the widget, which also takes it out of the status bar. An unknown id does
    // nothing.
    impl_->statusIndicators.erase(id);
}

QMenu* K7GuiApplication_::menu(int id) const
{
    return impl_->menus.value(id);
}

QMenu* K7GuiApplication_::viewsMenu() const
{
    return impl_->viewsMenu;
}

QMenu* K7GuiApplication_::toolbarsMenu() const
{
    return impl_->toolbarsMenu;
}

QToolBar* K7GuiApplication_::toolBar(int id) const
{
    return impl_->toolBars.value(id);
}

QAction* K7GuiApplication_::hideUIAction() const
{
    return impl_->hideUI;
}

QAction* K7GuiApplication_::resetUIAction() const
{
    return impl_->resetUI;
}

DockWidgetsBehavior* K7GuiApplication_::dockBehavior() const
{
    return impl_->dockBehavior.get();
}

DockWidgetsQuickButtonsManager* K7GuiApplication_::quickButtons() const
{
    return impl_->quickButtons.get();
}

// ---- slots

void K7GuiApplication_::show()
{
    K7MainWindow* window = impl_->mainWindow.get();
    // Giving the corners to the left and right areas lets side docks use the full height, with top
    // and bottom docks fitted between them.
    window->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    window->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    window->setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    window->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    window->setDockNestingEnabled(true);
    window->restoreGeometry();
    window->restoreUIState(K7MainWindow::EDITION_MODE);
    window->show();
    // Applied a second time now that the window is visible; the first call gave it the edition
    // layout to appear with.
    window->restoreUIState(K7MainWindow::EDITION_MODE);
    // From here on, closing the last window ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

void K7GuiApplication_::hideUI(bool checked)
{
    {
        // The slot may also be called from code, so the check mark is set here to match. The
        // blocker keeps that change from sending signals.
        const QSignalBlocker blocker(impl_->hideUI);
        impl_->quickButtons->closeQuickWindow();
        impl_->hideUI->setChecked(checked);
        impl_->mainWindow->hideUI(checked);
    }
    // While the interface is hidden, docks can't be toggled from the Views submenu and the layout
    // can't be reset.
    impl_->viewsMenu->menuAction()->setEnabled(!checked);
    impl_->resetUI->setEnabled(!checked);
}

void K7GuiApplication_::switchToUIMode(K7MainWindow::UIMode mode)
{
    // Asking for the current mode changes nothing, not even a hidden interface.
    if (mode == impl_->mainWindow->uiMode())
        return;
    // An empty settings key marks a value that isn't a known mode. This is tested before anything
    // is changed.
    if (K7MainWindow::settingsKey(mode).isEmpty()) {
        logDebugError(QStringLiteral("K7 Main Window")).noquote() << "Unknown UI mode" << int(mode);
        return;
    }
    {
        // The interface is brought back first, so the new mode starts unhidden with its menu
        // entries enabled, the same state hideUI(false) leaves.
        const QSignalBlocker blocker(impl_->hideUI);
        impl_->quickButtons->closeQuickWindow();
        impl_->hideUI->setChecked(false);
        impl_->mainWindow->hideUI(false);
        impl_->viewsMenu->menuAction()->setEnabled(true);
        impl_->resetUI->setEnabled(true);
    }
    impl_->mainWindow->switchToUIMode(mode);
}

void K7GuiApplication_::resetCurrentUIState()
{
    impl_->mainWindow->restoreDefaultUIState(impl_->mainWindow->uiMode());
    impl_->dockBehavior->reset();
    impl_->quickButtons->clearFloatingSizes();
}

bool K7GuiApplication_::closeMainWindow()
{
    // close() gives false when the window refuses, for example when the user cancels. The
    // remaining windows then stay open.
    if (!impl_->mainWindow->close())
        return false;
    QApplication::closeAllWindows();
    return true;
}

void K7GuiApplication_::quit()
{
    closeMainWindow();
}

void K7GuiApplication_::restart()
{
    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program itself, which is passed separately: { "app", "a", "b" }
    // becomes { "a", "b" }.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    // A refused close cancels the restart, so a second copy is never started beside a window that
    // stays open.
    if (!closeMainWindow())
        return;
    const QString program = QCoreApplication::applicationFilePath();
    if (restartLauncher())
        restartLauncher()(program, arguments);
    else
        QProcess::startDetached(program, arguments);
}

void K7GuiApplication_::setRestartLauncher(Launcher launcher)
{
    restartLauncher() = std::move(launcher);
}

bool K7GuiApplication_::eventFilter(QObject* watched, QEvent* event)
{
    // A wheel turn over a value field scrolls the panel; it never changes the value.
    if (event->type() == QEvent::Wheel
        && (qobject_cast<QComboBox*>(watched) || qobject_cast<QDoubleSpinBox*>(watched)
            || qobject_cast<QSpinBox*>(watched))) {
        // Ignoring the event lets Qt offer it to the parent widget, while returning true keeps it
        // from the field. Both are needed: one for the panel to scroll, the other for the value to
        // stay.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- registry

void K7GuiApplication_::addActionToMenu(int menuId, QAction* action, int mode)
{
    QMenu* menu = impl_->menus.value(menuId);
    if (!menu || !action)
        return;
    // Null until the first APPEND, and null again if the anchor action was deleted; the next
    // APPEND then supplies a new one.
    QAction* anchor = impl_->anchors.value(menuId);
    // For example, INSERT A, APPEND B, INSERT C, APPEND D gives A, C, B, D: A finds no anchor and
    // is simply added, B becomes the anchor, and C goes in front of it. Other modes add nothing.
    if (mode == INSERT) {
        if (anchor)
            menu->insertAction(anchor, action);
        else
            menu->addAction(action);
    } else if (mode == APPEND) {
        menu->addAction(action);
        if (!anchor)
            impl_->anchors.insert(menuId, action);
    }
}

void K7GuiApplication_::insertMenuBeforeHelp(QMenu* menu)
{
    QMenu* help = impl_->menus.value(HELP_MENU);
    // Each new menu goes directly before Help, so menus added in turn keep their order. Without a
    // Help menu the null position means the end.
    impl_->mainWindow->menuBar()->insertMenu(help ? help->menuAction() : nullptr, menu);
}

QDockWidget* K7GuiApplication_::addDockWidget(
    Qt::DockWidgetArea area, QWidget* content, int mode, const QIcon& icon, unsigned location)
{
    if (!content)
        return nullptr;
    if (content->windowTitle().isEmpty()) {
        logDebugError(kChannel).noquote() << "Adding a dock widget without title.";
        content->setWindowTitle(QStringLiteral("Untitled"));
    }
    if (content->objectName().isEmpty()) {
        logDebugError(kChannel).noquote() << "Adding a dock widget without object name." << content->windowTitle();
        content->setObjectName(content->windowTitle());
    }
    K7MainWindow* window = impl_->mainWindow.get();
    // A dock outlives its content. If the content was deleted, adding one with the same object
    // name fills the old dock again, which keeps its place, mode and group; the area, mode and
    // location passed now are not used.
    QPointer<QDockWidget> dock = impl_->docks.value(content->objectName());
    if (!dock) {
        dock = new QDockWidget(); // the main window owns it from addDockWidget/restoreDockWidget on
        dock->setProperty("mode", mode);
        dock->setObjectName(content->objectName());
        impl_->dockBehavior->install(dock);
        // Only docks with an icon get a quick button.
        if (!icon.isNull())
            impl_->quickButtons->addDock(dock);
        impl_->docks.insert(content->objectName(), dock);
        // A place restored by the window wins; the requested area is used only when there is none.
        if (!window->restoreDockWidget(dock))
            window->addDockWidget(area, dock);
        // Must precede the ordered insertion, which sorts by it. The text is still empty at that
        // point; syncDockTitle() sets it below, and the change handler then moves the entry to its
        // proper place.
        dock->toggleViewAction()->setProperty("location", location);
        insertActionOrdered(impl_->viewsMenu, dock->toggleViewAction());
    } else if (dock->widget()) {
        logDebugError(kChannel).noquote() << "Dock widget name already taken." << content->windowTitle();
        // The name belongs to a dock with live content. The new content has not been taken over
        // and remains the caller's.
        return nullptr;
    }
    dock->setWidget(content);
    QPointer<QDockWidget> guarded = dock;
    connect(content, &QWidget::windowTitleChanged, dock, [this, guarded](const QString& title) {
        if (guarded)
            syncDockTitle(guarded, title);
    });
    syncDockTitle(dock, content->windowTitle());
    dock->setWindowIcon(icon);
    return dock;
}

void K7GuiApplication_::syncDockTitle(QDockWidget* dock, const QString& title)
{
    // The title gets a space on each side, so "History" becomes " History ". Qt copies a dock's
    // title to its toggle action, so the plain text must be set afterwards, or the entry would
    // sort by its leading space.
    dock->setWindowTitle(QStringLiteral(" %1 ").arg(title));
    dock->toggleViewAction()->setText(title);
}

void K7GuiApplication_::addToolBar(Qt::ToolBarArea area, QToolBar* bar, int mode, unsigned location)
{
    if (!bar)
        return;
    if (bar->windowTitle().isEmpty()) {
        logDebugError(kChannel).noquote() << "Adding a toolbar without title.";
        bar->setWindowTitle(tr("Untitled"));
    }
    if (bar->objectName().isEmpty()) {
        logDebugError(kChannel).noquote() << "Adding a toolbar without object name." << bar->windowTitle();
        bar->setObjectName(bar->windowTitle());
    }
    // Mode and location are set before the bar is registered, because the ordered insertion below
    // reads the location.
    bar->setProperty("mode", mode);
    bar->toggleViewAction()->setProperty("location", location);
    insertActionOrdered(impl_->toolbarsMenu, bar->toggleViewAction());
    impl_->mainWindow->addToolBar(area, bar);
    // The unique connection keeps a bar that is added again from refreshing the padding twice per
    // signal.
    if (auto* custom = qobject_cast<CustomToolBar*>(bar))
        connect(custom, &CustomToolBar::toolbarsNeedRefresh, this, &K7GuiApplication_::refreshToolBarPadding,
            Qt::UniqueConnection);
}

CustomToolBar* K7GuiApplication_::createToolBar(int id, const QString& title, const QString& objectName)
{
    auto* bar = new CustomToolBar(title); // owned by the main window once added
    bar->setObjectName(objectName);
    // Only registers the bar under its id; the caller still has to pass it to addToolBar() to
    // place it in the window.
    impl_->toolBars.insert(id, bar);
    return bar;
}

CustomToolBar* K7GuiApplication_::addCustomToolBar(
    Qt::ToolBarArea area, const QString& title, const QString& objectName, int mode, unsigned location)
{
    auto* bar = new CustomToolBar(title); // owned by the main window once added
    bar->setObjectName(objectName);
    // This bar has no id, so toolBar() can't find it.
    addToolBar(area, bar, mode, location);
    return bar;
}

void K7GuiApplication_::addActionToToolBar(int id, QAction* action, const QString& objectName)
{
    QToolBar* bar = impl_->toolBars.value(id);
    if (!bar || !action)
        return;
    bar->addAction(action);
    // The bar makes the button while adding the action, so it can be named and styled only now.
    if (QWidget* button = bar->widgetForAction(action)) {
        button->setObjectName(objectName);
        Style::installOpacityBehavior(button);
    }
}

void K7GuiApplication_::addWidgetToToolBar(int id, QWidget* widget)
{
    QToolBar* bar = impl_->toolBars.value(id);
    if (!bar || !widget)
        return;
    bar->addWidget(widget);
    // A widget can have only one graphics effect, so one that brings its own is left as it is.
    if (!widget->graphicsEffect())
        Style::installOpacityBehavior(widget);
}

void K7GuiApplication_::insertActionOrdered(QMenu* menu, QAction* action)
{
    if (!menu || !action)
        return;
    const QPair<QAction*, QMenu*> entry(action, menu);
    // The handlers are connected once per pair. When the change handler calls this method again,
    // it only finds the new position.
    if (!impl_->orderedEntries.contains(entry)) {
        impl_->orderedEntries.insert(entry);
        QPointer<QMenu> guardedMenu = menu;
        // The menu drops every connection of an action it removes, so the handler belongs to this object.
        connect(action, &QAction::changed, this, [this, guardedMenu, action] {
            if (!guardedMenu)
                return;
            guardedMenu->removeAction(action);
            insertActionOrdered(guardedMenu, action);
        });
        // Forgetting the pair matters because a later action could get the same address and would
        // then be taken for one already connected.
        connect(action, &QObject::destroyed, this, [this, entry] {
            if (impl_)
                impl_->orderedEntries.remove(entry);
        });
    }
    QList<QAction*> existing = menu->actions();
    // The action is left out of the search, so it isn't compared with itself and its old place has
    // no influence.
    existing.removeAll(action);
    // Finds the first entry that must follow the action; equal entries stay ahead of it. With
    // Assets, History, separator, Bake, where Bake is in group 1, Layers in group 0 stops at the
    // separator and goes in before it. The search relies on the menu being sorted already.
    const auto place = std::upper_bound(existing.begin(), existing.end(), action, ordersBefore);
    menu->insertAction(place == existing.end() ? nullptr : *place, action);
}

void K7GuiApplication_::refreshToolBarPadding()
{
    K7MainWindow* window = impl_->mainWindow.get();
    const QList<QToolBar*> bars = window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    // First pass: the lowest coordinate in each tool bar area, counting only visible docked bars.
    // Vertical bars are measured by y, the others by x.
    QMap<int, int> smallest;
    const auto coordinate = [](QToolBar* bar) { return bar->orientation() == Qt::Vertical ? bar->y() : bar->x(); };
    for (QToolBar* bar : bars) {
        bar->setProperty("addPadding", false);
        if (bar->isFloating() || !bar->isVisible())
            continue;
        const int area = window->toolBarArea(bar);
        const int c = coordinate(bar);
        if (!smallest.contains(area) || c < smallest.value(area))
            smallest.insert(area, c);
    }
    for (QToolBar* bar : bars) {
        // Second pass: bars at their area's lowest coordinate get the padding. With x at 0 and 120
        // only the first does, while bars in two rows that both start at 0 both do.
        if (!bar->isFloating() && bar->isVisible() && coordinate(bar) == smallest.value(window->toolBarArea(bar)))
            bar->setProperty("addPadding", true);
        // Style sheets don't notice a changed dynamic property by themselves, so each bar is
        // polished again, including those that just lost the padding.
        repolishWidget(bar);
    }
}

} // namespace Qvx
