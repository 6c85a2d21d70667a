#pragma once

#include <QSize>
#include <array>
#include <cmath>
#include <cstdint>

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

// The smallest k with 2^k >= n for n >= 1; 1 for 0. Sparse textures and the paint engine size their tile grids
// and levels with it.
inline int32_t ceilLog2(uint64_t n)
{
    if (n == 0)
        return 1;
    int32_t k = 0;
    while (k < 63 && (uint64_t(1) << k) < n)
        ++k;
    return k;
}

} // namespace Qvx

// Hash of a size for Qt's hash containers (boost hash_combine of width, then height).
unsigned int qHash(const QSize& size, unsigned int seed = 0);
