/*
 * Reads and resets the drag state that QTabBar keeps in its private Qt class, which ties this code
 * to Qt's internal layout.
 */
#include "platform/qtprivate/src/TabBarInternals.h"

#include <QTabBar>
#include <QtWidgets/private/qtabbar_p.h>

namespace Qvx::QtPrivate {

namespace {
QTabBarPrivate* privateOf(const QTabBar* bar)
{
    return static_cast<QTabBarPrivate*>(QObjectPrivate::get(const_cast<QTabBar*>(bar)));
}
} // namespace

// A null bar yields the default result: no drag, index -1.
TabDrag tabDrag(const QTabBar* bar)
{
    TabDrag drag;
    if (!bar)
        return drag;
    const QTabBarPrivate* d = privateOf(bar);
    drag.inProgress = d->dragInProgress;
    drag.startPosition = d->dragStartPosition;
    drag.index = d->pressedIndex;
    return drag;
}

void finishTabDrag(QTabBar* bar, int index)
{
    if (!bar)
        return;
    QTabBarPrivate* d = privateOf(bar);
#if QT_CONFIG(animation)
    for (QTabBarPrivate::Tab& tab : d->tabList)
        if (tab.animation)
            tab.animation->stop();
#endif
    // An index outside the tab list skips only the move; the drag state below is reset either way.
    if (index >= 0 && index < d->tabList.size())
        d->moveTabFinished(index);
    d->dragInProgress = false;
    d->pressedIndex = -1;
}

} // namespace Qvx::QtPrivate
