#pragma once

#include "k7paint/src/ShellHost.h"

namespace Qvx {

class K7GuiApplication_;

// The shell services' host in the running application: the GUI application's main window, its status bar,
// dock registry and menu bar. It installs itself as the current host for its lifetime. Main thread only.
class GuiShellHost : public ShellHost
{
public:
    explicit GuiShellHost(K7GuiApplication_& application);
    ~GuiShellHost() override;

    QWidget* mainWidget() override;
    QStatusBar* statusBar() override;
    QDockWidget* addDockWidget(
        QWidget* widget, Qt::DockWidgetArea area, int modes, const QString& iconPath, int location) override;
    void insertMenuBeforeHelp(QMenu* menu) override;
    // K7GuiApplication_::styleSheetGradients on a copy of the line.
    QString styleSheetGradients(const QString& line) override;

private:
    K7GuiApplication_& application_;
};

} // namespace Qvx
