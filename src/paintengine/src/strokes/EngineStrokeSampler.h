#pragma once

// The base of the emitters' per-stroke objects: the stroke, its path and the stroke's own random generator.
// The generator is seeded with the stroke's randomSeed alone, so a stroke evaluated again draws the same values
// (for instance the seeds of its symmetry copies).
//
// Engine thread; one sampler per stroke evaluation.

#include "paintengine/src/strokes/EngineRandomDraws.h"
#include "paintengine/src/strokes/EngineStrokePath.h"

#include <boost/random/taus88.hpp>

namespace Qvx::PaintData {
class DataStroke;
}

namespace Qvx::PaintEngine {

class EngineStrokeSampler
{
public:
    explicit EngineStrokeSampler(const PaintData::DataStroke& stroke);

    const PaintData::DataStroke& stroke() const { return *stroke_; }
    // The same stroke held in another object; what was measured of it stays.
    void rebind(const PaintData::DataStroke& stroke)
    {
        stroke_ = &stroke;
        path_.rebind(stroke);
    }
    EngineStrokePath& path() { return path_; }
    boost::random::taus88& random() { return random_; }
    float uniform01() { return PaintEngine::uniform01(random_); }

    // The names the emitters use for the path's queries.
    EngineStrokePath::Position pointAt(float s) { return path_.positionAtLength(s); }
    EngineStrokePath::Position sampleAt(float t) { return path_.positionAtTime(t); }
    float pressureAt(float t) const;

private:
    const PaintData::DataStroke* stroke_;
    EngineStrokePath path_;
    boost::random::taus88 random_;
};

// The stroke's pen pressure at time t: 1 without pressure keys, else the keys' values interpolated by x and
// held at the first and last key.
float pressureAt(const PaintData::DataStroke& stroke, float t);

} // namespace Qvx::PaintEngine
