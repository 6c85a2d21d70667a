/*
 * Drives auto-scrolling with one timer that plays two parts: first the wait for the cursor to
 * rest, then the pace of the steps. dragMoved records the resting place and starts the wait; each
 * timeout runs step, which scrolls once and keeps the timer going or stops it. Nothing starts
 * until setAutoScrollEnabled(true) is called.
 */
#include "k7widgets/src/ScrollAreaTarget.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace Qvx {

namespace {
constexpr int kRestDelayMs = 200;
constexpr int kStepIntervalMs = 40;
constexpr int kSlowStep = 10;
constexpr int kFastStep = 20;
// At 40 ms and 10 pixels each, the slow phase lasts about 2.4 s and covers 600 pixels.
constexpr quint16 kSlowSteps = 60;
} // namespace

struct ScrollAreaTarget::Private
{
    QPointer<QAbstractScrollArea> area;
    QTimer timer;
    bool enabled = false;
    QPoint restingPosition;
    quint16 steps = 0;
};

ScrollAreaTarget::ScrollAreaTarget(QAbstractScrollArea* area)
    : QObject(area)
    , d_(std::make_unique<Private>())
{
    d_->area = area;
    QObject::connect(&d_->timer, &QTimer::timeout, this, [this] { step(); });
}

ScrollAreaTarget::~ScrollAreaTarget() = default;

void ScrollAreaTarget::setAutoScrollEnabled(bool enabled)
{
    // Stops a running timer, since step doesn't look at the enabled flag.
    if (!enabled)
        reset();
    d_->enabled = enabled;
}

bool ScrollAreaTarget::isAutoScrollEnabled() const
{
    return d_->enabled;
}

bool ScrollAreaTarget::isScrolling() const
{
    return d_->timer.isActive();
}

int ScrollAreaTarget::edgeZone(int height)
{
    // 200 pixels give a zone of 40; from 250 up the zone stays at 50.
    return std::min(static_cast<int>(height * 0.2), 50);
}

void ScrollAreaTarget::reset()
{
    d_->timer.stop();
    d_->restingPosition = QPoint();
    d_->steps = 0;
}

void ScrollAreaTarget::dragMoved()
{
    if (!d_->enabled || !d_->area)
        return;
    // In the area's own coordinates, which step compares with the area's height.
    const QPoint cursor = d_->area->mapFromGlobal(QCursor::pos());
    const QPoint offset = cursor - d_->restingPosition;
    // A jitter of one pixel on either axis still counts as rest.
    if (std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1)
        return; // resting: a running timer keeps running
    // A real move restarts both the wait and the slow phase.
    reset();
    if (d_->area->rect().contains(cursor)) {
        d_->restingPosition = cursor;
        d_->timer.start(kRestDelayMs);
    }
}

void ScrollAreaTarget::stopAutoScroll()
{
    reset();
}

void ScrollAreaTarget::step()
{
    if (!d_->area) {
        d_->timer.stop();
        return;
    }
    const int height = d_->area->height();
    const int zone = edgeZone(height);
    const int y = d_->restingPosition.y();
    // With height 200 and zone 40, y 39 scrolls up, 161 scrolls down, and 40 to 160 does nothing.
    const int direction = y < zone ? -1 : (y > height - zone ? 1 : 0);
    int stepLength = kFastStep;
    // Counting ends at 60, so the counter can't overflow in a long scroll.
    if (d_->steps < kSlowSteps) {
        stepLength = kSlowStep;
        ++d_->steps;
    }
    QScrollBar* bar = d_->area->verticalScrollBar();
    const int target
        = std::clamp(bar->value() + (direction < 0 ? -stepLength : stepLength), bar->minimum(), bar->maximum());
    // The cursor is read again because it may have left the area since the last dragMoved.
    const bool inside = d_->area->rect().contains(d_->area->mapFromGlobal(QCursor::pos()));
    if (inside && direction != 0 && target != bar->value()) {
        // Replaces the 200 ms wait by the step pace.
        d_->timer.setInterval(kStepIntervalMs);
        bar->setValue(target);
    } else {
        // The resting position is kept, so scrolling starts again only after the cursor moves by
        // more than a pixel.
        d_->timer.stop();
    }
}

} // namespace Qvx
