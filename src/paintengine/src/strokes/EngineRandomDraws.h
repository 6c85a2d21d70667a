#pragma once

// The draws that stroke and particle emitters take from their taus88 engines. Stored strokes must give the same
// stamps on every run and every build, so these are written out in single precision, step by step, and their
// sources are compiled without contraction into fused multiply-adds.
//
// Any thread; a draw changes only the engine (and distribution) it is given.

#include <boost/random/taus88.hpp>
#include <cmath>
#include <cstdint>

namespace Qvx::PaintEngine {

// A float in [0, 1): the engine's next 32-bit output as a float, times 2^-32; outputs that round up to 1 are
// drawn again.
inline float uniform01(boost::random::taus88& engine)
{
    for (;;) {
        const float u = static_cast<float>(static_cast<uint32_t>(engine())) * 2.3283064e-10f;
        if (u < 1.0f)
            return u;
    }
}

// A normal distribution drawn by the Box-Muller method. Each pair of uniforms gives two values: the cosine one
// at once, the sine one kept as the spare for the next draw.
struct EngineNormalDistribution
{
    float mean = 0.0f;
    float sigma = 1.0f;
    bool hasSpare = false;
    float spareRadius = 0.0f;
    float spareAngle = 0.0f;

    EngineNormalDistribution() = default;
    EngineNormalDistribution(float m, float s)
        : mean(m)
        , sigma(s)
    {
    }
    void reset() { hasSpare = false; }
};

inline float normal(EngineNormalDistribution& distribution, boost::random::taus88& engine)
{
    if (distribution.hasSpare) {
        distribution.hasSpare = false;
        return distribution.spareRadius * std::sin(distribution.spareAngle) * distribution.sigma + distribution.mean;
    }
    const float u1 = uniform01(engine);
    const float u2 = uniform01(engine);
    const float radius = std::sqrt(-2.0f * std::log(1.0f - u2));
    const float angle = 6.2831855f * u1;
    distribution.hasSpare = true;
    distribution.spareRadius = radius;
    distribution.spareAngle = angle;
    return radius * std::cos(angle) * distribution.sigma + distribution.mean;
}

} // namespace Qvx::PaintEngine
