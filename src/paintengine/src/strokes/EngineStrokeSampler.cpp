/*
 * Sets up what one stroke evaluation shares, namely the stroke, its path and a generator seeded
 * from the stroke, and finds pen pressure by a binary search over the keys followed by linear
 * interpolation.
 */
#include "paintengine/src/strokes/EngineStrokeSampler.h"

#include "paintdata/src/DataStrokes.h"

#include <algorithm>

namespace Qvx::PaintEngine {

EngineStrokeSampler::EngineStrokeSampler(const PaintData::DataStroke& stroke)
    : stroke_(&stroke)
    , path_(stroke)
    , random_(static_cast<uint32_t>(stroke.randomSeed))
{
}

float EngineStrokeSampler::pressureAt(float t) const
{
    return PaintEngine::pressureAt(*stroke_, t);
}

float pressureAt(const PaintData::DataStroke& stroke, float t)
{
    const auto& keys = stroke.pressure;
    const std::size_t n = keys.size();
    if (n == 0)
        return 1.0f;
    // Written as a negation so that a NaN time also ends here. Past this test and the next, t lies
    // above the first key and not above the last, so with keys in ascending x the search yields an
    // index from 1 to n - 1.
    if (!(t > keys[0].x))
        return keys[0].value;
    if (t > keys[n - 1].x)
        return keys[n - 1].value;
    // The first key whose x is not below t; it exists and is not the first one.
    const auto& v = keys.vector();
    const auto it = std::lower_bound(
        v.begin(), v.end(), t, [](const PaintData::DataTimelineKey& key, float value) { return key.x < value; });
    const std::size_t i = std::size_t(it - v.begin());
    const auto& a = keys[i - 1];
    const auto& b = keys[i];
    const float span = b.x - a.x;
    if (!(span > 0.0f))
        return b.value;
    // Keys (0, 0.2) and (2, 0.6) with t = 0.5 give f = 0.25 and a pressure of 0.3.
    const float f = (t - a.x) / span;
    return a.value + (b.value - a.value) * f;
}

} // namespace Qvx::PaintEngine
