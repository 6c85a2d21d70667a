/*
 * Draws a track with ticks and a round handle and turns pointer positions along it into values.
 * Mouse events come through an event filter on a source widget, at first the slider itself, so
 * another widget can drive it. The value is kept in stored form while positions are linear in
 * display form: painting goes through toDisplay, a press or drag through fromDisplay. The track
 * image is cached until a setter or invalidateBackground drops it or the track's size changes.
 * Pointer input emits valueChanged; setValue does not.
 */
#include "k7widgets/src/ColorSlider.h"

#include "k7widgets/src/ColorBackgroundDelegate.h"
#include "k7widgets/src/ScaleDelegate.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {
const QColor& grey()
{
    static const QColor c(QStringLiteral("#999999"));
    return c;
}
const QColor& lightGrey()
{
    static const QColor c(QStringLiteral("#CCCCCC"));
    return c;
}
const QColor& accent()
{
    static const QColor c(QStringLiteral("#1A8DFF"));
    return c;
}
const QColor& darkGrey()
{
    static const QColor c(QStringLiteral("#333333"));
    return c;
}
constexpr int kTrackWidth = 7;
constexpr int kCrossAxisMaximum = 12;
} // namespace

class ColorSlider::Impl : public QObject
{
public:
    explicit Impl(ColorSlider* slider)
        : q(slider)
        , source(slider)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

    int length() const { return vertical ? q->contentsRect().height() : q->contentsRect().width(); }
    // The strip that is painted, centred across the contents: in contents 12 wide it covers
    // columns 2 to 8.
    QRect track() const
    {
        const QRect r = q->contentsRect();
        QRect t = r;
        if (vertical)
            t.setWidth(kTrackWidth);
        else
            t.setHeight(kTrackWidth);
        t.moveCenter(r.center());
        return t;
    }
    // Gives the distance from the start of the contents, with high values at the top when
    // vertical. With pass-through scaling, 0.25 in 0..1 on a vertical length of 170 lands at 0.75
    // * 170 = 127.5.
    float valueToPosition(float v) const
    {
        const float a = scale->toDisplay(v);
        const float u = (a - min) / (max - min);
        return (vertical ? 1.0f - u : u) * static_cast<float>(length());
    }
    int axisCoordinate(const QPoint& p) const
    {
        const QRect r = q->contentsRect();
        return vertical ? p.y() - r.top() : p.x() - r.left();
    }
    // Blends the pointer with the reference coordinate by k: 1 follows the pointer, 0.1 moves a
    // tenth of the way. On a horizontal length of 101 with reference 50 and pointer 70, k = 0.1
    // gives (45 + 7) / 100 = 0.52 instead of 0.7. Dividing by length - 1 lets the last pixel reach
    // 1.
    void setValueFromPosition(const QPoint& p, float k)
    {
        const float c = static_cast<float>(axisCoordinate(p));
        float t = (static_cast<float>(reference) * (1.0f - k) + c * k) / static_cast<float>(length() - 1);
        if (vertical)
            t = 1.0f - t;
        // A drag may run past either end, hence the clamp. A NaN, such as 0 / 0 on a length of one
        // pixel, fails the comparison and becomes 0.
        t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
        value = scale->fromDisplay(min + (max - min) * t);
        q->update();
        emit q->valueChanged(static_cast<double>(value));
    }
    void applyMaximumSize()
    {
        if (vertical)
            q->setMaximumSize(kCrossAxisMaximum, QWIDGETSIZE_MAX);
        else
            q->setMaximumSize(QWIDGETSIZE_MAX, kCrossAxisMaximum);
    }
    void paint();

    ColorSlider* q;
    float value = 0.0f;
    // The lower bound is 0, or -1 when signed; the upper stays 1. The same bounds limit the stored
    // value in setValue and frame the display value in the position maths, and the two agree when
    // the scale maps the bounds to themselves.
    float min = 0.0f;
    float max = 1.0f;
    bool vertical = true;
    bool ticksVisible = true;
    // Null means that the next paint with a delegate on an enabled slider asks for a new image.
    QImage cache;
    QSharedPointer<SliderBgDelegate> background;
    QSharedPointer<ScaleDelegate> scale = QSharedPointer<PassThroughDelegate>::create();
    bool pressed = false;
    bool hovered = false;
    bool highlighted = false;
    int ticksNumber = 10;
    // Axis coordinate of the last press or move without Shift: the anchor from which a Shift drag
    // is slowed.
    int reference = 0;
    // Guarded, since the source may be destroyed before the slider.
    QPointer<QWidget> source;
};

// Returning true for press, release and move keeps them from the source's own handlers; enter and
// leave are noted and passed on.
bool ColorSlider::Impl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != source)
        return false;
    const auto position = [this](QEvent* e) {
        const QPoint p = static_cast<QMouseEvent*>(e)->pos();
        // The source need not be a parent or child of the slider, so the point is mapped through
        // global coordinates.
        return source == q ? p : q->mapFromGlobal(source->mapToGlobal(p));
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint p = position(event);
        pressed = true;
        setValueFromPosition(p, 1.0f);
        reference = axisCoordinate(p);
        emit q->focusChanged(true);
        return true;
    }
    case QEvent::MouseButtonRelease:
        pressed = false;
        q->update();
        emit q->focusChanged(false);
        return true;
    case QEvent::MouseMove: {
        const QPoint p = position(event);
        float k = 1.0f;
        // With Shift the reference stays put, so the whole drag is measured from one anchor at a
        // tenth of the speed.
        if (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier)
            k = 0.1f;
        else
            reference = axisCoordinate(p);
        setValueFromPosition(p, k);
        return true;
    }
    case QEvent::Enter:
        hovered = true;
        q->update();
        return false;
    case QEvent::Leave:
        hovered = false;
        q->update();
        return false;
    default:
        return false;
    }
}

void ColorSlider::Impl::paint()
{
    const QRect r = q->contentsRect();
    const QRect t = track();
    const int l = length();
    const bool enabled = q->isEnabled();
    QPainter painter(q);
    painter.setPen(Qt::NoPen);
    // Without a delegate there is nothing to show but the grey of a disabled track.
    const bool painted = enabled && background;
    if (painted) {
        if (cache.isNull() || cache.size() != t.size())
            cache = background->createBackground(t, vertical, min, max);
        painter.drawImage(t, cache);
    } else {
        painter.fillRect(t, grey());
    }

    // Relative to the contents, because the painter is translated to their corner before ticks and
    // handle are drawn.
    const QPointF centre(r.center() - r.topLeft());
    if (ticksVisible) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(enabled && (hovered || highlighted) ? lightGrey() : grey());
        painter.translate(r.topLeft());
        // A single tick stands at the low end.
        const float steps = ticksNumber > 1 ? static_cast<float>(ticksNumber - 1) : 1.0f;
        for (int i = 0; i < ticksNumber; ++i) {
            // Ten ticks on 0..1 stand at 0, 1/9, 2/9 and so on to 1. Each passes through the scale
            // like the handle's value, so a curved scale spaces them unevenly.
            const float v = min + (max - min) * (static_cast<float>(i) / steps);
            const qreal at = valueToPosition(v);
            const QRectF tick = vertical ? QRectF(0, 0, 6, 1) : QRectF(0, 0, 1, 6);
            painter.drawRect(tick.translated(
                vertical ? QPointF(centre.x(), at) - tick.center() : QPointF(at, centre.y()) - tick.center()));
        }
        painter.restore();
    }

    painter.save();
    painter.translate(r.topLeft());
    const int radius = pressed && enabled ? 6 : 5;
    const int d = radius - 1;
    const int e = static_cast<int>(std::floor(valueToPosition(value) + 0.5f));
    // Keeps the handle's centre radius - 1 pixels from both ends: with length 170 and radius 5 it
    // stays in 4..166. The inner max keeps the bounds in order on a very short track, which
    // std::clamp requires.
    const int along = std::clamp(e, d, std::max(d, l - d));
    // Sampled from the position before the handle's inset, so a handle at the very end still shows
    // the end colour.
    const int sample = std::clamp(e, 0, std::max(0, l - 1));
    const QPoint handle = vertical ? QPoint(qRound(centre.x()), along) : QPoint(along, qRound(centre.y()));
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (enabled) {
        QColor fill = grey();
        // One pixel at the image's edge is enough, as the tracks of SliderBgDelegateT repeat their
        // colour across the other axis.
        if (painted && !cache.isNull())
            fill = vertical ? cache.pixelColor(0, std::min(sample, cache.height() - 1))
                            : cache.pixelColor(std::min(sample, cache.width() - 1), 0);
        painter.setPen(QPen(hovered || highlighted ? accent() : lightGrey(), 1));
        painter.setBrush(fill);
        painter.drawEllipse(QPointF(handle), radius, radius);
    } else {
        painter.setPen(QPen(grey(), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(darkGrey());
        painter.drawEllipse(QPointF(handle), 4, 4);
    }
    painter.restore();
    // A maximum size set from outside thus lasts until the next paint, which puts the slider's own
    // back.
    applyMaximumSize();
}

ColorSlider::ColorSlider(QWidget* parent)
    : QFrame(parent)
    , impl_(std::make_unique<Impl>(this))
{
    setAttribute(Qt::WA_Hover);
    installEventFilter(impl_.get());
    impl_->applyMaximumSize();
}

ColorSlider::~ColorSlider()
{
    if (impl_->source)
        impl_->source->removeEventFilter(impl_.get());
}

double ColorSlider::value() const
{
    return impl_->value;
}

bool ColorSlider::vertical() const
{
    return impl_->vertical;
}

void ColorSlider::setVertical(bool vertical)
{
    impl_->vertical = vertical;
    // The old image runs along the other axis.
    impl_->cache = QImage();
    impl_->applyMaximumSize();
    update();
}

int ColorSlider::ticksNumber() const
{
    return impl_->ticksNumber;
}

void ColorSlider::setTicksNumber(int count)
{
    // Requests no repaint, so the count shows with the next one; zero or less draws no ticks.
    impl_->ticksNumber = count;
}

void ColorSlider::setTicksVisible(bool visible)
{
    impl_->ticksVisible = visible;
    update();
}

void ColorSlider::setSigned(bool on)
{
    // Signed makes the range -1..1, which puts 0 in the middle of the track.
    impl_->min = on ? -impl_->max : 0.0f;
    // The track image depends on the range (the grey-scale ramp mirrors about 0).
    impl_->cache = QImage();
    update();
}

void ColorSlider::setBackgroundDelegate(QSharedPointer<SliderBgDelegate> delegate)
{
    impl_->background = std::move(delegate);
    impl_->cache = QImage();
    update();
}

QSharedPointer<SliderBgDelegate> ColorSlider::backgroundDelegate() const
{
    return impl_->background;
}

void ColorSlider::setScaleDelegate(QSharedPointer<ScaleDelegate> delegate)
{
    impl_->scale = delegate ? std::move(delegate) : QSharedPointer<PassThroughDelegate>::create();
    impl_->cache = QImage();
    update();
}

QSharedPointer<ScaleDelegate> ColorSlider::scaleDelegate() const
{
    return impl_->scale;
}

// Moves the filter to another widget, or back to the slider for null. The filter leaves the old
// source first, so two widgets do not drive the slider at once.
void ColorSlider::setEventSource(QWidget* source)
{
    QWidget* next = source ? source : this;
    if (next == impl_->source)
        return;
    if (impl_->source)
        impl_->source->removeEventFilter(impl_.get());
    next->setAttribute(Qt::WA_Hover);
    impl_->source = next;
    next->installEventFilter(impl_.get());
}

// The 20 across the track is more than applyMaximumSize allows, so a layout gives at most 12.
QSize ColorSlider::sizeHint() const
{
    return impl_->vertical ? QSize(20, 170) : QSize(170, 20);
}

QSize ColorSlider::minimumSizeHint() const
{
    return impl_->vertical ? QSize(15, 100) : QSize(100, 15);
}

void ColorSlider::setValue(double value)
{
    float v = static_cast<float>(value);
    if (v > impl_->max)
        v = impl_->max;
    // Written as a negation so that a NaN, which passes the test above, ends at the minimum.
    if (!(v > impl_->min))
        v = impl_->min;
    impl_->value = v;
    update();
}

// Needed after the owner writes the delegate's fields, a change the slider cannot notice. It
// requests no repaint; the new image is made in the next paint.
void ColorSlider::invalidateBackground()
{
    impl_->cache = QImage();
}

// Gives the look of hovering without the pointer being there.
void ColorSlider::setHighlighted(bool highlighted)
{
    impl_->highlighted = highlighted;
    update();
}

void ColorSlider::paintEvent(QPaintEvent*)
{
    impl_->paint();
}

} // namespace Qvx
