#pragma once

#include <QPoint>

class QTabBar;

namespace Qvx::QtPrivate {

// The tab bar's own drag of a movable tab: whether one runs, where it started (tab-bar coordinates) and
// the tab it started on.
struct TabDrag
{
    bool inProgress = false;
    QPoint startPosition;
    int index = -1;
};

TabDrag tabDrag(const QTabBar* bar);

// Stops every running slide animation of the bar and ends its pending move of tab `index`, so that the tab
// can leave the bar in the middle of a drag without the bar finishing the move later. GUI thread only.
void finishTabDrag(QTabBar* bar, int index);

} // namespace Qvx::QtPrivate
