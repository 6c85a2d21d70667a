/*
 * Editors for two- and three-component float vectors, where the spin boxes themselves hold the
 * value. value() reads the boxes, setValue writes them one by one, and a change in a box runs
 * emit_valueChanged, which sends out the whole vector read afresh. Setting a vector therefore
 * passes through mixed states: going from (0, 0) to (1, 2) emits (1, 0) and then (1, 2).
 */
#include "widgets/src/VectorWidgets.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <cmath>

namespace Qvx {

namespace {

constexpr double kRange = 200.0;

} // namespace

Vector2fWidget::Vector2fWidget(QWidget* parent)
    : QWidget(parent)
    , x_(new QDoubleSpinBox(this))
    , y_(new QDoubleSpinBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QDoubleSpinBox* box : { x_, y_ }) {
        // The range must be widened before a value is set: a QDoubleSpinBox starts at 0..99.99 and
        // would turn -5 into 0.
        box->setRange(-kRange, kRange);
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Vector2fWidget::emit_valueChanged);
        layout->addWidget(box);
    }
}

Vector2fWidget::Vector2fWidget(const PaintData::Float2& value, QWidget* parent)
    : Vector2fWidget(parent)
{
    setValue(value);
}

Vector2fWidget::~Vector2fWidget() = default;

PaintData::Float2 Vector2fWidget::value() const
{
    return PaintData::Float2(float(x_->value()), float(y_->value()));
}

void Vector2fWidget::setValue(const PaintData::Float2& value)
{
    x_->setValue(value.x());
    y_->setValue(value.y());
}

QDoubleSpinBox* Vector2fWidget::component(int i) const
{
    return i == 0 ? x_ : y_;
}

void Vector2fWidget::emit_valueChanged()
{
    emit valueChanged(value());
}

Vector3fWidget::Vector3fWidget(QWidget* parent)
    : QWidget(parent)
    , x_(new QDoubleSpinBox(this))
    , y_(new QDoubleSpinBox(this))
    , z_(new QDoubleSpinBox(this))
{
    x_->setPrefix(tr("X "));
    y_->setPrefix(tr("Y "));
    z_->setPrefix(tr("Z "));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QDoubleSpinBox* box : { x_, y_, z_ }) {
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Vector3fWidget::emit_valueChanged);
        layout->addWidget(box);
    }
    setRange(-kRange, kRange);
}

Vector3fWidget::Vector3fWidget(const PaintData::Float3& value, QWidget* parent)
    : Vector3fWidget(parent)
{
    setValue(value);
}

Vector3fWidget::~Vector3fWidget() = default;

PaintData::Float3 Vector3fWidget::value() const
{
    return PaintData::Float3(float(x_->value()), float(y_->value()), float(z_->value()));
}

void Vector3fWidget::setValue(const PaintData::Float3& value)
{
    x_->setValue(value.x());
    y_->setValue(value.y());
    z_->setValue(value.z());
}

void Vector3fWidget::setNormalized(bool normalized)
{
    normalized_ = normalized;
    if (!normalized) {
        setRange(-kRange, kRange);
        return;
    }
    // Scaling comes before the narrower range because a box clamps its value when its range
    // shrinks. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8); limited first, it would become
    // (1, 0, 1) and lose its direction.
    const PaintData::Float3 v = value();
    const float length = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
    // The zero vector has no direction: it stays zero rather than turning into NaNs.
    if (length > 0.0f)
        setValue(v / length);
    // A component clamped here changes its box and so emits again: (-0.6, 0, 0.8) goes out once
    // more as (0, 0, 0.8).
    setRange(0.0, 1.0);
}

QDoubleSpinBox* Vector3fWidget::component(int i) const
{
    // Any index other than 0 and 1 gives z.
    return i == 0 ? x_ : i == 1 ? y_ : z_;
}

void Vector3fWidget::emit_valueChanged()
{
    emit valueChanged(value());
}

void Vector3fWidget::setRange(double minimum, double maximum)
{
    for (QDoubleSpinBox* box : { x_, y_, z_ })
        box->setRange(minimum, maximum);
}

} // namespace Qvx
