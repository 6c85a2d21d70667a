/*
 * Draws the duplicates as rings on a circle and turns mouse drags into angles. A drag goes through
 * angleAt, which reads the last requested angle to choose turn and sign, and leaves as a signal.
 * The drag itself stores nothing; setSpan and setCount do, and schedule a repaint.
 */
#include "viewporteditors/src/RadialSymmetryPreviewWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kEighth = kPi / 4.0;
} // namespace

RadialSymmetryPreviewWidget::RadialSymmetryPreviewWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("radialSymmetryPreview"));
}

// The rings are drawn from the span alone; the requested angle only steers angleAt, so the two may
// differ.
void RadialSymmetryPreviewWidget::setSpan(double radians, double requestedRadians)
{
    span_ = radians;
    requestedAngle_ = requestedRadians;
    update();
}

void RadialSymmetryPreviewWidget::setCount(int count)
{
    count_ = count;
    update();
}

void RadialSymmetryPreviewWidget::paintEvent(QPaintEvent*)
{
    const QRect r = contentsRect();
    QPainter painter(this);
    painter.fillRect(r, QColor(26, 26, 26));
    const int cx = r.center().x();
    const int cy = r.center().y();
    painter.setPen(Qt::white);
    painter.drawLine(cx, cy - 3, cx, cy + 3);
    painter.drawLine(cx - 3, cy, cx + 3, cy);
    const int radius = std::min(r.height() / 3, r.width() / 3);
    painter.drawEllipse(QRect(cx + radius - 5, cy - 5, 10, 10));
    painter.setPen(Qt::red);
    for (int i = 1; i <= count_; ++i) {
        // Dividing by the count puts the last ring on the span itself: 180 degrees with 12
        // duplicates steps by 15. A count of 0 skips the loop and with it the division.
        const double a = span_ / count_ * i;
        const int x = int(std::trunc(std::cos(a) * radius));
        const int y = int(std::trunc(std::sin(a) * radius));
        painter.drawEllipse(QRect(cx - 5 + x, cy - 5 + y, 10, 10));
    }
}

bool RadialSymmetryPreviewWidget::angleAt(const QPoint& position, bool snap, double& angle) const
{
    const QPoint centre = contentsRect().center();
    const double dx = double(position.x() - centre.x());
    const double dy = double(position.y() - centre.y());
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return false;
    // Rounding could push the ratio just past 1, where acos gives NaN. acos covers only half a
    // circle, so positions above the centre are mirrored into 180 to 360 degrees.
    double theta = std::acos(std::clamp(dx / length, -1.0, 1.0));
    if (dy < 0.0)
        theta = kTwoPi - theta;
    const double a = requestedAngle_;
    // With 350 degrees requested, a pointer at 10 yields 360; with 10 requested, a pointer at 350
    // yields -10.
    double c = a < 0.0 ? theta - kTwoPi : theta;
    // A full turn does not wrap back to 0; crossing the zero line switches the span's sign.
    if (std::abs(a) > 7.0 * kEighth && std::abs(c) < kEighth)
        c = std::copysign(kTwoPi, a);
    else if (std::abs(a) < kEighth && std::abs(c) > 7.0 * kEighth)
        c = a < 0.0 ? theta : theta - kTwoPi;
    // Adding half a step before the floor rounds to the nearest step: 70 degrees gives 92.5 / 45 =
    // 2.05, so 90.
    if (snap)
        c = double(std::floor(float((c + kPi / 8.0) / kEighth))) * kEighth;
    angle = c;
    return true;
}

void RadialSymmetryPreviewWidget::mouseMoveEvent(QMouseEvent* event)
{
    double angle = 0.0;
    if (angleAt(event->pos(), event->modifiers().testFlag(Qt::ShiftModifier), angle))
        emit requestRadialAngle(angle);
}

} // namespace Qvx
