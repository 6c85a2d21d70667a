#pragma once

#include "k7applicationstate/src/K7MainWindow.h"

#include <QIcon>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QDockWidget;
class QMenu;
class QStatusBar;
class QToolBar;
class QUndoStack;

namespace Qvx {

class CloseListener;
class CustomToolBar;
class DockWidgetsBehavior;
class DockWidgetsQuickButtonsManager;

// The product's display name: dialog titles, exported log names, message boxes.
QString productDisplayName();

// The one object that owns the main window and everything around it: the six main menus, the built-in tool
// bars, the History dock, "Hide UI" and "Reset UI", the dock quick buttons and the status bar. Every other
// part of the program reaches menus, tool bars and docks through it. Docks and tool bars are identified by
// their object names and carry the modes they exist in ("mode"); their toggle actions carry their group in
// the Views and Toolbars submenus ("location": 0 the application's, 1 plug-ins'). Registration problems
// are debug errors on the channel "Application", never shown to the user.
//
// A plain QObject, created once at start-up; it creates the core application when none exists and
// destroys it when it goes. GUI thread only.
class K7GuiApplication_ : public QObject
{
    Q_OBJECT

public:
    enum MenuId
    {
        FILE_MENU = 0,
        EDIT_MENU = 1,
        MODE_MENU = 2,
        WINDOW_MENU = 3,
        VIEWPORT_MENU = 4,
        HELP_MENU = 5,
    };
    enum ToolBarId
    {
        TOOLS_TOOLBAR = 0,
        PLUGINS_TOOLBAR = 1,
    };
    // addActionToMenu: 0 inserts before the menu's anchor, 1 appends (the first append becomes the anchor).
    enum MenuInsertion
    {
        INSERT = 0,
        APPEND = 1,
    };

    K7GuiApplication_();
    ~K7GuiApplication_() override;

    static K7GuiApplication_* instance();

    K7MainWindow* mainWindow() const;
    QWidget* mainWidget() const;
    K7MainWindow::UIMode uiMode() const;
    QStatusBar* statusBar() const;
    void setCloseListener(CloseListener* listener);
    void setCentralWidget(QWidget* widget);
    void addUndoStack(QUndoStack* stack, bool active);
    void showStatusMessage(const QString& text, int seconds);
    int addStatusIndicator(const QString& text);
    void removeStatusIndicator(int id);

    QMenu* menu(int id) const;
    QMenu* viewsMenu() const;
    QMenu* toolbarsMenu() const;
    QToolBar* toolBar(int id) const;
    QAction* hideUIAction() const;
    QAction* resetUIAction() const;
    DockWidgetsBehavior* dockBehavior() const;
    DockWidgetsQuickButtonsManager* quickButtons() const;

    void addActionToMenu(int menuId, QAction* action, int mode);
    void insertMenuBeforeHelp(QMenu* menu);
    QDockWidget* addDockWidget(
        Qt::DockWidgetArea area, QWidget* content, int mode, const QIcon& icon = QIcon(), unsigned location = 0);
    void addToolBar(Qt::ToolBarArea area, QToolBar* bar, int mode, unsigned location);
    CustomToolBar* createToolBar(int id, const QString& title, const QString& objectName);
    CustomToolBar* addCustomToolBar(
        Qt::ToolBarArea area, const QString& title, const QString& objectName, int mode, unsigned location);
    void addActionToToolBar(int id, QAction* action, const QString& objectName);
    void addWidgetToToolBar(int id, QWidget* widget);
    void insertActionOrdered(QMenu* menu, QAction* action);

    // How restart() starts the program again (program, arguments); QProcess::startDetached by default.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    static void setRestartLauncher(Launcher launcher);

    // Rewrites one style-sheet line in the gradient shorthand, for example
    // "background: qlineargradient(top bottom, #fff 0%, #000 100%);", into Qt's coordinate form (indentation
    // dropped); leaves any other line as it is. The shorthand must fill the whole line.
    static void styleSheetGradients(QString& line);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void uiModeChanged();

public slots:
    void quit();
    void restart();
    void hideUI(bool checked);
    void switchToUIMode(Qvx::K7MainWindow::UIMode mode);
    void refreshToolBarPadding();

private slots:
    void show();
    void resetCurrentUIState();

private:
    void syncDockTitle(QDockWidget* dock, const QString& title);
    bool closeMainWindow();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

using K7GuiApplication = K7GuiApplication_;

} // namespace Qvx
