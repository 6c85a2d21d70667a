#pragma once

#include <memory>

class QDockWidget;
class QMainWindow;
class QTabBar;

namespace Qvx {

// Dresses the docks of a main window: each gets a DockTitleBar, and the window's dock tab bars get a close
// button on the current tab, a context menu ("Close View", "Undock View") on the current tab, floating on
// double click and tear-out when a tab is dragged more than 20 px away from its bar. GUI thread only.
class DockWidgetsBehavior
{
public:
    explicit DockWidgetsBehavior(QMainWindow* mainWindow);
    ~DockWidgetsBehavior();
    DockWidgetsBehavior(const DockWidgetsBehavior&) = delete;
    DockWidgetsBehavior& operator=(const DockWidgetsBehavior&) = delete;

    // Once per dock; later calls for the same dock do nothing.
    void install(QDockWidget* dock);
    // Re-announces every shown dock, so title bars and tab bars follow a replaced layout.
    void reset();

    // The dock a tab stands for: only a dock child of the main window, whatever else the tab data holds.
    QDockWidget* dockForTab(const QTabBar* bar, int index) const;

    class Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
