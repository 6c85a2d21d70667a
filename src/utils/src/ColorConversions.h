#pragma once

#include <array>

namespace Qvx {

// A colour: three floats whose meaning depends on the space (R G B, H S V, X Y Z, L a b). RGB and HSV
// components are in 0..1; hue is a fraction of a full turn.
using Color3 = std::array<float, 3>;

float sRgbToLinear(float x);
float linearToSrgb(float x);
Color3 sRgbToLinear(const Color3& color);
Color3 linearToSrgb(const Color3& color);

Color3 rgbToHsv(const Color3& rgb);
Color3 hsvToRgb(const Color3& hsv);
// Moves saturation and value of an HSV colour between the gamma-encoded and the linear scale.
Color3 hsvSrgbToLinear(const Color3& hsv);
Color3 hsvLinearToSrgb(const Color3& hsv);

// Linear sRGB (D65) to CIE XYZ, and CIE XYZ to CIE L*a*b* (D65 white).
Color3 linearRgbToXyz(const Color3& rgb);
Color3 xyzToLab(const Color3& xyz);
// The L*a*b* companding function with the given (epsilon, kappa).
float labF(const std::array<float, 2>& epsilonKappa, float t);

// The CIEDE2000 colour difference (kL = kC = kH = 1).
float deltaE2000(const Color3& lab1, const Color3& lab2);

// Each component clamped to 0..1; NaN becomes 0.
Color3 clamp01(const Color3& color);

} // namespace Qvx
