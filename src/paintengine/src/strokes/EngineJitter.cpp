/*
 * Reduces two jittered parameters to a base and a span once, at construction, so that a sample
 * costs at most one uniform01 call per parameter, each on its own engine.
 */
#include "paintengine/src/strokes/EngineJitter.h"

#include "paintengine/src/strokes/StampRandomStreams.h"

#include <algorithm>

namespace Qvx::PaintEngine {

EngineJitter::EngineJitter(float a, float jitterA, float b, float jitterB)
{
    const float A = std::clamp(a, 0.0f, 1.0f);
    const float JA = std::clamp(jitterA, 0.0f, 1.0f);
    // A value of 0.8 with jitter 0.25 gives span 0.2 and base 0.6, so samples run from 0.6 up to
    // about 0.8.
    spanA_ = A * JA;
    baseA_ = A - spanA_;
    const float B = std::max(b, 0.0f);
    const float JB = std::clamp(jitterB, 0.0f, 1.0f);
    spanB_ = B * JB;
    baseB_ = B - spanB_;
}

std::pair<float, float> EngineJitter::sample(boost::random::taus88& first, boost::random::taus88& second) const
{
    float a = baseA_;
    if (spanA_ != 0.0f)
        a += spanA_ * uniform01(first);
    float b = baseB_;
    if (spanB_ != 0.0f)
        b += spanB_ * uniform01(second);
    return { a, b };
}

std::pair<float, float> EngineJitter::sample(StampRandomStreams& streams) const
{
    return sample(streams[StampRandomStreams::Flow], streams[StampRandomStreams::Size]);
}

} // namespace Qvx::PaintEngine
