#pragma once

// Positions along one recorded stroke, by arc length or by time. The cumulative lengths (and, with lazy mouse,
// the pulled points) are computed only as far as a request needs, so a growing stroke is measured once. With a
// lazy distance L above 0 the path is the one of a point pulled on a string of length L behind the pen.
//
// Engine thread; one path per stroke evaluation.

#include <cstdint>
#include <vector>

namespace Qvx::PaintData {
class DataStroke;
}

namespace Qvx::PaintEngine {

class EngineStrokePath
{
public:
    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
        float t = 0.0f;
    };
    struct Position
    {
        bool found = false;
        float x = 0.0f;
        float y = 0.0f;
        float t = 0.0f;
    };

    // The stroke must outlive the path.
    explicit EngineStrokePath(const PaintData::DataStroke& stroke);

    // The point at arc length s (below 0 taken as 0); not found beyond the end of what was recorded.
    Position positionAtLength(float s);
    // The position at stroke time t (clamped to the first and last point); a lazy stroke reports nothing while its
    // pulled point has not moved.
    Position positionAtTime(float t);
    // Extends the lengths of a plain (not lazy) path as far as s needs.
    void extendLengths(float s);

    const PaintData::DataStroke& stroke() const { return *stroke_; }
    // The same stroke held in another object (the document copy was rebuilt); its points so far are unchanged.
    void rebind(const PaintData::DataStroke& stroke) { stroke_ = &stroke; }
    bool lazy() const { return lazy_; }
    const std::vector<float>& lengths() const { return lengths_; }
    const std::vector<Point>& smoothed() const { return smoothed_; }

private:
    enum class Until
    {
        Length,
        Time
    };
    void pullString(Until until, float limit);
    Point strokePoint(std::size_t index) const;
    std::size_t segmentAbove(float s);
    std::size_t pointCount() const;

    const PaintData::DataStroke* stroke_;
    std::vector<float> lengths_;
    std::vector<Point> smoothed_;
    bool lazy_ = false;
    std::size_t searchHint_ = 1; // where the last search ended; lengths_[0] is always there
};

} // namespace Qvx::PaintEngine
