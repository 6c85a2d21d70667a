/*
 * Compares and rounds doubles, checking the range before each cast to an integer, since casting a
 * double that doesn't fit is undefined in C++.
 */
#include "k7widgets/src/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Qvx {

namespace {
int saturateToInt(double v)
{
    // Must come first: NaN fails both comparisons below and would reach the cast.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
} // namespace

bool fuzzyEqual(double a, double b)
{
    // The absolute bound serves values near 0, where the relative one shrinks to nothing. At
    // 1000000 against 1000000.5 the relative bound is about 1, so they count as equal.
    const double difference = std::fabs(a - b);
    return difference <= 1e-9 || difference <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

double roundToStep(double v, double s)
{
    if (!std::isfinite(v) || !(s > 0))
        return v;
    // floor, not truncation, keeps the fraction positive: -1.3 with 0.25 splits into -2 and 0.7,
    // rounds to 3 steps and gives -1.25.
    const double integer = std::floor(v);
    const double steps = std::floor((v - integer) / s + 0.5);
    // A tiny step can give a count beyond the 64-bit range, about 9.22e18; v is then returned
    // unrounded.
    if (!(std::fabs(steps) < 9.0e18))
        return v;
    return integer + s * static_cast<double>(static_cast<std::int64_t>(steps));
}

int decimalsFor(double x)
{
    // Written as a negation so that NaN is caught too.
    if (!(x >= 1e-6))
        return 12;
    if (std::isinf(x))
        return 0;
    // 250 has log10 of about 2.4, so 6 - 2 = 4 decimals; 0.05 gives 6 + 2 = 8.
    return std::max(0, 6 - static_cast<int>(std::floor(std::log10(x))));
}

int roundToInt(double v)
{
    return saturateToInt(std::floor(v + 0.5));
}

int truncateToInt(double v)
{
    return saturateToInt(std::trunc(v));
}

} // namespace Qvx
