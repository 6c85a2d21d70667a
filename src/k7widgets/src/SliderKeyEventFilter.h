#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace Qvx {

class SliderDoubleValidator;

// Turns Up and Down key presses on the objects it is installed on into a stepped value request: a twentieth of
// the validator's slider range (a hundredth with Shift) from the current value, the fraction rounded to the
// step, within the slider range. Other keys and all key releases pass. GUI thread only.
class SliderKeyEventFilter : public QObject
{
    Q_OBJECT

public:
    SliderKeyEventFilter(QPointer<SliderDoubleValidator> validator, std::function<double()> value, QObject* parent);
    ~SliderKeyEventFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void valueRequested(double value);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
