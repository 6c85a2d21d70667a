/*
 * Expands one 32-bit seed into the starting states of a stamp source's streams, drawing one
 * expander output per stream in index order, so the same seed and count give the same states.
 */
#include "paintengine/src/strokes/StampRandomStreams.h"

#include <algorithm>
#include <boost/random/linear_congruential.hpp>

namespace Qvx::PaintEngine {

namespace {

// Seeds streams 0 .. count - 1 in order from the expander.
void seedFirst(StampRandomStreams& streams, boost::random::rand48& expander, int count)
{
    // A count outside 0 to 6 is clamped. With a negative count nothing is drawn here, and
    // seedStreamsAndNext then returns the expander's very first output.
    const int n = std::clamp(count, 0, StampRandomStreams::kCount);
    for (int k = 0; k < n; ++k)
        streams[k].seed(static_cast<uint32_t>(expander()));
}

} // namespace

StampRandomStreams& seedStreams(StampRandomStreams& streams, uint32_t seed, int count)
{
    streams = StampRandomStreams {};
    boost::random::rand48 expander(seed);
    seedFirst(streams, expander, count);
    return streams;
}

uint32_t seedStreamsAndNext(StampRandomStreams& streams, uint32_t seed, int count)
{
    boost::random::rand48 expander(seed);
    seedFirst(streams, expander, count);
    // With a count of 6 this is the expander's seventh output.
    return static_cast<uint32_t>(expander());
}

} // namespace Qvx::PaintEngine
