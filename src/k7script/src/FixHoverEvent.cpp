#include "k7script/src/FixHoverEvent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

namespace Qvx {

FixHoverEvent::FixHoverEvent(QObject* parent)
    : QObject(parent)
{
}

FixHoverEvent::~FixHoverEvent() = default;

bool FixHoverEvent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Leave) {
        // Sent, not posted: the scene must drop its hover state before the leave goes on.
        QMouseEvent move(QEvent::MouseMove, QPointF(-1, -1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &move);
    }
    return false;
}

} // namespace Qvx
