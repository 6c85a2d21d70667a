/*
 * Converts between field of view and focal length, derives sample points from an index, and hashes
 * sizes. The functions keep no state, so equal arguments give equal results.
 */
#include "utils/src/NumericHelpers.h"

#include <boost/functional/hash.hpp>
#include <cstdint>

namespace Qvx {

float focalLengthFromFov(float fieldOfView, float filmSize)
{
    return filmSize * 0.5f / std::tan(fieldOfView * 0.5f);
}

float fovFromFocalLength(float focalLength, float filmSize)
{
    return 2.0f * std::atan(filmSize * 0.5f / focalLength);
}

namespace {
float fraction(float v)
{
    return v - std::floor(v);
}
} // namespace

Float2 r2Point(unsigned int index)
{
    const float n = static_cast<float>(index);
    // Index 0 gives (0.5, 0.5), index 1 about (0.255, 0.070). Above 2^24 a float cannot hold each
    // integer, so neighbouring indices may share a point.
    return { fraction(0.5f + n * 0.75487769f), fraction(0.5f + n * 0.56984031f) };
}

float goldenRatioPoint(unsigned int index)
{
    return fraction((static_cast<float>(index) + 1.0f) * 0.618034f);
}

} // namespace Qvx

unsigned int qHash(const QSize& size, unsigned int seed)
{
    std::size_t hash = seed;
    boost::hash_combine(hash, static_cast<std::uint64_t>(static_cast<std::int64_t>(size.width())));
    boost::hash_combine(hash, static_cast<std::uint64_t>(static_cast<std::int64_t>(size.height())));
    return static_cast<unsigned int>(hash);
}
