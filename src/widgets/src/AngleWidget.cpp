/*
 * Builds the dial and slider side by side and leads the change signals of both into setValue,
 * which writes the value to each half with its signals blocked and then emits once. The slider is
 * the only store of the value, and the getters read it from there. Limits go to both halves, step
 * and precision to the slider alone.
 */
#include "widgets/src/AngleWidget.h"

#include "k7widgets/src/Slider.h"
#include "utils/src/SignalsBlocker.h"
#include "widgets/src/TrigonometricCircleWidget.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVariant>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// The dial's angle within its turn, in 0..360.
double positiveDegrees(Rotation rotation)
{
    double degrees = rotation.degreesInTurn();
    // A turn of -90 becomes 270, so the result can be compared with the slider's value and passed
    // to it.
    if (degrees < 0)
        degrees += 360;
    return degrees;
}

} // namespace

// A QObject so that it can be the receiver of the connections. It has no parent, as the unique_ptr
// owns it, and it is destroyed before QWidget deletes the dial and slider, which ends the
// connections first.
class AngleWidget::Impl_ : public QObject
{
public:
    explicit Impl_(AngleWidget* owner)
        : owner(owner)
    {
        if (owner->objectName().isEmpty())
            owner->setObjectName(QStringLiteral("AngleWidget"));
        owner->resize(504, 156);
        owner->setWindowTitle(QString());
        auto* outer = new QHBoxLayout(owner);
        outer->setObjectName(QStringLiteral("horizontalLayout_2"));
        outer->setContentsMargins(0, 0, 0, 0);
        dial = new TrigonometricCircleWidget(owner);
        dial->setObjectName(QStringLiteral("mTrigonometricCircleWidget"));
        dial->setMinimumSize(0, 0);
        outer->addWidget(dial);

        auto* column = new QVBoxLayout;
        column->setObjectName(QStringLiteral("verticalLayout"));
        column->setSpacing(0);
        // This spacer and its twin below the row expand equally and keep the slider centred in
        // height.
        column->addItem(new QSpacerItem(55, 13, QSizePolicy::Minimum, QSizePolicy::Expanding));
        auto* row = new QHBoxLayout;
        row->setObjectName(QStringLiteral("horizontalLayout"));
        row->setSpacing(8);
        slider = new Slider(owner);
        slider->setObjectName(QStringLiteral("mAngleValueSlider"));
        slider->setProperty("max", 359.0);
        slider->setProperty("precision", 0);
        row->addWidget(slider, 1);
        column->addLayout(row);
        column->addItem(new QSpacerItem(55, 13, QSizePolicy::Minimum, QSizePolicy::Expanding));
        outer->addLayout(column);
    }

    void onTrigonometricCircleWidgetValueChanged(Rotation, Rotation newValue)
    {
        owner->setValue(positiveDegrees(newValue));
    }
    void onAngleValueChanged(double value) { owner->setValue(value); }

    AngleWidget* owner;
    TrigonometricCircleWidget* dial = nullptr;
    Slider* slider = nullptr;
};

AngleWidget::AngleWidget(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    impl_->dial->setClamped(false);
    impl_->dial->setPositiveRotationDirection(Rotation::CounterClockwise);
    connect(impl_->dial, &TrigonometricCircleWidget::rotationChanged, impl_.get(),
        &Impl_::onTrigonometricCircleWidgetValueChanged);
    connect(impl_->slider, qOverload<double>(&Slider::valueChanged), impl_.get(), &Impl_::onAngleValueChanged);
    // Nothing can be connected to the new widget yet, so no listener hears this first value.
    setValue(0);
}

AngleWidget::~AngleWidget() = default;

double AngleWidget::value() const
{
    return impl_->slider->value();
}

double AngleWidget::min() const
{
    return impl_->slider->min();
}

double AngleWidget::max() const
{
    return impl_->slider->max();
}

double AngleWidget::step() const
{
    return impl_->slider->step();
}

int AngleWidget::precision() const
{
    return impl_->slider->precision();
}

TrigonometricCircleWidget* AngleWidget::dial() const
{
    return impl_->dial;
}

Slider* AngleWidget::slider() const
{
    return impl_->slider;
}

void AngleWidget::setValue(double value)
{
    // Both halves must agree before the call is skipped. When the user turns the dial to 270 with
    // the slider at 0, the dial already matches but the slider still has to be set.
    if (value == impl_->slider->value() && value == positiveDegrees(impl_->dial->rotation()))
        return;
    {
        // Without the blocker, the dial's rotationChanged would call setValue again from inside
        // this call.
        const SignalsBlocker blocker(impl_->dial);
        impl_->dial->setRotation(Rotation::fromDegrees(value));
    }
    {
        const SignalsBlocker blocker(impl_->slider);
        impl_->slider->setValue(value);
    }
    // Sends what the slider holds after the write, which may differ from the argument.
    emit valueChanged(impl_->slider->value());
}

void AngleWidget::setMin(double min)
{
    // Signals are not blocked here. Should the slider report a new value because of the new limit,
    // onAngleValueChanged passes it to setValue and the dial follows.
    impl_->slider->setMin(min);
    impl_->dial->setMin(Rotation::fromDegrees(min));
}

void AngleWidget::setMax(double max)
{
    impl_->slider->setMax(max);
    impl_->dial->setMax(Rotation::fromDegrees(max));
}

void AngleWidget::setPrecision(int precision)
{
    impl_->slider->setPrecision(precision);
}

void AngleWidget::setStep(double step)
{
    impl_->slider->setStep(step);
}

} // namespace Qvx
