/*
 * Builds the three handles of the input strip and converts the gamma to and from a pixel position
 * between the two end handles. A user edit travels through valueChanged: it bounds the opposite
 * end, moves the gamma handle and is passed on as valuesChanged. The setters block those signals,
 * so setting either end has to reposition the gamma handle itself.
 */
#include "views/src/InputSliders.h"

#include "utils/src/SignalsBlocker.h"

namespace Qvx {

namespace {

constexpr float kMinimumGamma = 0.0625f;
constexpr float kMaximumGamma = 16.f;

void setQuietly(MultiSlider::Handle_* handle, float value)
{
    const SignalsBlocker blocker(handle);
    handle->setValue(value);
}

} // namespace

InputSliders::InputSliders(QWidget* parent)
    : MultiSlider(parent)
{
    auto* minimum = new Handle_(this, Qt::black, QStringLiteral("minimum"), false);
    minimum->setToolTip(tr("Input minimum"));
    auto* maximum = new Handle_(this, Qt::white, QStringLiteral("maximum"), false);
    maximum->setToolTip(tr("Input maximum"));
    // Created after both ends, because it keeps pointers to them and reads their positions.
    auto* middle = new BarycentricHandle_(this, Qt::gray, QStringLiteral("middle"), minimum, maximum);
    middle->setToolTip(tr("Input gamma"));
    for (Handle_* handle : { minimum, maximum, static_cast<Handle_*>(middle) })
        connect(handle, &Handle_::valueChanged, this, &MultiSlider::valuesChanged);
    // With minimum dragged to 0.3, maximum gets 0.3 as its lower bound; the next line does the
    // reverse.
    connect(minimum, &Handle_::valueChanged, maximum, &Handle_::setMinValue);
    connect(maximum, &Handle_::valueChanged, minimum, &Handle_::setMaxValue);
    middle->setMinValue(kMinimumGamma);
    middle->setMaxValue(kMaximumGamma);
}

InputSliders::~InputSliders() = default;

void InputSliders::setDisplayRange(float minimum, float maximum, bool unclamped)
{
    handle(QStringLiteral("minimum"))->setDisplayRange(minimum, maximum, unclamped, true);
    handle(QStringLiteral("maximum"))->setDisplayRange(minimum, maximum, unclamped, true);
    handle(QStringLiteral("middle"))->setDisplayRange(minimum, maximum, unclamped, false);
}

void InputSliders::setMinimumValue(float value)
{
    setQuietly(handle(QStringLiteral("minimum")), value);
    // The blocked valueChanged did not reach the gamma handle, whose place depends on this end.
    handle(QStringLiteral("middle"))->updatePosition();
}

void InputSliders::setMaximumValue(float value)
{
    setQuietly(handle(QStringLiteral("maximum")), value);
    handle(QStringLiteral("middle"))->updatePosition();
}

void InputSliders::setMiddleValue(float value)
{
    setQuietly(handle(QStringLiteral("middle")), value);
}

InputSliders::BarycentricHandle_::BarycentricHandle_(
    MultiSlider* strip, const QColor& color, const QString& name, Handle_* minimum, Handle_* maximum)
    : Handle_(strip, color, name, false)
    , minimum_(minimum)
    , maximum_(maximum)
{
    connect(minimum, &Handle_::valueChanged, this, &Handle_::updatePosition);
    connect(maximum, &Handle_::valueChanged, this, &Handle_::updatePosition);
}

int InputSliders::BarycentricHandle_::position() const
{
    const float gamma = value();
    // Gamma 0.0625 gives t 0, 1 gives 1 and 16 gives 2, so t * 0.5 is the fraction of the span.
    // Gamma 0.5 gives 7 / 15, about 23% of the way.
    const float t = gamma < 1.f ? (16.f * gamma - 1.f) / 15.f : (gamma - 1.f) / 15.f + 1.f;
    const float minPos = static_cast<float>(minimum_->position());
    const float maxPos = static_cast<float>(maximum_->position());
    return static_cast<int>((maxPos - minPos) * (t * 0.5f) + minPos);
}

float InputSliders::BarycentricHandle_::valueFromPosition(float x) const
{
    const float minPos = static_cast<float>(minimum_->position());
    const float maxPos = static_cast<float>(maximum_->position());
    if (x < minPos)
        return kMinimumGamma;
    if (x > maxPos)
        return kMaximumGamma;
    // Both ends at one position leave no span to map onto: the gamma stays.
    if (maxPos <= minPos)
        return value();
    const float e = (x - minPos) / (maxPos - minPos);
    if (e > 0.5f)
        return (e - 0.5f) * 2.f * 15.f + 1.f;
    // Inverse of the lower half of position(): e 0.25 gives 8.5 * 0.0625 = 0.53125, and e 0.5
    // gives exactly 1, where the upper half begins.
    return (e * 2.f * 15.f + 1.f) * 0.0625f;
}

} // namespace Qvx
