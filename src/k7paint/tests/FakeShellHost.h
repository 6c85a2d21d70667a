#pragma once

#include "k7paint/src/ShellHost.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <memory>

// A main window with a status bar, docks and a Help menu, standing in for the GUI application; installed
// as the current host for the fixture's lifetime.
class FakeShellHost : public Qvx::ShellHost
{
public:
    FakeShellHost()
    {
        help = window.menuBar()->addMenu(QStringLiteral("Help"));
        setCurrent(this);
    }
    ~FakeShellHost() override { setCurrent(nullptr); }

    QWidget* mainWidget() override { return &window; }
    QStatusBar* statusBar() override { return window.statusBar(); }
    QDockWidget* addDockWidget(
        QWidget* widget, Qt::DockWidgetArea area, int modes, const QString& iconPath, int) override
    {
        if (window.findChild<QDockWidget*>(widget->objectName()))
            return nullptr;
        auto* dock = new QDockWidget(widget->windowTitle(), &window);
        dock->setObjectName(widget->objectName());
        dock->setWidget(widget);
        window.addDockWidget(area, dock);
        dockModes = modes;
        dockIcon = iconPath;
        return dock;
    }
    void insertMenuBeforeHelp(QMenu* menu) override
    {
        menu->setParent(window.menuBar(), menu->windowFlags());
        window.menuBar()->insertMenu(help->menuAction(), menu);
    }
    QString styleSheetGradients(const QString& line) override { return rewrite ? rewrite(line) : line; }

    QMainWindow window;
    QMenu* help = nullptr;
    int dockModes = 0;
    QString dockIcon;
    std::function<QString(const QString&)> rewrite;
};
