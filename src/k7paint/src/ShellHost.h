#pragma once

#include <QString>
#include <Qt>

class QDockWidget;
class QMenu;
class QStatusBar;
class QWidget;

namespace Qvx {

// What the shell's services need of the main window: its status bar, its docks, its menu bar and its
// style-sheet preprocessing. The GUI application implements it and installs itself as the current host;
// without a host the services still work, only without a place on screen. Main thread only.
class ShellHost
{
public:
    virtual ~ShellHost();

    static ShellHost* current();
    // The host the shell services use from now on; null removes it. The caller keeps ownership.
    static void setCurrent(ShellHost* host);

    virtual QWidget* mainWidget() = 0;
    virtual QStatusBar* statusBar() = 0;
    // Docks `widget` (its title and object name become the dock's) in the UI modes `modes`; null when the
    // object name is already taken.
    virtual QDockWidget* addDockWidget(
        QWidget* widget, Qt::DockWidgetArea area, int modes, const QString& iconPath, int location)
        = 0;
    // Inserts `menu` in the menu bar in front of the Help menu.
    virtual void insertMenuBeforeHelp(QMenu* menu) = 0;
    // Rewrites one line of a style sheet before it is applied (the gradient shorthand); unchanged by default.
    virtual QString styleSheetGradients(const QString& line);
};

} // namespace Qvx
