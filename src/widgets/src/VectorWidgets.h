#pragma once

#include "data/src/DataType.h"
#include "data/src/DataValueMetaTypes.h"

#include <QWidget>

class QDoubleSpinBox;

namespace Qvx {

// A two-component float vector in a row of two spin boxes (-200..200, two decimals). Every change of a
// component, by the user or by setValue, emits valueChanged once with the whole vector. GUI thread only.
class Vector2fWidget : public QWidget
{
    Q_OBJECT

public:
    explicit Vector2fWidget(QWidget* parent = nullptr);
    explicit Vector2fWidget(const PaintData::Float2& value, QWidget* parent = nullptr);
    ~Vector2fWidget() override;

    PaintData::Float2 value() const;
    // Sets x, then y: one signal per changed component.
    void setValue(const PaintData::Float2& value);

    QDoubleSpinBox* component(int i) const;

signals:
    void valueChanged(const Qvx::PaintData::Float2& value);

private slots:
    void emit_valueChanged();

private:
    QDoubleSpinBox* x_;
    QDoubleSpinBox* y_;
};

// A three-component float vector in a row of spin boxes prefixed "X ", "Y " and "Z " (-200..200). The normalised
// mode, for unit directions, normalises the vector once when switched on and then limits each component to
// 0..1 (so a negative component becomes 0); later edits are not renormalised. The zero vector stays zero.
// Every change of a component emits valueChanged once with the whole vector. GUI thread only.
class Vector3fWidget : public QWidget
{
    Q_OBJECT

public:
    explicit Vector3fWidget(QWidget* parent = nullptr);
    explicit Vector3fWidget(const PaintData::Float3& value, QWidget* parent = nullptr);
    ~Vector3fWidget() override;

    PaintData::Float3 value() const;
    // Sets x, y, then z: one signal per changed component.
    void setValue(const PaintData::Float3& value);
    void setNormalized(bool normalized);
    bool isNormalized() const { return normalized_; }

    QDoubleSpinBox* component(int i) const;

signals:
    void valueChanged(const Qvx::PaintData::Float3& value);

private slots:
    void emit_valueChanged();

private:
    void setRange(double minimum, double maximum);

    QDoubleSpinBox* x_;
    QDoubleSpinBox* y_;
    QDoubleSpinBox* z_;
    bool normalized_ = false;
};

} // namespace Qvx
