#pragma once

#include <QMetaType>
#include <QObject>

namespace Qvx {

// An angle in hundredths of a degree (36000 is one turn), not wrapped: 37000 is one turn and 10 degrees.
// Sums and conversions saturate to the int range instead of overflowing; NaN degrees give 0.
class Rotation
{
    Q_GADGET

public:
    enum DirectionType
    {
        CounterClockwise = 0,
        Clockwise = 1,
    };
    Q_ENUM(DirectionType)

    constexpr Rotation() = default;
    constexpr explicit Rotation(int hundredths)
        : value_(hundredths)
    {
    }

    int value() const { return value_; }

    // d × 100 truncated toward zero.
    static Rotation fromDegrees(double degrees);
    // The angle within the current turn in degrees, with the value's sign: -1000 gives -10.
    double degreesInTurn() const;
    // Whole turns, truncated toward zero.
    int turns() const;
    // The nearest multiple of `step`, keeping the sign; a remainder of exactly half a step rounds toward zero.
    // A step that is not positive leaves the value.
    Rotation roundedTo(Rotation step) const;

    Rotation operator+(Rotation other) const;
    Rotation operator-(Rotation other) const;
    Rotation& operator+=(Rotation other) { return *this = *this + other; }
    Rotation& operator-=(Rotation other) { return *this = *this - other; }
    bool operator==(Rotation other) const { return value_ == other.value_; }
    bool operator!=(Rotation other) const { return value_ != other.value_; }
    bool operator<(Rotation other) const { return value_ < other.value_; }
    bool operator<=(Rotation other) const { return value_ <= other.value_; }
    bool operator>(Rotation other) const { return value_ > other.value_; }
    bool operator>=(Rotation other) const { return value_ >= other.value_; }

private:
    int value_ = 0;
};

// Registers Rotation and its direction for queued connections and signal spies; idempotent.
void registerRotationTypes();

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::Rotation)
Q_DECLARE_METATYPE(Qvx::Rotation::DirectionType)
