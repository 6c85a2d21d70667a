/*
 * Working half of DockWidgetsBehavior, a QObject so that it can filter tab bar events and receive
 * signals.
 */
#pragma once

#include "k7applicationstate/src/DockWidgetsBehavior.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>

class QDockWidget;
class QMainWindow;
class QTabBar;

namespace Qvx {

class DockWidgetsBehavior::Impl_ : public QObject
{
    Q_OBJECT

public:
    explicit Impl_(QMainWindow* window);

    void install(QDockWidget* dock);
    void update();
    void reset();
    void updateTabBars();
    void updateCloseButtons(QTabBar* bar);
    QDockWidget* dockForTab(const QTabBar* bar, int index) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTabMenu(QTabBar* bar, int index, const QPoint& globalPos);
    bool tearOut(QTabBar* bar, const QPoint& pos, const QPoint& globalPos);

    // Replaced by each updateTabBars pass; an entry turns null when its bar is deleted.
    QList<QPointer<QTabBar>> knownTabBars_;
    QPointer<QMainWindow> mainWindow_;
    // Used only to test membership, never dereferenced.
    QSet<QDockWidget*> managedDocks_;
    // The left press on a tab, for tab bars that do not drag their tabs themselves.
    QPointer<QTabBar> pressedBar_;
    // In the coordinates of the pressed bar.
    QPoint pressPosition_;
    // Is -1 when the press hit no tab.
    int pressedIndex_ = -1;
};

} // namespace Qvx
