#pragma once

#include "k7paint/src/ShellHost.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMap>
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
        // As the main window: a dock whose content was deleted takes the next content of its name.
        auto* dock = window.findChild<QDockWidget*>(widget->objectName());
        if (dock && dock->widget())
            return nullptr;
        if (!dock) {
            dock = new QDockWidget(&window);
            dock->setObjectName(widget->objectName());
            window.addDockWidget(area, dock);
        }
        dock->setWindowTitle(widget->windowTitle());
        dock->setWidget(widget);
        dockModes = modes;
        modesByDock[widget->objectName()] = modes;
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
    QMap<QString, int> modesByDock;
    QString dockIcon;
    std::function<QString(const QString&)> rewrite;
};
