/*
 * Shows a rotation as a hand on a dial and lets mouse and keyboard turn it. The private object
 * holds the state; setters, keys and mouse bring a new rotation through clamp and then store,
 * which is where rotationChanged is emitted and the repaint requested. Two conversions mirror each
 * other: screenAngle takes a rotation to an angle on screen, and applyMousePosition takes a
 * pointer position back to a rotation. Both depend on the origin angle and the positive direction,
 * so a change to one needs the same change in the other. A drag may run past a full turn, and the
 * release folds it back into the turn where it began.
 */
#include "widgets/src/TrigonometricCircleWidget.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {

// In hundredths of a degree, like Rotation, and an int so that it can be passed to one.
constexpr int kTurn = 36000;
constexpr int kLabelPointSize = 7;

// Offset for a counter-clockwise angle in widget coordinates, where y grows downwards: polar(10,
// 90) is (0, -10), straight up.
QPointF polar(double length, double angleInDeg)
{
    return QLineF::fromPolar(length, angleInDeg).p2();
}

// Room for one digit, used both to keep the dial clear of its label and to place the arrow.
double zeroWidth(const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(QStringLiteral("0"));
}

} // namespace

class TrigonometricCircleWidget::Impl
{
public:
    explicit Impl(TrigonometricCircleWidget* owner)
        : owner(owner)
    {
    }

    // The lower bound is applied last, so it wins if min is above max. With the default bounds
    // 37000 becomes 36000 and -500 becomes 0.
    Rotation clamp(Rotation v) const { return clamped ? std::max(min, std::min(v, max)) : v; }

    // Stores a rotation that already went through the clamp.
    void store(Rotation v)
    {
        // An unchanged value ends here without a signal, so two dials that follow each other come
        // to rest.
        if (v == rotation)
            return;
        const Rotation old = rotation;
        // Stored before the signal, so a listener that calls rotation() gets the new value.
        rotation = v;
        emit owner->rotationChanged(old, v);
        owner->update();
    }

    QRect dialRect() const
    {
        const QRectF area(owner->rect());
        const double d = dialDiameter(owner->font(), owner->rect());
        return QRectF(area.center().x() - d / 2, area.center().y() - d / 2, d, d).toRect();
    }

    // The on-screen angle of a rotation, counter-clockwise from 3 o'clock.
    double screenAngle(double degrees) const
    {
        // Polar angles in Qt grow counter-clockwise, so a clockwise dial negates the rotation.
        // With the origin at 90, a clockwise rotation of 90 degrees gives 0, which is 3 o'clock.
        const double s = positiveRotationDirection == Rotation::Clockwise ? -1.0 : 1.0;
        return s * degrees + originPositionAngleInDeg;
    }

    // Turns by the shortest way to the pointer and not to an absolute angle, so a drag can cross
    // the origin and carry on. Unclamped at 37000, the hand stands at 10 degrees; a pointer at 350
    // gives a difference of 340, folded to -20, and the result is 35000.
    void applyMousePosition(const QPointF& pos, Qt::KeyboardModifiers modifiers)
    {
        const QPointF centre = QRectF(owner->rect()).center();
        // Counter-clockwise from the ray to 3 o'clock, so in the same sense as screenAngle.
        double a = QLineF(centre, centre + QPointF(1, 0)).angleTo(QLineF(centre, pos));
        // The inverse of screenAngle: take off the origin first, then mirror for a clockwise dial.
        a -= originPositionAngleInDeg;
        if (positiveRotationDirection == Rotation::Clockwise)
            a = -a;
        const double difference = a - rotation.degreesInTurn();
        // A NaN or infinite origin angle ends here; otherwise the conversion to int below would be
        // undefined.
        if (!std::isfinite(difference))
            return;
        // Folding a truncated double keeps the loops short: |difference| stays below two turns plus the origin.
        double delta = std::trunc(std::fmod(difference, 360.0));
        // Leaves delta between -180 and 180.
        while (delta > 180)
            delta -= 360;
        while (delta < -180)
            delta += 360;
        // A move of less than one degree changes nothing and does not snap either.
        if (delta == 0)
            return;
        // Moves in whole degrees and keeps the hundredths: 1050 and a delta of 3 give 1350.
        Rotation v = rotation + Rotation(static_cast<int>(delta) * 100);
        // Shift wins when both keys are held. A step of one hundredth leaves the value as it is,
        // so no modifier means no snapping.
        const Rotation step = modifiers.testFlag(Qt::ShiftModifier) ? bigSnap
            : modifiers.testFlag(Qt::ControlModifier)               ? fineSnap
                                                                    : Rotation(1);
        v = v.roundedTo(step);
        // Clamped after the snap, so the result may be a bound that is no multiple of the step:
        // with max 10000 and a step of 4500, 13000 snaps to 13500 and ends at 10000.
        store(clamp(v));
    }

    void paint(QPainter& p) const;

    TrigonometricCircleWidget* owner;
    Rotation rotation;
    Rotation min;
    // One full turn; together with min at 0 the dial covers a single turn by default.
    Rotation max { kTurn };
    // 5 degrees, for Control and the up and down keys.
    Rotation fineSnap { 500 };
    // 45 degrees, for Shift and the page keys; it also sets the spacing of the minor ticks.
    Rotation bigSnap { 4500 };
    bool clamped = true;
    double originPositionAngleInDeg = 0;
    Rotation::DirectionType positiveRotationDirection = Rotation::CounterClockwise;
    // The rotation before the current press; its turn count decides which turn the release folds
    // into.
    Rotation pressRotation;
};

// Paints from back to front: face, hand, rim, ticks, label, arrow and last the knob, so the later
// parts cover the earlier ones.
void TrigonometricCircleWidget::Impl::paint(QPainter& p) const
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPalette& palette = owner->palette();
    const QColor mid = palette.color(QPalette::Mid);
    const QRect dial = dialRect();
    const QPointF c = QRectF(dial).center();
    const int radius = dial.width() / 2;
    const double ring = dial.width() / 2.0;
    const double s = positiveRotationDirection == Rotation::Clockwise ? -1.0 : 1.0;

    QRadialGradient gradient(c, ring);
    gradient.setColorAt(0, mid);
    gradient.setColorAt(1, Qt::transparent);
    p.setBrush(gradient);
    p.setPen(QPen(palette.brush(QPalette::Mid), 2.5));
    p.drawEllipse(dial);

    // The angle within the turn, so 1000 and 37000 look the same.
    const double hand = screenAngle(rotation.degreesInTurn());
    p.setPen(QPen(mid, 2));
    p.drawLine(QLineF(c, c + polar(radius, hand)));

    // A transparent brush, so the rim is drawn over the end of the hand without hiding the face.
    p.setBrush(QColor(255, 255, 255, 0));
    p.drawEllipse(dial);

    const double base = std::min(dial.width(), dial.height()) * 0.05;
    // Takes degrees of rotation, not of the screen, and draws outwards from the ring, so ticks
    // follow the origin and direction.
    auto tick = [&](double k, double width, double length) {
        const double angle = s * k + originPositionAngleInDeg;
        p.setPen(QPen(mid, width));
        p.drawLine(QLineF(c + polar(ring, angle), c + polar(ring + length, angle)));
    };
    // A big snap below one degree would ask for a tick in every fraction of a degree: the face shows none then.
    const int minorDegrees = (bigSnap.value() % kTurn) / 100;
    if (minorDegrees >= 1) {
        // Whole number of ticks, spread evenly: 45 degrees gives 8 of them, and 50 gives 7 about
        // 51.4 degrees apart.
        const int count = 360 / minorDegrees;
        for (int i = 0; i < count; ++i)
            tick(i * 360.0 / count, 1, base / 2);
    }
    for (int k = 0; k < 360; k += 90)
        tick(k, 2.5, base);

    // The label of the origin tick.
    const QFont widgetFont = p.font();
    const QString label = QString::number(0.0, 'g', 6);
    const double phi = qDegreesToRadians(originPositionAngleInDeg);
    // Four pixels beyond the end of the long origin tick.
    const QPointF anchor = c + polar(ring + base + 4, originPositionAngleInDeg);
    const double w = QFontMetricsF(widgetFont).horizontalAdvance(label);
    // A font sized in pixels reports a point size of -1; QFontInfo then supplies the real one.
    const double h = widgetFont.pointSizeF() > 0 ? widgetFont.pointSizeF() : QFontInfo(widgetFont).pointSizeF();
    QFont labelFont(widgetFont.family());
    labelFont.setPointSize(kLabelPointSize);
    p.setFont(labelFont);
    p.setPen(QPen(palette.color(QPalette::WindowText), 1));
    // Shifts the text away from the ring. At origin 0 it begins at the anchor, half a height
    // lower; at 180 it moves left by its full width; at 90 it is centred above the tick.
    p.drawText(QPointF(anchor.x() + (std::cos(phi) - 1) * w / 2, anchor.y() + (1 - std::sin(phi)) * h / 2), label);

    // The arrow that shows the positive direction, just outside the ring.
    const int r = static_cast<int>(dial.width() * 0.5 + base + zeroWidth(labelFont));
    // Keeps the quotient below 1, inside the domain of asin.
    if (r > kLabelPointSize) {
        // Begins about seven pixels to the side of the origin, clear of its label: at r = 70 that
        // is 5.7 degrees.
        const double start = s * qRadiansToDegrees(std::asin(double(kLabelPointSize) / r));
        // A small dial gets a longer arc: 25 degrees at a width of 150, and never less than 10,
        // reached at 375.
        const double span = std::max(25.0 - dial.width() / 15.0, 0.0) + 10;
        const double end = start + s * span;
        const float t = static_cast<float>(std::max(span / 35, 0.0));
        const float head = (0.5f - t) * 15 + t;
        p.setPen(QPen(mid, 1));
        p.setBrush(mid);
        // drawArc counts in sixteenths of a degree, hence the factor 16 below.
        const QRectF arcRect(c.x() - r, c.y() - r, 2.0 * r, 2.0 * r);
        // The head's length goes against the turning direction, so a clockwise arrow ends short as well.
        p.drawArc(arcRect, static_cast<int>(start + originPositionAngleInDeg) * 16,
            static_cast<int>(end - start - s * 0.6 * head) * 16);
        const double rHead = r - 0.5;
        const QPointF tip = c + polar(rHead, end + originPositionAngleInDeg);
        const QPointF back = c + polar(rHead, end - s * head + originPositionAngleInDeg);
        const QLineF shaft(back, tip);
        const double m = shaft.length();
        const double beta = shaft.angle();
        // The two rear corners lie 22 degrees to either side of the shaft, at the shaft's length
        // from the tip.
        const QPointF triangle[3] = { tip - polar(m, beta + 22), tip, tip - polar(m, beta - 22) };
        p.setPen(QPen(mid, 1));
        p.drawPolygon(triangle, 3);
    }

    p.setPen(palette.color(QPalette::Light));
    p.setBrush(mid);
    p.drawEllipse(c + polar(ring, hand), 3, 3);
}

TrigonometricCircleWidget::TrigonometricCircleWidget(QWidget* parent)
    : QFrame(parent)
    , impl_(std::make_unique<Impl>(this))
{
    // Registers the argument types of the signals, which queued connections need by name.
    registerRotationTypes();
    qRegisterMetaType<Action>("Action");
    // Accepts focus by Tab and by click; without it the key handling below would not be reached.
    setFocusPolicy(Qt::StrongFocus);
}

TrigonometricCircleWidget::~TrigonometricCircleWidget() = default;

Rotation TrigonometricCircleWidget::rotation() const
{
    return impl_->rotation;
}

Rotation TrigonometricCircleWidget::min() const
{
    return impl_->min;
}

Rotation TrigonometricCircleWidget::max() const
{
    return impl_->max;
}

bool TrigonometricCircleWidget::isClamped() const
{
    return impl_->clamped;
}

Rotation TrigonometricCircleWidget::fineSnap() const
{
    return impl_->fineSnap;
}

Rotation TrigonometricCircleWidget::bigSnap() const
{
    return impl_->bigSnap;
}

double TrigonometricCircleWidget::originPositionAngleInDeg() const
{
    return impl_->originPositionAngleInDeg;
}

Rotation::DirectionType TrigonometricCircleWidget::positiveRotationDirection() const
{
    return impl_->positiveRotationDirection;
}

// Leaves 5 percent of the shorter side for the ticks, plus a digit's width left and right and 4
// pixels above and below. For 200 by 200 and an 8 pixel digit: 164 across, 172 down, so 164. A
// tiny widget gives 0, not a negative size.
double TrigonometricCircleWidget::dialDiameter(const QFont& font, const QRect& rect)
{
    const double s = std::min(rect.width(), rect.height());
    const double margin = s * 0.05;
    return std::min(
        std::max(rect.width() - 2 * (margin + zeroWidth(font)), 0.0), std::max(rect.height() - 2 * (margin + 4), 0.0));
}

QSize TrigonometricCircleWidget::sizeHint() const
{
    return impl_->dialRect().size();
}

QSize TrigonometricCircleWidget::minimumSizeHint() const
{
    // At least 60 by 60, so an empty dial does not let the widget collapse.
    return sizeHint().expandedTo(QSize(60, 60));
}

void TrigonometricCircleWidget::setRotation(Rotation rotation)
{
    impl_->store(impl_->clamp(rotation));
}

void TrigonometricCircleWidget::setMin(Rotation rotation)
{
    impl_->min = rotation;
    // Brings the current rotation inside the new bound, which emits rotationChanged if it had to
    // move. An unclamped dial keeps its rotation.
    impl_->store(impl_->clamp(impl_->rotation));
}

void TrigonometricCircleWidget::setMax(Rotation rotation)
{
    impl_->max = rotation;
    impl_->store(impl_->clamp(impl_->rotation));
}

void TrigonometricCircleWidget::setClamped(bool clamped)
{
    // The current rotation stays as it is; the bounds act on the next value that passes through
    // clamp.
    impl_->clamped = clamped;
}

void TrigonometricCircleWidget::setFineSnap(Rotation rotation)
{
    if (rotation == impl_->fineSnap)
        return;
    const Rotation old = impl_->fineSnap;
    impl_->fineSnap = rotation;
    emit fineSnapChanged(old, rotation);
}

void TrigonometricCircleWidget::setBigSnap(Rotation rotation)
{
    if (rotation == impl_->bigSnap)
        return;
    const Rotation old = impl_->bigSnap;
    impl_->bigSnap = rotation;
    emit bigSnapChanged(old, rotation);
}

void TrigonometricCircleWidget::setOriginPositionAngleInDeg(double originPositionAngleInDeg)
{
    // A NaN never equals itself, so it is always stored.
    if (originPositionAngleInDeg == impl_->originPositionAngleInDeg)
        return;
    const double old = impl_->originPositionAngleInDeg;
    impl_->originPositionAngleInDeg = originPositionAngleInDeg;
    emit originPositionAngleChanged(old, originPositionAngleInDeg);
    // Hand, ticks, label and arrow are placed from this angle, so the dial is repainted.
    update();
}

void TrigonometricCircleWidget::setPositiveRotationDirection(Rotation::DirectionType rotationDirection)
{
    if (rotationDirection == impl_->positiveRotationDirection)
        return;
    const Rotation::DirectionType old = impl_->positiveRotationDirection;
    impl_->positiveRotationDirection = rotationDirection;
    emit positiveRotationDirectionChanged(old, rotationDirection);
}

// Snap actions round to the nearest multiple and then add or take off one step: with a fine snap
// of 500, 1200 goes up to 1500 and 1300 to 2000. The results pass through setRotation and so obey
// the bounds.
void TrigonometricCircleWidget::triggerAction(Action action)
{
    const Rotation r = impl_->rotation;
    const Rotation fine = impl_->fineSnap;
    const Rotation big = impl_->bigSnap;
    switch (action) {
    case NoAction:
        // Leaves without actionTriggered.
        return;
    case StepUp:
        setRotation(r + Rotation(100));
        break;
    case StepDown:
        setRotation(r - Rotation(100));
        break;
    case FineSnapUp:
        setRotation(r.roundedTo(fine) + fine);
        break;
    case FineSnapDown:
        setRotation(r.roundedTo(fine) - fine);
        break;
    case BigSnapUp:
        setRotation(r.roundedTo(big) + big);
        break;
    case BigSnapDown:
        setRotation(r.roundedTo(big) - big);
        break;
    case TurnUp:
        setRotation(r + Rotation(kTurn));
        break;
    case TurnDown:
        setRotation(r - Rotation(kTurn));
        break;
    case ResetAction:
        setRotation(Rotation(0));
        break;
    }
    // Sent after the rotation is set, and also when the clamp left it unchanged.
    emit actionTriggered(action);
}

void TrigonometricCircleWidget::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed();
    // Taken before the pointer moves the hand, as the release needs the turn in which the drag
    // began.
    impl_->pressRotation = impl_->rotation;
    const QPointF centre = QRectF(rect()).center();
    // A press in the corners outside the dial does not move the hand.
    if (QLineF(centre, event->localPos()).length() <= dialDiameter(font(), rect()) / 2)
        impl_->applyMousePosition(event->localPos(), event->modifiers());
}

void TrigonometricCircleWidget::mouseMoveEvent(QMouseEvent* event)
{
    // No distance check here, so a drag may leave the dial and still turn it.
    if (event->buttons().testFlag(Qt::LeftButton))
        impl_->applyMousePosition(event->localPos(), event->modifiers());
}

void TrigonometricCircleWidget::mouseReleaseEvent(QMouseEvent*)
{
    // Keeps the angle but goes back to the turn of the press. Unclamped, a drag from 35000 to
    // 37000 ends at 1000, and one from 37000 to 35000 ends at 71000.
    const Rotation folded = Rotation(impl_->rotation.value() % kTurn) + Rotation(impl_->pressRotation.turns() * kTurn);
    impl_->store(impl_->clamp(folded));
    impl_->pressRotation = impl_->rotation;
    // Both signals follow the final store, so their listeners see the settled rotation.
    emit mouseReleased();
    emit editingFinished();
    update();
}

void TrigonometricCircleWidget::keyPressEvent(QKeyEvent* event)
{
    Action action = NoAction;
    switch (event->key()) {
    case Qt::Key_Right:
        action = StepUp;
        break;
    case Qt::Key_Left:
        action = StepDown;
        break;
    case Qt::Key_Up:
        action = FineSnapUp;
        break;
    case Qt::Key_Down:
        action = FineSnapDown;
        break;
    case Qt::Key_PageUp:
        action = BigSnapUp;
        break;
    case Qt::Key_PageDown:
        action = BigSnapDown;
        break;
    case Qt::Key_Home:
        action = TurnUp;
        break;
    case Qt::Key_End:
        action = TurnDown;
        break;
    case Qt::Key_Backspace:
        action = ResetAction;
        break;
    default:
        // Lets the parent widget have the keys that the dial does not use.
        event->ignore();
        return;
    }
    triggerAction(action);
}

void TrigonometricCircleWidget::paintEvent(QPaintEvent* event)
{
    // The frame comes first, and its painter is finished before ours opens on the same widget.
    QFrame::paintEvent(event);
    QPainter p(this);
    impl_->paint(p);
}

} // namespace Qvx
