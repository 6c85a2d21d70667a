/*
 * Draws pseudo-random angles from a per-thread linear congruential generator and turns them into a
 * tangent frame around a normal.
 */
#include "baking/src/TangentFrame.h"

#include <atomic>
#include <cmath>

namespace Qvx::Baking {

namespace {

std::uint32_t freshSeed()
{
    // Distinct per thread; any spread of angles serves.
    static std::atomic<std::uint32_t> next { 1 };
    // Relaxed order is enough, as only the counter itself is shared; the first caller gets 1, the
    // second 7920.
    return next.fetch_add(7919u, std::memory_order_relaxed);
}

std::uint32_t& generatorState()
{
    thread_local std::uint32_t state = freshSeed();
    return state;
}

} // namespace

void seedTangentFrameRandom(std::uint32_t seed)
{
    generatorState() = seed;
}

std::int32_t tangentFrameRandom()
{
    std::uint32_t& state = generatorState();
    // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on; state 1 becomes
    // 1103527590 and yields 16838.
    state = state * 1103515245u + 12345u;
    return std::int32_t((state / 65536u) % 32768u);
}

void randomTangentFrame(const float normal[3], float tangent[3], float bitangent[3])
{
    const float x = normal[0];
    const float y = normal[1];
    const float z = normal[2];
    const float theta = float(tangentFrameRandom()) * 6.2831855f / 32767.f;
    const float c = std::cos(theta);
    const float s = std::sqrt(std::fmax(0.f, 1.f - c * c));
    float p[3];
    float q[3];
    float length = 0.f;
    // Builds on the smaller of x and z, so for a unit normal length is at least sqrt(0.5) and the
    // divisions below stay far from zero; p and q both have that length. Normal (0, 0, 1) takes
    // the else branch: p = (0, 1, 0), q = (-1, 0, 0), length 1.
    if (std::fabs(x) >= std::fabs(z)) {
        p[0] = y;
        p[1] = -x;
        p[2] = 0.f;
        q[0] = z * x;
        q[1] = z * y;
        q[2] = -(1.f - z * z);
        length = std::sqrt(1.f - z * z);
    } else {
        p[0] = 0.f;
        p[1] = z;
        p[2] = -y;
        q[0] = -(1.f - x * x);
        q[1] = y * x;
        q[2] = z * x;
        length = std::sqrt(1.f - x * x);
    }
    for (int i = 0; i < 3; ++i)
        tangent[i] = (c / length) * p[i] + (s / length) * q[i];
    bitangent[0] = y * tangent[2] - z * tangent[1];
    bitangent[1] = z * tangent[0] - x * tangent[2];
    bitangent[2] = x * tangent[1] - y * tangent[0];
}

} // namespace Qvx::Baking
