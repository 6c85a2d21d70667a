#pragma once

// Two brush parameters with their jitter amounts (flow and size, say), split into a constant part and a span
// drawn per stamp: each value lies in [v (1 - j), v]. A span of 0 draws nothing, so switching one jitter off
// never shifts the draws of the other.
//
// A plain value; any thread.

#include "paintengine/src/strokes/EngineRandomDraws.h"

#include <boost/random/taus88.hpp>
#include <utility>

namespace Qvx::PaintEngine {

struct StampRandomStreams;

class EngineJitter
{
public:
    EngineJitter() = default;
    // a is clamped to [0, 1] (a flow), b to at least 0 (a size); both jitters to [0, 1].
    EngineJitter(float a, float jitterA, float b, float jitterB);

    // First value from `first`, second from `second`.
    std::pair<float, float> sample(boost::random::taus88& first, boost::random::taus88& second) const;
    // From streams 0 and 1 of a stamp source.
    std::pair<float, float> sample(StampRandomStreams& streams) const;

    float baseA() const { return baseA_; }
    float spanA() const { return spanA_; }
    float baseB() const { return baseB_; }
    float spanB() const { return spanB_; }

private:
    float baseA_ = 0.0f;
    float spanA_ = 0.0f;
    float baseB_ = 0.0f;
    float spanB_ = 0.0f;
};

} // namespace Qvx::PaintEngine
