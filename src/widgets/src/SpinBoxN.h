/*
 * Edits a small vector through a column of QDoubleSpinBox fields, which are the sole store of its
 * values and limits. The template holds the logic: read collects one number from the fields
 * through a getter pointer, and write pushes one into them through a setter pointer. The concrete
 * classes add what a template cannot have under moc, a signal and properties, and hand their
 * signal to the base constructor. An edit then runs from the field straight to that signal, and
 * the listener calls value() for the vector.
 */
#pragma once

#include "data/src/DataType.h"
#include "data/src/DataValueMetaTypes.h"
#include "k7widgets/src/NumericHelpers.h"

#include <QDoubleSpinBox>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <type_traits>

namespace Qvx {

// A vector of N ints or floats edited in N stacked number fields, x at the top. The widget never emits by
// itself: each field's valueChanged is forwarded, so writing a vector emits once per component that moved, in
// component order, with the later components still old. Values, bounds and decimals live in the fields.
// GUI thread only.
template <typename T, int N> class SpinBoxN : public QWidget
{
    // Another component type would slip into the float branches below, so it is refused at compile
    // time.
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>, "int or float components");

public:
    using Vector = Eigen::Matrix<std::conditional_t<std::is_same_v<T, int>, int32_t, float>, N, 1>;

    Vector value() const { return read(&QDoubleSpinBox::value); }
    void setValue(const Vector& v) { write(&QDoubleSpinBox::setValue, v); }
    Vector min() const { return read(&QDoubleSpinBox::minimum); }
    // QDoubleSpinBox moves its value into the new bounds, so a tighter bound can emit
    // valueChanged. Set the bounds before the value: a value outside the old ones is cut when it
    // is written.
    void setMin(const Vector& v) { write(&QDoubleSpinBox::setMinimum, v); }
    Vector max() const { return read(&QDoubleSpinBox::maximum); }
    void setMax(const Vector& v) { write(&QDoubleSpinBox::setMaximum, v); }
    // The field rounds its value to this many places, so fewer decimals lose digits for good and
    // may emit.
    void setDecimals(int decimals)
    {
        for (QDoubleSpinBox* field : fields_)
            field->setDecimals(decimals);
    }

    // An index outside 0 to N - 1 throws std::out_of_range; a negative one turns into a huge
    // size_t and throws too. The field stays owned by this widget.
    QDoubleSpinBox* field(int i) const { return fields_.at(static_cast<size_t>(i)); }

protected:
    // `changed` is the concrete class's own signal.
    template <typename Owner>
    SpinBoxN(QWidget* parent, Owner* owner, void (Owner::*changed)())
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        // Taken by reference, so the new pointer lands in the array and not in a copy.
        for (QDoubleSpinBox*& field : fields_) {
            // Created without a parent; the layout, already installed on this widget, gives it one
            // in addWidget and so settles who deletes it.
            field = new QDoubleSpinBox;
            layout->addWidget(field);
            // The field's double is dropped, because the signal takes no arguments. The owner is
            // still under construction here, which is enough for a connection.
            QObject::connect(field, qOverload<double>(&QDoubleSpinBox::valueChanged), owner, changed);
        }
        if constexpr (std::is_same_v<T, int>)
            setDecimals(0);
    }

private:
    // Goes through double, which holds each 32-bit int exactly. For float the narrowing undoes the
    // widening: 0.1f is written as 0.10000000149, rounded by a two-decimal field to 0.1, and read
    // back as 0.1f.
    Vector read(double (QDoubleSpinBox::*get)() const) const
    {
        Vector v;
        for (int i = 0; i < N; ++i) {
            const double d = (fields_[static_cast<size_t>(i)]->*get)();
            if constexpr (std::is_same_v<T, int>)
                v[i] = truncateToInt(d);
            else
                v[i] = static_cast<float>(d);
        }
        return v;
    }
    // The fields change one after another: going from (1, 2) to (3, 4) within the bounds emits
    // first while value() is (3, 2), then with (3, 4).
    void write(void (QDoubleSpinBox::*set)(double), const Vector& v)
    {
        for (int i = 0; i < N; ++i)
            (fields_[static_cast<size_t>(i)]->*set)(static_cast<double>(v[i]));
    }

    // Filled by the constructor and not changed afterwards, so the other methods use the pointers
    // unchecked. Qt's parent link deletes the fields.
    std::array<QDoubleSpinBox*, N> fields_ {};
};

// Each concrete class carries its own meta object (moc does not expand macros, so they are written out): `value`
// is the user property the tweak editors read and write, `min` and `max` the bounds.
class SpinBoxInt2 : public SpinBoxN<int, 2>
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::Int2 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Int2 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Int2 max READ max WRITE setMax)

public:
    // The base constructor gets the address of this class's signal and connects the fields to it
    // before this class's own part is built.
    explicit SpinBoxInt2(QWidget* parent = nullptr)
        : SpinBoxN(parent, this, &SpinBoxInt2::valueChanged)
    {
    }

signals:
    // Carries no vector: a listener calls value(), which puts it together from the fields at that
    // moment.
    void valueChanged();
};

class SpinBoxInt3 : public SpinBoxN<int, 3>
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::Int3 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Int3 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Int3 max READ max WRITE setMax)

public:
    explicit SpinBoxInt3(QWidget* parent = nullptr)
        : SpinBoxN(parent, this, &SpinBoxInt3::valueChanged)
    {
    }

signals:
    void valueChanged();
};

class SpinBoxInt4 : public SpinBoxN<int, 4>
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::Int4 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Int4 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Int4 max READ max WRITE setMax)

public:
    explicit SpinBoxInt4(QWidget* parent = nullptr)
        : SpinBoxN(parent, this, &SpinBoxInt4::valueChanged)
    {
    }

signals:
    void valueChanged();
};

// The float classes leave the decimals alone, so a field keeps Qt's default of two until
// setDecimals is called.
class SpinBoxFloat2 : public SpinBoxN<float, 2>
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::Float2 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Float2 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Float2 max READ max WRITE setMax)

public:
    explicit SpinBoxFloat2(QWidget* parent = nullptr)
        : SpinBoxN(parent, this, &SpinBoxFloat2::valueChanged)
    {
    }

signals:
    void valueChanged();
};

class SpinBoxFloat3 : public SpinBoxN<float, 3>
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::Float3 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Float3 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Float3 max READ max WRITE setMax)

public:
    explicit SpinBoxFloat3(QWidget* parent = nullptr)
        : SpinBoxN(parent, this, &SpinBoxFloat3::valueChanged)
    {
    }

signals:
    void valueChanged();
};

class SpinBoxFloat4 : public SpinBoxN<float, 4>
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::Float4 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Float4 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Float4 max READ max WRITE setMax)

public:
    explicit SpinBoxFloat4(QWidget* parent = nullptr)
        : SpinBoxN(parent, this, &SpinBoxFloat4::valueChanged)
    {
    }

signals:
    void valueChanged();
};

} // namespace Qvx
