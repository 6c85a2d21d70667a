/*
 * Wraps two colour buttons and a grey slider as editors that take and emit Primitive values. In
 * the two colour editors, setColor is the single path for both directions: the button's signal and
 * setValue end there, and it updates the button, stores the colour and emits only on a change. The
 * grey editor stores no colour, only the kind of value it was last given, which decides the kind
 * it emits.
 */
#include "views/src/ColorEditors.h"

#include "data/src/DataException.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7widgets/src/ColorButton.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ViewsLogChannels.h"
#include "widgets/src/Color4Button.h"
#include "widgets/src/GrayScaleSlider.h"

namespace Qvx {

namespace {

// Unequal floats differ, and so does any NaN, even against itself: a NaN shown is always news.
template <typename Vector> bool differs(const Vector& a, const Vector& b)
{
    // Compares all components, 3 for Float3 and 4 for Float4, with no tolerance.
    for (int i = 0; i < Vector::RowsAtCompileTime; ++i)
        if (!(a[i] == b[i]))
            return true;
    return false;
}

// Runs `show`; a value of the wrong kind is logged and leaves the widget as it was.
template <typename Show> void showGuarded(const char* file, int line, Show&& show)
{
    try {
        show();
    } catch (const DataException& error) {
        logCaught(kPrimitiveEditorsLog, file, line, error);
    }
}

} // namespace

Color3Editor::Color3Editor(bool linearMode)
    : button_(std::make_unique<ColorButton>())
{
    button_->setLinearMode(linearMode);
    connect(button_.get(), &ColorButton::valueChanged, this, &Color3Editor::setColor);
}

Color3Editor::~Color3Editor() = default;

QWidget* Color3Editor::widget()
{
    return button_.get();
}

ColorButton* Color3Editor::button() const
{
    return button_.get();
}

PaintData::Float3 Color3Editor::color() const
{
    return color_;
}

void Color3Editor::setColorDialogTitle(const QString& title)
{
    button_->setColorDialogTitle(title);
}

// A new colour from setValue is emitted just like one picked on the button. The stored colour
// starts as black, so setting (0, 0, 0) first emits nothing, while (0.5, 0, 0) emits once and not
// again when repeated.
void Color3Editor::setColor(PaintData::Float3 color)
{
    {
        // Blocked because the button's valueChanged is connected to this very slot and would enter
        // it again.
        const SignalsBlocker blocker(button_.get());
        if (differs(button_->value(), color))
            button_->setValue(color);
    }
    // Must be compared before color_ is overwritten; the signal goes out last, so a receiver that
    // calls color() reads the new colour.
    const bool changed = differs(color_, color);
    color_ = color;
    if (changed)
        emit valueChanged(Primitive(color));
}

void Color3Editor::setValue(const Primitive& value)
{
    showGuarded(__FILE__, __LINE__, [&] { setColor(value.float3Value()); });
}

Color4Editor::Color4Editor(bool linearMode)
    : button_(std::make_unique<Color4Button>())
{
    button_->setLinearMode(linearMode);
    connect(button_.get(), &Color4Button::valueChanged, this, &Color4Editor::setColor);
}

Color4Editor::~Color4Editor() = default;

QWidget* Color4Editor::widget()
{
    return button_.get();
}

Color4Button* Color4Editor::button() const
{
    return button_.get();
}

PaintData::Float4 Color4Editor::color() const
{
    return color_;
}

void Color4Editor::setColorDialogTitle(const QString& title)
{
    button_->setColorDialogTitle(title);
}

void Color4Editor::setColor(PaintData::Float4 color)
{
    {
        const SignalsBlocker blocker(button_.get());
        button_->setValue(color);
    }
    // The stored colour starts as opaque black, so a first (0, 0, 0, 1) emits nothing, but (0, 0,
    // 0, 0) does, as alpha counts too.
    const bool changed = differs(color_, color);
    color_ = color;
    if (changed)
        emit valueChanged(Primitive(color));
}

void Color4Editor::setValue(const Primitive& value)
{
    showGuarded(__FILE__, __LINE__, [&] { setColor(value.float4Value()); });
}

GrayScaleEditor::GrayScaleEditor(bool linearMode, bool signedRange)
    : slider_(std::make_unique<GrayScaleSlider>(nullptr, Qt::WindowFlags(), linearMode))
{
    connect(slider_.get(), &GrayScaleSlider::colorChanged, this, &GrayScaleEditor::onColorChanged);
    slider_->setSigned(signedRange);
}

GrayScaleEditor::~GrayScaleEditor() = default;

QWidget* GrayScaleEditor::widget()
{
    return slider_.get();
}

GrayScaleSlider* GrayScaleEditor::slider() const
{
    return slider_.get();
}

void GrayScaleEditor::setValue(const Primitive& value)
{
    // Set before the slider is touched, so that a colorChanged raised meanwhile is answered in the
    // new kind. A Float3 is shown by its first component alone: (0.2, 0.5, 0.9) appears as 0.2.
    asColor3_ = value.type() == PaintData::DataType_Float3;
    showGuarded(
        __FILE__, __LINE__, [&] { slider_->setColor(asColor3_ ? value.float3Value()[0] : value.floatValue()); });
}

void GrayScaleEditor::onColorChanged(float value)
{
    // A Float3 is emitted with three equal components, so moving the slider to 0.3 gives (0.3,
    // 0.3, 0.3), whatever the other two were before.
    if (asColor3_)
        emit valueChanged(Primitive(PaintData::Float3(value, value, value)));
    else
        emit valueChanged(Primitive(value));
}

} // namespace Qvx
