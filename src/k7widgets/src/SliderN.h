#pragma once

#include "k7widgets/src/NumericHelpers.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/Style.h"
#include "utils/src/SignalsBlocker.h"

#include <Eigen/Core>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QToolButton>
#include <array>

namespace Qvx {

namespace detail {
// The checkable lock button of the multi-sliders ("Qvx::LockButton"), hidden and unchecked.
QToolButton* createLockButton();
// Entry `index` of `labels` when there is one, else X, Y, Z or W.
QString componentLabel(const QStringList& labels, int index);
} // namespace detail

// A vector of N ints or floats edited with one full slider per component, stacked, under an optional caption
// and lock button. While locked, the first component drives the others, which are disabled. The concrete
// classes (SliderInt2 ... SliderFloat4) add the Qt properties and the signal valueChanged(), which fires once
// per user edit; listeners read `value`. GUI thread only.
template <typename T, int N> class SliderN : public QWidget
{
    static_assert(N >= 2 && N <= 4);

public:
    using Vector = Eigen::Matrix<T, N, 1>;

    explicit SliderN(QWidget* parent)
        : QWidget(parent)
    {
    }

    // The concrete class's signal.
    virtual void valueChanged() = 0;

    Vector value() const
    {
        return read([](const Slider* s) { return s->value(); });
    }
    Vector min() const
    {
        return read([](const Slider* s) { return s->min(); });
    }
    Vector max() const
    {
        return read([](const Slider* s) { return s->max(); });
    }
    Vector editorMin() const
    {
        return read([](const Slider* s) { return s->editorMin(); });
    }
    Vector editorMax() const
    {
        return read([](const Slider* s) { return s->editorMax(); });
    }

    void setValue(const Vector& v)
    {
        // A value whose components differ releases the lock before anything is written.
        for (int i = 1; i < N && lockButton->isChecked(); ++i)
            if (!(v[i] == v[0]))
                lockButton->setChecked(false);
        for (int i = 0; i < N; ++i)
            sliders[i]->setValue(static_cast<double>(v[i]));
    }
    void setMin(const Vector& v) { write(v, &Slider::setMin); }
    void setMax(const Vector& v) { write(v, &Slider::setMax); }
    void setEditorMin(const Vector& v) { write(v, &Slider::setEditorMin); }
    void setEditorMax(const Vector& v) { write(v, &Slider::setEditorMax); }

    T step() const { return toComponent(sliders[0]->step()); }
    void setStep(T step)
    {
        for (Slider* slider : sliders)
            slider->setStep(static_cast<double>(step));
    }
    void setPrecision(int precision)
    {
        for (Slider* slider : sliders)
            slider->setPrecision(precision);
    }

    QString title() const { return titleLabel->text(); }
    void setTitle(const QString& title)
    {
        titleLabel->setText(title);
        titleLabel->setVisible(!title.isEmpty());
        indent->setVisible(!title.isEmpty());
    }

    // Whether the lock button is shown (before the widget itself is, too).
    bool lockerEnabled() const { return !lockButton->isHidden(); }
    // Hiding the lock always unlocks first; a newly shown lock starts unlocked.
    void setLockerEnabled(bool enabled)
    {
        if (enabled == lockerEnabled())
            return;
        lockButton->setChecked(false);
        lockButton->setVisible(enabled);
    }

    // Component i is enabled when its flag is set, unless the lock is engaged and i > 0.
    void setComponentsEnabled(const std::array<bool, N>& enabled)
    {
        componentEnabled = enabled;
        updateEnabledStates();
    }
    bool isComponentEnabled(int index) const { return componentEnabled[index]; }

    Slider* component(int index) const { return sliders[index]; }
    QToolButton* lock() const { return lockButton; }

protected:
    void initialize(const QString& text, const QStringList& labels)
    {
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setVerticalSpacing(Style::layoutSpacing());
        layout->setHorizontalSpacing(0);
        layout->setColumnStretch(1, 1);
        titleLabel = new QLabel(this);
        layout->addWidget(titleLabel, 0, 0, 1, 2);
        lockButton = detail::createLockButton();
        layout->addWidget(lockButton, 0, 2);
        indent = new QWidget(this);
        indent->setMinimumSize(20, 1);
        indent->setMaximumSize(20, 1);
        layout->addWidget(indent, 1, 0);
        QObject::connect(lockButton, &QToolButton::toggled, this, [this](bool checked) { lockToggled(checked); });
        for (int i = 0; i < N; ++i) {
            auto* slider = new Slider;
            layout->addWidget(slider, i + 1, 1, 1, 2);
            sliders[i] = slider;
            componentEnabled[i] = true;
            if (i == 0)
                QObject::connect(slider, QOverload<double>::of(&Slider::valueChanged), this,
                    [this](double x) { firstComponentChanged(x); });
            else
                QObject::connect(
                    slider, QOverload<double>::of(&Slider::valueChanged), this, [this](double) { valueChanged(); });
            slider->setText(text + QLatin1Char(' ') + detail::componentLabel(labels, i));
        }
        setTitle(QString());
    }

    void updateEnabledStates()
    {
        for (int i = 0; i < N; ++i)
            sliders[i]->setEnabled(componentEnabled[i] && !(lockButton->isChecked() && i > 0));
    }

    QLabel* titleLabel = nullptr;
    QWidget* indent = nullptr;
    QToolButton* lockButton = nullptr;
    std::array<Slider*, N> sliders {};
    std::array<bool, N> componentEnabled {};

private:
    static T toComponent(double v)
    {
        if constexpr (std::is_integral_v<T>)
            return truncateToInt(v);
        else
            return static_cast<T>(v);
    }
    template <class F> Vector read(F get) const
    {
        Vector v;
        for (int i = 0; i < N; ++i)
            v[i] = toComponent(get(sliders[i]));
        return v;
    }
    void write(const Vector& v, void (Slider::*set)(double))
    {
        for (int i = 0; i < N; ++i)
            (sliders[i]->*set)(static_cast<double>(v[i]));
    }

    void lockToggled(bool checked)
    {
        updateEnabledStates();
        const double x = sliders[0]->value();
        bool changed = false;
        for (int i = 1; i < N; ++i) {
            const SignalsBlocker blocker(sliders[i]);
            if (checked && !(sliders[i]->value() == x)) {
                sliders[i]->setValue(x);
                changed = true;
            }
        }
        if (changed)
            valueChanged();
    }
    void firstComponentChanged(double x)
    {
        if (lockButton->isChecked()) {
            for (int i = 1; i < N; ++i) {
                const SignalsBlocker blocker(sliders[i]);
                sliders[i]->setValue(x);
            }
        }
        valueChanged();
    }
};

} // namespace Qvx
