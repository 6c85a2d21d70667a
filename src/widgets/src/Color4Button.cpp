/*
 * Keeps a four-component value and shows it through a colour button and an alpha slider. A change
 * in either part is merged with the stored rest and goes to setValue, the one place that updates
 * both parts, stores the value and emits. The stored value, not the parts, is what value() and
 * color() return.
 */
#include "widgets/src/Color4Button.h"

#include "k7widgets/src/ColorButton.h"
#include "k7widgets/src/Slider.h"
#include "utils/src/SignalsBlocker.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace Qvx {

class Color4Button::Impl_ : public QObject
{
    Q_OBJECT

public:
    explicit Impl_(Color4Button* owner)
        : q(owner)
    {
    }

    Color4Button* q;
    PaintData::Float4 value { 0.0f, 0.0f, 0.0f, 1.0f };
    ColorButton* colorButton = nullptr;
    Slider* slider = nullptr;

public slots:
    void onAlphaChanged(double alpha)
    {
        // Only alpha is replaced: with (0.2, 0.4, 0.6, 1) stored, moving the slider to 0.5 gives
        // (0.2, 0.4, 0.6, 0.5).
        q->setValue(PaintData::Float4(value.x(), value.y(), value.z(), static_cast<float>(alpha)));
    }
    void onColorChanged(Qvx::PaintData::Float3 color)
    {
        // Alpha comes from the stored value and not from the slider, so a stored 1.5 survives a
        // colour change although the slider shows 1.
        q->setValue(PaintData::Float4(color.x(), color.y(), color.z(), value.w()));
    }
};

Color4Button::Color4Button(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    impl_->colorButton = new ColorButton();
    impl_->slider = new Slider();
    // The range is set before the signals are connected, so it cannot reach onAlphaChanged.
    impl_->slider->setMin(0.0);
    impl_->slider->setMax(1.0);
    layout->addWidget(impl_->colorButton);
    layout->addWidget(new QLabel(QCoreApplication::translate("Qvx::Color4Button::Impl_", "A")));
    layout->addWidget(impl_->slider);
    connect(impl_->slider, QOverload<double>::of(&Slider::valueChanged), impl_.get(), &Impl_::onAlphaChanged);
    connect(impl_->colorButton, &ColorButton::valueChanged, impl_.get(), &Impl_::onColorChanged);
}

Color4Button::~Color4Button() = default;

PaintData::Float4 Color4Button::value() const
{
    return impl_->value;
}

QString Color4Button::label() const
{
    return impl_->colorButton->label();
}

bool Color4Button::linearMode() const
{
    return impl_->colorButton->linearMode();
}

QColor Color4Button::color() const
{
    const PaintData::Float4& v = impl_->value;
    QColor c;
    c.setRgbF(v.x(), v.y(), v.z(), v.w());
    return c;
}

ColorButton* Color4Button::colorButton() const
{
    return impl_->colorButton;
}

Slider* Color4Button::alphaSlider() const
{
    return impl_->slider;
}

void Color4Button::setColorDialogTitle(QString title)
{
    impl_->colorButton->setColorDialogTitle(title);
}

void Color4Button::setLinearMode(bool linear)
{
    impl_->colorButton->setLinearMode(linear);
}

void Color4Button::setValue(Qvx::PaintData::Float4 value)
{
    Impl_& d = *impl_;
    // Exact comparison: a NaN never equals, so it always counts as a change.
    const auto same = [](float a, float b) { return a == b; };
    if (same(value.x(), d.value.x()) && same(value.y(), d.value.y()) && same(value.z(), d.value.z())
        && same(value.w(), d.value.w()))
        return;
    {
        const SignalsBlocker blocker(d.colorButton);
        const PaintData::Float3& shown = d.colorButton->value();
        // Leaves the button alone when it already shows this colour, as when only alpha changed.
        if (!(shown.x() == value.x() && shown.y() == value.y() && shown.z() == value.z()))
            d.colorButton->setValue(PaintData::Float3(value.x(), value.y(), value.z()));
    }
    {
        // The slider may clamp alpha. With its signal blocked, the clamped number does not come
        // back through onAlphaChanged and replace the one given.
        const SignalsBlocker blocker(d.slider);
        d.slider->setValue(value.w());
    }
    // Stored before the signal, so a slot that calls value() gets the new one.
    d.value = value;
    emit valueChanged(d.value);
}

// Goes through setValue, so setting an equal colour emits nothing.
void Color4Button::setColor(QColor color)
{
    setValue(PaintData::Float4(static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
        static_cast<float>(color.blueF()), static_cast<float>(color.alphaF())));
}

} // namespace Qvx

#include "Color4Button.moc"
