#pragma once

#include <QSize>
#include <array>
#include <cmath>

namespace Qvx {

using Float2 = std::array<float, 2>;

// Angles in radians.
float focalLengthFromFov(float fieldOfView, float filmSize);
float fovFromFocalLength(float focalLength, float filmSize);

// Well-spread 2D points (the R2 sequence of the plastic number), one per frame.
Float2 r2Point(unsigned int index);
float goldenRatioPoint(unsigned int index);

inline Float2 floorEach(const Float2& v)
{
    return { std::floor(v[0]), std::floor(v[1]) };
}

template <typename Function> Float2 applyEach(const Float2& v, Function function)
{
    return { function(v[0]), function(v[1]) };
}

} // namespace Qvx

// Hash of a size for Qt's hash containers (boost hash_combine of width, then height).
unsigned int qHash(const QSize& size, unsigned int seed = 0);
