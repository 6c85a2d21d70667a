/*
 * Creates two flipped handles and routes their value changes into the strip's valuesChanged
 * signal. Values set through the setters stay silent.
 */
#include "views/src/OutputSliders.h"

#include "utils/src/SignalsBlocker.h"

namespace Qvx {

OutputSliders::OutputSliders(QWidget* parent)
    : MultiSlider(parent)
{
    auto* minimum = new Handle_(this, Qt::black, QStringLiteral("minimum"), true);
    minimum->setToolTip(tr("Output minimum"));
    // Created second, so it starts as the upper of the two where they overlap.
    auto* maximum = new Handle_(this, Qt::white, QStringLiteral("maximum"), true);
    maximum->setToolTip(tr("Output maximum"));
    for (Handle_* handle : { minimum, maximum })
        connect(handle, &Handle_::valueChanged, this, &MultiSlider::valuesChanged);
}

OutputSliders::~OutputSliders() = default;

void OutputSliders::setDisplayRange(float minimum, float maximum, bool unclamped)
{
    // The final true makes the handle's bounds follow the range.
    handle(QStringLiteral("minimum"))->setDisplayRange(minimum, maximum, unclamped, true);
    handle(QStringLiteral("maximum"))->setDisplayRange(minimum, maximum, unclamped, true);
}

void OutputSliders::setMinimumValue(float value)
{
    // Keeps valueChanged from being emitted, so a value pushed in does not come back as a user
    // edit; the handle still moves, as setValue() repositions it directly.
    const SignalsBlocker blocker(handle(QStringLiteral("minimum")));
    handle(QStringLiteral("minimum"))->setValue(value);
}

void OutputSliders::setMaximumValue(float value)
{
    const SignalsBlocker blocker(handle(QStringLiteral("maximum")));
    handle(QStringLiteral("maximum"))->setValue(value);
}

} // namespace Qvx
