#pragma once

namespace Qvx {

// The number rules shared by the slider, its key stepping and the spin boxes. Pure functions.

// True when a and b differ by at most 1e-9, or by at most a millionth of the larger magnitude.
bool fuzzyEqual(double a, double b);
// Keeps the integer part of v and rounds only its fractional part, half up, to a multiple of s: 12.34 with
// 0.25 gives 12.25, 12.3 with 5 gives 12. A step that is not positive, or a value that is not finite, leaves v.
double roundToStep(double v, double s);
inline double roundFractionToStep(double v, double s)
{
    return roundToStep(v, s);
}
// The decimals worth showing for numbers up to x: 6 - floor(log10 x), at least 0; 12 below 1e-6 (zero,
// negatives, NaN).
int decimalsFor(double x);
// floor(v + 0.5) as an int, saturated to the int range; NaN gives 0.
int roundToInt(double v);
// v truncated toward zero as an int, saturated to the int range; NaN gives 0.
int truncateToInt(double v);

} // namespace Qvx
