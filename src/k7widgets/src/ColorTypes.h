#pragma once

#include "data/src/DataType.h"
#include "data/src/DataValueMetaTypes.h"
#include "utils/src/ColorConversions.h"

namespace Qvx {

// The colour widgets' colour: red, green, blue as floats, 0..1 unless a caller gives more. Signals and slots of
// the colour widgets are declared with this name, so that connections made by signature match.
using Rgb = PaintData::Float3;

// The colour widgets' names for the conversions of utils, with overloads on the data framework's Float3.
inline float linearToSRgb(float x)
{
    return linearToSrgb(x);
}
inline Rgb toFloat3(const Color3& c)
{
    return Rgb(c[0], c[1], c[2]);
}
inline Color3 toColor3(const PaintData::Float3& c)
{
    return { c.x(), c.y(), c.z() };
}
inline PaintData::Float3 linearToSRgb(const PaintData::Float3& c)
{
    return toFloat3(linearToSrgb(toColor3(c)));
}
inline PaintData::Float3 sRgbToLinear(const PaintData::Float3& c)
{
    return toFloat3(sRgbToLinear(toColor3(c)));
}
inline PaintData::Float3 hsvToRgb(const PaintData::Float3& hsv)
{
    return toFloat3(hsvToRgb(toColor3(hsv)));
}
inline PaintData::Float3 rgbToHsv(const PaintData::Float3& rgb)
{
    return toFloat3(rgbToHsv(toColor3(rgb)));
}
inline PaintData::Float3 hsvLinearToSRgb(const PaintData::Float3& hsv)
{
    return toFloat3(hsvLinearToSrgb(toColor3(hsv)));
}
inline PaintData::Float3 clampToUnit(const PaintData::Float3& c)
{
    return toFloat3(clamp01(toColor3(c)));
}

} // namespace Qvx
