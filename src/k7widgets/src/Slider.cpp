/*
 * Turns mouse drags and typed numbers into one clamped value and draws the handle for it. Typed
 * numbers, key requests and setValue go through commitEditorValue, which clamps, refreshes editor
 * and handle, and signals a change. Drags go through setPosition, which maps a track position of
 * 0..1 to a value rounded to the step. The private part gets the paint and mouse events as an
 * event filter on the track and on the slider. Without instant mode a drag moves only the position
 * and the pending value until the release. Setters of range, precision and scale go through
 * updateRange, which commits the value again.
 */
#include "k7widgets/src/Slider.h"

#include "k7widgets/src/DoubleValidator.h"
#include "k7widgets/src/NumericHelpers.h"
#include "k7widgets/src/SliderHeader.h"
#include "k7widgets/src/SliderKeyEventFilter.h"
#include "k7widgets/src/StyleProperties.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Qvx {

// The slider's track. It has no behaviour of its own: the slider's private part paints it, and mouse input
// over it goes on to the slider. Its own meta-object lets the style sheet select it.
class InternalSlider : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};

// A QObject so that it can filter events and be the context of the connections to its lambdas,
// which end with it. It emits the signals through the slider.
class Slider::Impl : public QObject
{
public:
    explicit Impl(Slider* slider);
    ~Impl() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void commitEditorValue(double value);
    void setValueClamped(double x);
    void updatePosition();
    void setPosition(double t);
    void updateRange();
    void updateDisplay();
    void emitValueChanged();

    double root(double x) const;
    double power(double u) const;
    int editorDecimals() const;
    double editorLow() const { return editorMinSet ? editorMin : min; }
    double editorHigh() const { return editorMaxSet ? editorMax : max; }

    QStyleOptionSlider styleOption() const;
    double positionAt(const QStyleOptionSlider& option, int x, bool clamp) const;
    bool paintTrack();
    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);

    Slider* q;
    SliderHeader* header = nullptr;
    double min = 0.0;
    double max = 100.0;
    double editorMin = 0.0;
    double editorMax = 100.0;
    // Until an editor limit is set, the track's own end is the limit, so typed values are clamped
    // to the track.
    bool editorMinSet = false;
    bool editorMaxSet = false;
    double value = 0.0;
    // The value a drag has reached. It is committed at the release, or at once in instant mode.
    double pendingValue = 0.0;
    int precision = 6;
    double step = 0.01;
    double exponent = 1.0;
    // The handle's place, 0..1, linear in root(value) and not in the value itself.
    double position = 0.0;
    double displayScale = 1.0;
    // Distance from the drawn handle's left edge to the pointer at the press.
    int grabOffset = 0;
    // The position from which a Shift drag is scaled down; it stands still while Shift is held.
    double fineAnchor = 0.0;
    bool dragging = false;
    bool nullValue = false;
    bool instantMode = true;
    SliderDoubleValidator* validator = nullptr;
    InternalSlider* internalSlider = nullptr;
};

// The validator has no parent and is deleted by the destructor; the header and the key filter hold
// it through guarded pointers.
Slider::Impl::Impl(Slider* slider)
    : q(slider)
{
    auto* container = new QWidget(q);
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(3);
    internalSlider = new InternalSlider(container);
    QObject::connect(q, &QObject::objectNameChanged, internalSlider,
        [track = internalSlider](const QString& name) { track->setObjectName(QStringLiteral("slider_") + name); });
    // The connection reports later changes only, so the name the slider has now is applied here.
    internalSlider->setObjectName(QStringLiteral("slider_") + q->objectName());
    internalSlider->installEventFilter(this);
    q->installEventFilter(this);
    validator = new SliderDoubleValidator(min, max, precision);
    header = new SliderHeader(QPointer<QDoubleValidator>(validator));
    auto* keyFilter = new SliderKeyEventFilter(
        QPointer<SliderDoubleValidator>(validator), [this] { return value; }, q);
    // The same filter serves the editor and the slider, so keys reach it whichever of the two has
    // the focus.
    header->installEditorEventFilter(keyFilter);
    q->installEventFilter(keyFilter);
    QObject::connect(
        keyFilter, &SliderKeyEventFilter::valueRequested, this, [this](double v) { commitEditorValue(v); });
    containerLayout->addWidget(header);
    containerLayout->addWidget(internalSlider);
    auto* layout = new QHBoxLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(container, 1);
    updateDisplay();
    // The header speaks in display units, hence the division: with scale 100, a typed 75 commits
    // 0.75. The key filter is given the unscaled value, and what it requests is committed
    // undivided.
    QObject::connect(
        header, &SliderHeader::valueChanged, this, [this](double v) { commitEditorValue(v / displayScale); });
    QObject::connect(header, &SliderHeader::focusChanged, this,
        [this](bool focus) { setStyleProperty(internalSlider, "pressed", focus); });
}

Slider::Impl::~Impl()
{
    q->removeEventFilter(this);
    internalSlider->removeEventFilter(this);
    delete validator;
}

// Works on the magnitude and puts the sign back, because pow of a negative base with a fractional
// exponent is NaN. With exponent 3, -8 gives -2, and power(-2) gives -8 again.
double Slider::Impl::root(double x) const
{
    return std::copysign(std::pow(std::fabs(x), 1.0 / exponent), x);
}

double Slider::Impl::power(double u) const
{
    return std::copysign(std::pow(std::fabs(u), exponent), u);
}

// Moves the decimals along with the scale so that the editor resolves the same steps of the value:
// precision 2 shows 0 decimals at scale 100 and 4 at scale 0.01. Scale 0 has an infinite logarithm
// and counts as no shift.
int Slider::Impl::editorDecimals() const
{
    const double magnitude = std::log10(std::fabs(displayScale));
    const long r = std::isfinite(magnitude) ? std::lround(magnitude) : 0;
    return static_cast<int>(std::max<long>(0, precision - r));
}

// The second emit reads the value afresh, so a slot of the int form that sets another value also
// changes what the double form reports.
void Slider::Impl::emitValueChanged()
{
    emit q->valueChanged(roundToInt(value));
    emit q->valueChanged(value);
}

// Stores x without rounding to the step and without signalling. A value beyond the track but
// within the editor limit widens the track: with max 100 and editorMax 500, 250 makes max 250,
// while 900 gives value and max 500. A smaller value later does not narrow the track again.
void Slider::Impl::setValueClamped(double x)
{
    value = x;
    if (x < min) {
        const double low = editorLow();
        if (x >= low) {
            min = x;
        } else {
            value = low;
            min = low;
        }
    } else if (x > max) {
        const double high = editorHigh();
        if (x <= high) {
            max = x;
        } else {
            value = high;
            max = high;
        }
    }
    validator->setSliderMin(min);
    validator->setSliderMax(max);
    validator->setDecimals(editorDecimals());
    header->setValue(value * displayScale);
    updatePosition();
}

// The comparison follows the clamping, so a number that is clamped back to the current value
// signals nothing. Any commit ends the null state.
void Slider::Impl::commitEditorValue(double x)
{
    if (nullValue) {
        nullValue = false;
        q->update();
    }
    const double old = value;
    setValueClamped(x);
    if (!(value == old)) {
        emitValueChanged();
        q->update();
    }
}

void Slider::Impl::updatePosition()
{
    const double t = (root(value) - root(min)) / (root(max) - root(min));
    // When min equals max the division is 0/0. NaN fails both comparisons and so ends as 0.
    position = t > 1.0 ? 1.0 : (t > 0.0 ? t : 0.0);
    internalSlider->update();
}

// Interpolates between the roots of the ends and raises the result back: for 0..100 with exponent
// 2, t = 0.5 gives u = 5 and the value 25. The position keeps the exact t, so the handle follows
// the pointer between two steps.
void Slider::Impl::setPosition(double t)
{
    nullValue = false;
    if (fuzzyEqual(t, position))
        return;
    position = t;
    internalSlider->update();
    const double u = root(min) + t * (root(max) - root(min));
    double v = roundToStep(power(u), std::max(step, 1e-6));
    // Rounding to the step may leave the range, so the clamp has to come after it.
    v = v > max ? max : std::max(min, v);
    pendingValue = v;
    if (instantMode) {
        value = v;
        updateDisplay();
        emitValueChanged();
    }
}

// The validator works in display units, the members do not. Committing the current value again
// pulls it into the new limits, which may emit valueChanged and ends the null state.
void Slider::Impl::updateRange()
{
    validator->setRange(displayScale * editorLow(), displayScale * editorHigh(), editorDecimals());
    commitEditorValue(value);
}

void Slider::Impl::updateDisplay()
{
    validator->setDecimals(editorDecimals());
    header->setValue(value * displayScale);
}

QStyleOptionSlider Slider::Impl::styleOption() const
{
    QStyleOptionSlider option;
    option.initFrom(internalSlider);
    option.rect = internalSlider->rect();
    option.orientation = Qt::Horizontal;
    option.state |= QStyle::State_Horizontal;
    // Fixed to left-to-right because positionAt measures from the groove's left edge.
    option.direction = Qt::LeftToRight;
    option.tickPosition = QSlider::NoTicks;
    option.tickInterval = 0;
    option.upsideDown = false;
    option.singleStep = 0;
    option.pageStep = 0;
    option.minimum = 0;
    const double steps = (max - min) * std::pow(10.0, precision);
    const double widthSteps = static_cast<double>(internalSlider->width());
    // One handle place per pixel, or fewer when the precision allows fewer values: 0..10 with
    // precision 0 on a 200 pixel track gives 10, and position 0.5 then draws at 5.
    option.maximum = truncateToInt(std::min(widthSteps, steps));
    option.sliderPosition = roundToInt(option.maximum * position);
    option.sliderValue = option.sliderPosition;
    // Hovering over any part of the slider highlights the handle, and a drag keeps it highlighted
    // when the pointer leaves.
    if ((q->underMouse() || dragging) && internalSlider->isEnabled())
        option.state |= QStyle::State_MouseOver;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    option.activeSubControls = QStyle::SC_SliderHandle;
    return option;
}

// Takes x as the handle's left edge, which can travel the groove's width less the handle's: groove
// 200 from 0 and handle 10 leave 190, so x = 95 gives 0.5. Without the clamp the result may lie
// outside 0..1, which a Shift drag needs. No room to travel gives 0.
double Slider::Impl::positionAt(const QStyleOptionSlider& option, int x, bool clamp) const
{
    QStyle* style = internalSlider->style();
    const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, internalSlider);
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, internalSlider);
    const int span = groove.width() - handle.width();
    double t = span != 0 ? static_cast<double>(x - groove.left()) / span : 0.0;
    if (clamp)
        t = std::max(0.0, std::min(t, 1.0));
    return t;
}

// Returning true ends the paint event here, so the track's own handler does not run.
bool Slider::Impl::paintTrack()
{
    const QStyleOptionSlider option = styleOption();
    QPainter painter(internalSlider);
    internalSlider->style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, internalSlider);
    return true;
}

bool Slider::Impl::mousePress(QMouseEvent* event)
{
    if (min == max || event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton)
        return false;
    // Comes before the geometry is read: an editor losing the focus may commit its number and move
    // the handle. It also clears "pressed", which is therefore set further down.
    internalSlider->setFocus(Qt::MouseFocusReason);
    QStyleOptionSlider option = styleOption();
    QStyle* style = internalSlider->style();
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, internalSlider);
    const QPoint p = internalSlider->mapFrom(q, event->pos());
    // Centres the handle on the pointer. A 10 pixel handle has its centre 4 from its left edge, so
    // a press at 99 asks for left edge 95.
    fineAnchor = positionAt(option, handle.left() + p.x() - handle.center().x(), true);
    option.sliderPosition = roundToInt(option.maximum * fineAnchor);
    // Measured again at the new place, where the clamp at the ends and whole handle places may
    // have shifted the handle off the pointer's centre.
    const QRect grabbed = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, internalSlider);
    grabOffset = p.x() - grabbed.left();
    dragging = true;
    // setPosition returns early when the position is unchanged; without this line the release
    // would then commit the value left from an earlier drag.
    pendingValue = value;
    setStyleProperty(internalSlider, "pressed", true);
    setPosition(fineAnchor);
    return true;
}

bool Slider::Impl::mouseMove(QMouseEvent* event)
{
    if (!dragging || !(event->buttons() & Qt::LeftButton))
        return false;
    const QStyleOptionSlider option = styleOption();
    const int x = internalSlider->mapFrom(q, event->pos()).x() - grabOffset;
    double factor = 1.0;
    if (event->modifiers() & Qt::ShiftModifier)
        factor = 0.1;
    else
        fineAnchor = positionAt(option, x, true);
    // With Shift, nine tenths come from the anchor: anchor 0.5 and pointer 0.7 give 0.52. The
    // pointer's share is unclamped, so a slow drag can go on beyond the track's end.
    const double t = (1.0 - factor) * fineAnchor + factor * positionAt(option, x, false);
    setPosition(std::max(0.0, std::min(t, 1.0)));
    return true;
}

bool Slider::Impl::mouseRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // In instant mode setPosition has already stored the pending value, so normally nothing is
    // emitted a second time.
    if (dragging && (!fuzzyEqual(pendingValue, value) || nullValue)) {
        value = pendingValue;
        updateDisplay();
        emitValueChanged();
    }
    dragging = false;
    setStyleProperty(internalSlider, "pressed", false);
    return true;
}

// The track is watched for painting alone; mouse events are taken at the slider, in whose
// coordinates they arrive. A disabled track leaves them untouched.
bool Slider::Impl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == internalSlider) {
        if (event->type() == QEvent::Paint)
            return paintTrack();
        return false;
    }
    if (watched != q)
        return false;
    bool handled = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!internalSlider->isEnabled())
            return false;
        handled = mousePress(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        if (!internalSlider->isEnabled())
            return false;
        handled = mouseMove(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        if (!internalSlider->isEnabled())
            return false;
        handled = mouseRelease(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::FocusOut:
        dragging = false;
        return false;
    default:
        return false;
    }
    event->setAccepted(handled);
    return false;
}

Slider::Slider(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl>(this))
{
    setAttribute(Qt::WA_Hover);
}

// The private part must go while the track still exists, because its destructor removes its event
// filter from it.
Slider::~Slider()
{
    impl_.reset();
}

double Slider::value() const
{
    return impl_->value;
}

QString Slider::text() const
{
    return impl_->header->title();
}

QString Slider::prefix() const
{
    return impl_->header->prefix();
}

double Slider::min() const
{
    return impl_->min;
}

double Slider::max() const
{
    return impl_->max;
}

// The stored number, 0 until it is set; the limit in force until then is min.
double Slider::editorMin() const
{
    return impl_->editorMin;
}

double Slider::editorMax() const
{
    return impl_->editorMax;
}

int Slider::precision() const
{
    return impl_->precision;
}

double Slider::step() const
{
    return impl_->step;
}

double Slider::exponent() const
{
    return impl_->exponent;
}

double Slider::displayScale() const
{
    return impl_->displayScale;
}

bool Slider::instantMode() const
{
    return impl_->instantMode;
}

bool Slider::isNullValue() const
{
    return impl_->nullValue;
}

SliderHeader* Slider::header() const
{
    return impl_->header;
}

QWidget* Slider::track() const
{
    return impl_->internalSlider;
}

void Slider::setValue(double value)
{
    impl_->commitEditorValue(value);
}

void Slider::setText(const QString& text)
{
    impl_->header->setTitle(text);
}

void Slider::setPrefix(const QString& text)
{
    impl_->header->setPrefix(text);
}

void Slider::setMin(double min)
{
    impl_->min = min;
    rangeChanged();
}

void Slider::setMax(double max)
{
    impl_->max = max;
    rangeChanged();
}

void Slider::rangeChanged()
{
    Impl& d = *impl_;
    d.updateRange();
    d.updatePosition();
    // No more decimals than the range's numbers are worth.
    const int p = std::min(decimalsFor(d.max), decimalsFor(d.min));
    // The precision is only lowered here; widening or refining the range later does not bring it
    // back.
    if (d.precision > p)
        setPrecision(p);
}

void Slider::setEditorMin(double min)
{
    impl_->editorMin = min;
    impl_->editorMinSet = true;
    impl_->updateRange();
}

void Slider::setEditorMax(double max)
{
    impl_->editorMax = max;
    impl_->editorMaxSet = true;
    impl_->updateRange();
}

namespace {
// The decimals a step needs: ceil(-log10(step)).
int decimalsOfStep(double step)
{
    return static_cast<int>(std::ceil(-std::log10(step)));
}
} // namespace

// Keeps the step no finer than the precision: going from step 0.01 to precision 1 raises the step
// to 0.1, while precision 3 leaves it at 0.01. The step is not made finer again.
void Slider::setPrecision(int precision)
{
    Impl& d = *impl_;
    if (precision == d.precision)
        return;
    d.precision = std::max(0, std::min(precision, 6));
    const double candidate = std::pow(10.0, -static_cast<double>(precision));
    if (candidate > d.step) {
        d.step = std::max(candidate, 1e-6);
        if (decimalsOfStep(d.step) > d.precision)
            setPrecision(decimalsOfStep(d.step));
        d.updateDisplay();
    }
    d.updateRange();
    d.updateDisplay();
}

void Slider::setStep(double step)
{
    Impl& d = *impl_;
    if (step == d.step)
        return;
    d.step = std::max(step, 1e-6);
    // Raises the precision where the step needs it, as 0.05 needs 2 decimals; a step of 1 or more
    // needs none. A coarser step does not lower the precision.
    if (decimalsOfStep(d.step) > d.precision)
        setPrecision(decimalsOfStep(d.step));
    d.updateDisplay();
}

// Keeps the value and moves the handle. The lower limit of 1 also keeps the division in root away
// from zero.
void Slider::setExponent(double exponent)
{
    Impl& d = *impl_;
    if (exponent == d.exponent)
        return;
    d.exponent = std::max(1.0, std::min(exponent, 3.0));
    d.updatePosition();
}

void Slider::setDisplayScale(double displayScale)
{
    impl_->displayScale = displayScale;
    impl_->updateRange();
    impl_->updateDisplay();
}

void Slider::setInstantMode(bool enable)
{
    impl_->instantMode = enable;
}

// Sets the value to 0, or as near as the limits allow, without a signal. Clearing the state does
// not restore the earlier value.
void Slider::setToNullValue(bool set)
{
    impl_->nullValue = set;
    if (set)
        impl_->setValueClamped(0.0);
    update();
}

Slider* makeSlider(QWidget* parent, const QString& title)
{
    auto* slider = new Slider(parent);
    slider->setText(title);
    return slider;
}

Slider* makeIntSlider(QWidget* parent, const QString& title)
{
    Slider* slider = makeSlider(parent, title);
    slider->setStep(1.0);
    // setStep only raises the precision, so the default of 6 has to be lowered explicitly.
    slider->setPrecision(0);
    return slider;
}

} // namespace Qvx

#include "Slider.moc"
