/*
 * Passes the shell services on to the GUI application and, from its construction on, is the host
 * that ShellHost::current() returns, unless another one replaces it.
 */
#include "k7paint/src/GuiShellHost.h"

#include "k7applicationstate/src/K7GuiApplication.h"

#include <QIcon>

namespace Qvx {

GuiShellHost::GuiShellHost(K7GuiApplication_& application)
    : application_(application)
{
    ShellHost::setCurrent(this);
}

GuiShellHost::~GuiShellHost()
{
    // A host installed later stays current when this one goes.
    if (ShellHost::current() == this)
        ShellHost::setCurrent(nullptr);
}

QWidget* GuiShellHost::mainWidget()
{
    return application_.mainWidget();
}

QStatusBar* GuiShellHost::statusBar()
{
    return application_.statusBar();
}

QDockWidget* GuiShellHost::addDockWidget(
    QWidget* widget, Qt::DockWidgetArea area, int modes, const QString& iconPath, int location)
{
    // A negative location becomes 0; cast straight to unsigned, -1 would turn into a huge number.
    return application_.addDockWidget(
        area, widget, modes, iconPath.isEmpty() ? QIcon() : QIcon(iconPath), unsigned(std::max(location, 0)));
}

void GuiShellHost::insertMenuBeforeHelp(QMenu* menu)
{
    application_.insertMenuBeforeHelp(menu);
}

QString GuiShellHost::styleSheetGradients(const QString& line)
{
    QString rewritten = line;
    K7GuiApplication_::styleSheetGradients(rewritten);
    return rewritten;
}

} // namespace Qvx
