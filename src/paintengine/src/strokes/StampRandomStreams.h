#pragma once

// The six seeded random streams of one stamp source (a stroke copy, a particle): one stream per random
// attribute, so that switching one jitter on or off never shifts the draws of another.
//
//   0 flow   1 size   2 rotation   3 position-jitter direction   4 position-jitter distance   5 spare
//
// Every set is rebuilt from one 32-bit seed that the document keeps, through the 48-bit linear congruential
// expander of srand48/lrand48, so replaying a stroke gives the same stamps bit for bit.
//
// A plain value; any thread.

#include "paintengine/src/strokes/EngineRandomDraws.h"

#include <array>
#include <boost/random/taus88.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

struct StampRandomStreams
{
    static constexpr int kCount = 6;
    enum Stream
    {
        Flow = 0,
        Size = 1,
        Rotation = 2,
        Direction = 3,
        Distance = 4,
        Spare = 5
    };

    std::array<boost::random::taus88, kCount> streams {};

    boost::random::taus88& operator[](int k) { return streams[static_cast<std::size_t>(k)]; }
    const boost::random::taus88& operator[](int k) const { return streams[static_cast<std::size_t>(k)]; }
    float uniform01(int k) { return PaintEngine::uniform01((*this)[k]); }
};

// Resets `streams` to six default engines, then seeds the first `count` (at most six) with the first `count`
// outputs of the expander seeded with `seed`.
StampRandomStreams& seedStreams(StampRandomStreams& streams, uint32_t seed, int count);
// Seeds the first `count` streams the same way, leaving the others as they are, and returns the next output of
// the expander (a value in [0, 2^31)).
uint32_t seedStreamsAndNext(StampRandomStreams& streams, uint32_t seed, int count);

} // namespace Qvx::PaintEngine
