#include "k7widgets/src/SliderKeyEventFilter.h"

#include "k7widgets/src/DoubleValidator.h"
#include "k7widgets/src/NumericHelpers.h"

#include <QKeyEvent>
#include <algorithm>

namespace Qvx {

struct SliderKeyEventFilter::Impl_
{
    std::function<double()> value;
    QPointer<SliderDoubleValidator> validator;
};

SliderKeyEventFilter::SliderKeyEventFilter(
    QPointer<SliderDoubleValidator> validator, std::function<double()> value, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>(Impl_ { std::move(value), std::move(validator) }))
{
}

SliderKeyEventFilter::~SliderKeyEventFilter() = default;

bool SliderKeyEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !impl_->validator)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        return QObject::eventFilter(watched, event);
    const double low = impl_->validator->sliderMin();
    const double high = impl_->validator->sliderMax();
    const double step = (high - low) / ((key->modifiers() & Qt::ShiftModifier) ? 100.0 : 20.0);
    double v = impl_->value() + (key->key() == Qt::Key_Up ? step : -step);
    v = roundToStep(v, step);
    v = std::max(low, std::min(v, high));
    emit valueRequested(v);
    return true;
}

} // namespace Qvx
