/*
 * Answers where a stroke is at a given path length or time by interpolating between its points.
 * Running lengths, and for lazy strokes the smoothed points, are computed only as far as a query
 * needs and kept for later ones. Each query therefore extends these tables first and searches them
 * afterwards.
 */
#include "paintengine/src/strokes/EngineStrokePath.h"

#include "paintdata/src/DataStrokes.h"

#include <algorithm>
#include <cmath>

namespace Qvx::PaintEngine {

namespace {

float distance2D(float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

EngineStrokePath::EngineStrokePath(const PaintData::DataStroke& stroke)
    : stroke_(&stroke)
    , lazy_(stroke.lazyDistance > 0.0f)
{
    lengths_.reserve(pointCount() + 1);
    // The first length is 0 even for a stroke without points, so lengths_.back() is valid from the
    // start.
    lengths_.push_back(0.0f);
    if (lazy_)
        smoothed_.reserve(pointCount());
}

std::size_t EngineStrokePath::pointCount() const
{
    return stroke_->points.size();
}

EngineStrokePath::Point EngineStrokePath::strokePoint(std::size_t index) const
{
    const PaintData::DataStrokeKey& key = stroke_->points[index];
    return { key.position.x(), key.position.y(), key.time };
}

void EngineStrokePath::extendLengths(float s)
{
    // Stops once the last length lies above s, or the points run out. Points (0,0), (3,4) and
    // (3,10) have lengths 0, 5 and 11: s = 2 needs only the 5, while s = 5 goes on to 11 because a
    // length strictly above is wanted.
    while (lengths_.size() < pointCount() && s >= lengths_.back()) {
        const std::size_t n = lengths_.size();
        const Point a = strokePoint(n - 1);
        const Point b = strokePoint(n);
        lengths_.push_back(lengths_.back() + distance2D(a.x, a.y, b.x, b.y));
    }
}

void EngineStrokePath::pullString(Until until, float limit)
{
    const std::size_t count = pointCount();
    if (count == 0)
        return;
    // This point pairs with the 0 already in lengths_. From here on both arrays grow together, so
    // one index serves both.
    if (smoothed_.empty())
        smoothed_.push_back(strokePoint(0));
    const float L = stroke_->lazyDistance;
    while (smoothed_.size() < count) {
        const bool more = until == Until::Length ? limit >= lengths_.back() : limit >= smoothed_.back().t;
        if (!more)
            break;
        const Point raw = strokePoint(smoothed_.size());
        Point next = smoothed_.back();
        float length = lengths_.back();
        const float d = distance2D(next.x, next.y, raw.x, raw.y);
        // The smoothed point trails the raw one by at most L. With L = 10, a point at (0,0) and
        // raw input at (30,0) give d = 30, a move to (20,0) and 20 more length. Within L it stays
        // put, but still gets an entry with the raw point's time and an unchanged length.
        if (d > L) {
            const float f = (d - L) / d;
            next.x += (raw.x - next.x) * f;
            next.y += (raw.y - next.y) * f;
            length += d - L;
        }
        next.t = raw.t;
        lengths_.push_back(length);
        smoothed_.push_back(next);
    }
}

std::size_t EngineStrokePath::segmentAbove(float s)
{
    // The first length above s, as a binary search over all lengths finds it. Stamps walk the path forwards, so
    // the search starts at the last answer: on a long stroke a search from the front costs more with every
    // point. A length that is not a number (from a point that is not finite) can only be the last one, and leaves
    // the lengths unsorted; those are searched whole, as always.
    const auto begin = lengths_.begin();
    const auto end = lengths_.end();
    // The hint is usable only if the length before it is not above s; a step backwards falls
    // through to the full search.
    if (searchHint_ < lengths_.size() && !(s < lengths_[searchHint_ - 1]) && !std::isnan(lengths_.back())) {
        auto it = begin + std::ptrdiff_t(searchHint_);
        // Tries up to four neighbours before a binary search of the rest. With lengths 0, 5, 11,
        // 20 and hint 1, s = 12 steps over 5 and 11 and returns 3.
        for (int n = 0; n < 4 && it != end && !(s < *it); ++n)
            ++it;
        if (it != end && !(s < *it))
            it = std::upper_bound(it, end, s);
        // An answer at the end is not stored, since the hint has to name an existing length.
        if (it != end)
            searchHint_ = std::size_t(it - begin);
        return std::size_t(it - begin);
    }
    const auto it = std::upper_bound(begin, end, s);
    if (it != end)
        searchHint_ = std::size_t(it - begin);
    return std::size_t(it - begin);
}

EngineStrokePath::Position EngineStrokePath::positionAtLength(float s)
{
    s = std::max(s, 0.0f);
    if (lazy_)
        pullString(Until::Length, s);
    else
        extendLengths(s);
    const auto above = lengths_.begin() + std::ptrdiff_t(segmentAbove(s));
    const bool plainWithoutPoints = !lazy_ && pointCount() == 0;
    const bool lazyWithoutPoints = lazy_ && smoothed_.empty();
    if (plainWithoutPoints || lazyWithoutPoints)
        return {};
    // No length lies above s. Exactly the total length gives the last point, which also serves a
    // one-point stroke at s = 0; anything beyond gives an empty Position.
    if (above == lengths_.end()) {
        if (s != lengths_.back())
            return {};
        const Point last = lazy_ ? smoothed_.back() : strokePoint(lengths_.size() - 1);
        return { true, last.x, last.y, last.t };
    }
    const std::size_t i = std::size_t(above - lengths_.begin());
    // lengths[0] is 0 and s is at least 0, so i is at least 1 here.
    const Point a = lazy_ ? smoothed_[i - 1] : strokePoint(i - 1);
    const Point b = lazy_ ? smoothed_[i] : strokePoint(i);
    // The upper length is strictly above s and the lower one is not, so the divisor is positive
    // and segments of zero length are passed over. For s = 8 between 5 and 11, f is 0.5.
    const float f = (s - lengths_[i - 1]) / (lengths_[i] - lengths_[i - 1]);
    return { true, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.t + (b.t - a.t) * f };
}

EngineStrokePath::Position EngineStrokePath::positionAtTime(float t)
{
    const std::size_t count = pointCount();
    if (count == 0)
        return {};
    if (lazy_)
        pullString(Until::Time, t);
    const std::size_t n = lazy_ ? smoothed_.size() : count;
    auto at = [&](std::size_t k) { return lazy_ ? smoothed_[k] : strokePoint(k); };
    // The first point whose time is not below t.
    std::size_t lo = 0;
    std::size_t hi = n;
    // Relies on point times that do not decrease. Times before the first point or after the last
    // are answered with that end point and its own time, not t.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (at(mid).t < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    Position result;
    std::size_t k = 0;
    if (lo == 0) {
        const Point p = at(0);
        result = { true, p.x, p.y, p.t };
        k = 0;
    } else if (lo == n) {
        const Point p = at(n - 1);
        result = { true, p.x, p.y, p.t };
        k = n - 1;
    } else {
        const Point a = at(lo - 1);
        const Point b = at(lo);
        const float span = b.t - a.t;
        const float f = span > 0.0f ? (t - a.t) / span : 1.0f;
        result = { true, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, t };
        k = lo;
    }
    // Until the lazy string has been pulled tight the length is still 0 and there is no position.
    // With a lazy distance of 10, input that stays within 4 of the first point gives none. Plain
    // strokes skip the test, as their lengths may not be extended this far.
    if (lazy_ && !(lengths_[k] > 0.0f))
        return {};
    return result;
}

} // namespace Qvx::PaintEngine
