/*
 * Applies the sRGB curves to a magnitude and puts the sign back afterwards.
 */
#include "k7widgets/src/ScaleDelegate.h"

#include "k7widgets/src/ColorTypes.h"

#include <cmath>

namespace Qvx {

namespace {
// The sign as copysign applies it: -0 counts as negative.
float sign(float x)
{
    return std::signbit(x) ? -1.0f : 1.0f;
}
} // namespace

float LinearScaleDelegate::fromDisplay(float x) const
{
    return sign(x) * sRgbToLinear(std::fabs(x));
}

float LinearScaleDelegate::toDisplay(float x) const
{
    return sign(x) * linearToSRgb(std::fabs(x));
}

float SLinearScaleDelegate::fromDisplay(float x) const
{
    // The curve runs on the distance from full saturation, so 0 and 1 map to themselves and,
    // between them, toDisplay undoes this.
    return 1.0f - sign(x) * sRgbToLinear(1.0f - std::fabs(x));
}

float SLinearScaleDelegate::toDisplay(float x) const
{
    return 1.0f - sign(x) * linearToSRgb(1.0f - std::fabs(x));
}

} // namespace Qvx
