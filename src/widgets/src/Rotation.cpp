/*
 * Does the arithmetic of Rotation on a plain int of hundredths. Sums and rounding are worked out
 * in 64 bits and cut back to int by saturate, while conversions from degrees go through
 * truncateToInt.
 */
#include "widgets/src/Rotation.h"

#include "k7widgets/src/NumericHelpers.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace Qvx {

namespace {

constexpr int64_t kTurn = 36000;

int saturate(int64_t v)
{
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

Rotation Rotation::fromDegrees(double degrees)
{
    // Truncation can drop a hundredth: 0.29 * 100.0 is 28.999999999999996 as a double and gives
    // 28.
    return Rotation(truncateToInt(degrees * 100.0));
}

double Rotation::degreesInTurn() const
{
    return static_cast<double>(value_ % kTurn) / 100.0;
}

int Rotation::turns() const
{
    return static_cast<int>(value_ / static_cast<double>(kTurn));
}

// Rounds the magnitude and puts the sign back, so both signs behave alike. With a step of 4500,
// -6800 has quotient 1 and remainder 2300, above 2250, and becomes -9000.
Rotation Rotation::roundedTo(Rotation step) const
{
    if (step.value_ <= 0)
        return *this;
    // Widened first, as the magnitude of the smallest int does not fit an int.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(value_));
    const int64_t s = step.value_;
    int64_t r = magnitude / s;
    if (magnitude % s > static_cast<int64_t>(s * 0.5))
        ++r;
    const int64_t sign = value_ > 0 ? 1 : (value_ < 0 ? -1 : 0);
    return Rotation(saturate(r * s * sign));
}

Rotation Rotation::operator+(Rotation other) const
{
    return Rotation(saturate(static_cast<int64_t>(value_) + other.value_));
}

Rotation Rotation::operator-(Rotation other) const
{
    return Rotation(saturate(static_cast<int64_t>(value_) - other.value_));
}

void registerRotationTypes()
{
    qRegisterMetaType<Rotation>("Rotation");
    qRegisterMetaType<Rotation::DirectionType>("Rotation::DirectionType");
}

} // namespace Qvx
