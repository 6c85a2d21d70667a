#pragma once

#include <QWidget>
#include <memory>

namespace Qvx {

class Slider;
class TrigonometricCircleWidget;

// One angle in degrees: a dial on the left and a numeric slider on the right kept in step. The value, range,
// step and precision are the slider's (0..359, whole degrees at first); the dial is unclamped and wraps, so
// turning it past 0 gives 359 and back. Every change, from either side or from setValue, emits valueChanged
// once with the slider's value. GUI thread only.
class AngleWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(double min READ min WRITE setMin)
    Q_PROPERTY(double max READ max WRITE setMax)
    Q_PROPERTY(double step READ step WRITE setStep)
    Q_PROPERTY(int precision READ precision WRITE setPrecision)

public:
    explicit AngleWidget(QWidget* parent = nullptr);
    ~AngleWidget() override;

    double value() const;
    double min() const;
    double max() const;
    double step() const;
    int precision() const;

    TrigonometricCircleWidget* dial() const;
    Slider* slider() const;

public slots:
    void setValue(double value);
    void setMin(double min);
    void setMax(double max);
    void setPrecision(int precision);
    void setStep(double step);

signals:
    void valueChanged(double value);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
