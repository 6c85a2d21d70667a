/*
 * Checks the stroke geometry and randomness that stamp placement rests on, mostly with tables of
 * hand-computed cases. Small strokes built in memory are queried by arc length and by time, with
 * and without a lazy distance, and the lengths a path has gathered so far are compared too, since
 * they grow with the queries. The remaining tests cover pressure lookup, the state a stroke seed
 * gives the sampler's generator, the base and span of jittered values, and the projected size of a
 * unit. Where earlier calls could influence a result, a fresh object is made per case, except in
 * the test that shares one path on purpose.
 */
#include "paintengine/src/strokes/EngineStrokePath.h"

#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/strokes/EngineJitter.h"
#include "paintengine/src/strokes/EngineProjectedUnitScale.h"
#include "paintengine/src/strokes/EngineStrokeSampler.h"
#include "paintengine/src/strokes/StampRandomStreams.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <sstream>

namespace Qvx::PaintEngine {
namespace {

using PaintData::DataStroke;
using PaintData::DataStrokeKey;
using PaintData::DataTimelineKey;

struct P
{
    float x, y, t;
};

// Sets only positions, times and the lazy distance. The pressure list therefore stays empty, and
// the pressure test relies on that before adding its own keys.
DataStroke makeStroke(std::initializer_list<P> points, float lazy = 0.0f)
{
    DataStroke stroke;
    for (const P& p : points) {
        DataStrokeKey key;
        key.position = { p.x, p.y };
        key.time = p.t;
        stroke.points.push_back(key);
    }
    stroke.lazyDistance = lazy;
    return stroke;
}

TEST(EngineStrokePath, PlainPathsMeasureArcLengthAsFarAsAsked)
{
    const DataStroke stroke = makeStroke({ { 0, 0, 0 }, { 3, 4, 1 }, { 3, 10, 3 } });
    struct Case
    {
        float s;
        bool found;
        float x, y, t;
    };
    // The segments are 5 (a 3-4-5 triangle) and 6 long. Length 8 lies 3 into the second, halfway,
    // so y is 4 + 3 = 7 and the time is 1 + 0.5 * 2 = 2.
    const Case cases[] = {
        { -1.0f, true, 0, 0, 0 }, // below 0 is the start
        { 0.0f, true, 0, 0, 0 }, { 2.5f, true, 1.5f, 2.0f, 0.5f }, { 5.0f, true, 3, 4, 1 }, { 8.0f, true, 3, 7, 2 },
        { 11.0f, true, 3, 10, 3 }, // exactly the end
        { 11.5f, false, 0, 0, 0 }, // no extrapolation
    };
    for (const Case& c : cases) {
        // A new path per case keeps lengths measured for one request from helping the next.
        EngineStrokePath path(stroke);
        const auto p = path.positionAtLength(c.s);
        EXPECT_EQ(p.found, c.found) << c.s;
        if (!c.found)
            continue;
        EXPECT_FLOAT_EQ(p.x, c.x) << c.s;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.s;
        EXPECT_FLOAT_EQ(p.t, c.t) << c.s;
    }

    // Lengths are appended only as far as a request needs.
    EngineStrokePath path(stroke);
    path.positionAtLength(2.0f);
    // A request for 2 ends inside the first segment, so the third point is not measured yet. The
    // request for 20 lies past the end and measures everything: 5 + 6 = 11.
    EXPECT_EQ(path.lengths(), (std::vector<float> { 0, 5 }));
    path.positionAtLength(20.0f);
    EXPECT_EQ(path.lengths(), (std::vector<float> { 0, 5, 11 }));
}

TEST(EngineStrokePath, OnePathAskedInAnyOrderGivesTheSamePositions)
{
    // Along x with a repeated point: point i >= 2 sits at arc length i - 1 and time i; length 1 belongs to the
    // later of the two repeated points (time 2).
    const DataStroke stroke = makeStroke({ { 0, 0, 0 }, { 1, 0, 1 }, { 1, 0, 2 }, { 2, 0, 3 }, { 3, 0, 4 }, { 4, 0, 5 },
        { 5, 0, 6 }, { 6, 0, 7 }, { 7, 0, 8 }, { 8, 0, 9 }, { 9, 0, 10 } });
    struct Case
    {
        float s;
        bool found;
        float x, t;
    };
    // Comparisons with NaN are false, so a search could run astray on it. The request must report
    // nothing found and leave the path usable for the cases after it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Forwards within a segment, a jump over many, backwards, repeats, the end, beyond it, not a number.
    const Case cases[] = { { 0.5f, true, 0.5f, 0.5f }, { 8.25f, true, 8.25f, 9.25f }, { 8.5f, true, 8.5f, 9.5f },
        { 1.0f, true, 1.0f, 2.0f }, { 1.0f, true, 1.0f, 2.0f }, { 2.0f, true, 2.0f, 3.0f }, { 3.5f, true, 3.5f, 4.5f },
        { 9.0f, true, 9.0f, 10.0f }, { 9.5f, false, 0, 0 }, { 0.0f, true, 0.0f, 0.0f }, { nan, false, 0, 0 },
        { 4.75f, true, 4.75f, 5.75f }, { 0.75f, true, 0.75f, 0.75f } };
    // Shared by all cases, so whatever a request leaves behind in the path must not change a later
    // answer.
    EngineStrokePath path(stroke);
    for (const Case& c : cases) {
        const auto p = path.positionAtLength(c.s);
        EXPECT_EQ(p.found, c.found) << c.s;
        if (!c.found)
            continue;
        EXPECT_FLOAT_EQ(p.x, c.x) << c.s;
        EXPECT_FLOAT_EQ(p.y, 0.0f) << c.s;
        EXPECT_FLOAT_EQ(p.t, c.t) << c.s;
    }
}

TEST(EngineStrokePath, LazyMouseFollowsAtTheStringLength)
{
    // The pulled point trails the raw one by up to 2, so the raw point at 5 drags it only to 5 - 2
    // = 3. The path is then 3 long, and 3.5 is already beyond its end.
    const DataStroke stroke = makeStroke({ { 0, 0, 0 }, { 5, 0, 1 } }, 2.0f);
    EngineStrokePath path(stroke);
    const auto end = path.positionAtLength(3.0f);
    ASSERT_TRUE(end.found);
    EXPECT_FLOAT_EQ(end.x, 3.0f);
    EXPECT_FLOAT_EQ(end.y, 0.0f);
    ASSERT_EQ(path.smoothed().size(), 2u);
    EXPECT_FLOAT_EQ(path.smoothed()[1].x, 3.0f);
    EXPECT_EQ(path.lengths(), (std::vector<float> { 0, 3 }));
    EXPECT_FALSE(path.positionAtLength(3.5f).found);

    // A raw point within the string length does not move the pulled point; it is still recorded.
    const DataStroke near = makeStroke({ { 0, 0, 0 }, { 1, 0, 1 }, { 6, 0, 2 } }, 2.0f);
    // The raw point at 1 is within 2 of the pulled point at 0, which stays put and adds a length
    // of 0. The raw point at 6 then pulls it to 4.
    EngineStrokePath lazy(near);
    EXPECT_FALSE(lazy.positionAtTime(1.0f).found);
    // The query for time 1 found nothing, yet it has already measured the path through the last
    // point.
    EXPECT_EQ(lazy.lengths(), (std::vector<float> { 0, 0, 4 }));
    const auto moved = lazy.positionAtTime(2.0f);
    ASSERT_TRUE(moved.found);
    EXPECT_FLOAT_EQ(moved.x, 4.0f);
}

TEST(EngineStrokePath, PositionsByTimeClampToTheRecordedStroke)
{
    const DataStroke stroke = makeStroke({ { 0, 0, 1 }, { 4, 2, 2 }, { 4, 6, 4 } });
    struct Case
    {
        float t, x, y;
    };
    // Unlike lengths, times outside the recording are clamped: 0 gives the first point and 9 the
    // last. Time 3 is halfway between the keys at 2 and 4, so y is halfway from 2 to 6.
    const Case cases[] = { { 0.0f, 0, 0 }, { 1.0f, 0, 0 }, { 1.5f, 2, 1 }, { 3.0f, 4, 4 }, { 9.0f, 4, 6 } };
    for (const Case& c : cases) {
        EngineStrokePath path(stroke);
        const auto p = path.positionAtTime(c.t);
        ASSERT_TRUE(p.found) << c.t;
        EXPECT_FLOAT_EQ(p.x, c.x) << c.t;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.t;
    }
    // With no points there is nothing to clamp to, so even a request at 0 finds nothing.
    const DataStroke empty;
    EngineStrokePath none(empty);
    EXPECT_FALSE(none.positionAtTime(0.0f).found);
    EXPECT_FALSE(none.positionAtLength(0.0f).found);
}

TEST(EngineStrokeSampler, PressureIsInterpolatedAndHeldAtTheEnds)
{
    DataStroke stroke = makeStroke({ { 0, 0, 0 } });
    // Without pressure keys the pressure is 1 at every time tried, before, at and after the only
    // point.
    for (float t : { -1.0f, 0.0f, 7.0f })
        EXPECT_EQ(pressureAt(stroke, t), 1.0f);
    for (auto [x, v] : { std::pair { 1.0f, 0.2f }, { 3.0f, 0.6f }, { 4.0f, 1.0f } }) {
        DataTimelineKey key;
        key.x = x;
        key.value = v;
        stroke.pressure.push_back(key);
    }
    struct Case
    {
        float t, pressure;
    };
    // The keys are unevenly spaced in time: 2 is halfway from 1 to 3 and gives 0.4, while 3.5 is
    // halfway from 3 to 4 and gives 0.8.
    const Case cases[] = { { 0.0f, 0.2f }, { 1.0f, 0.2f }, { 2.0f, 0.4f }, { 3.0f, 0.6f }, { 3.5f, 0.8f },
        { 4.0f, 1.0f }, { 5.0f, 1.0f } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(pressureAt(stroke, c.t), c.pressure) << c.t;
}

TEST(EngineStrokeSampler, TheStrokeSeedRaisesEachComponentToItsMinimum)
{
    struct Case
    {
        uint32_t seed;
        const char* state;
    };
    // The minimums are 2, 8 and 16. A component below its minimum has the minimum added, not
    // substituted: seed 7 keeps 7 for the first, then gives 7 + 8 = 15 and 7 + 16 = 23. The
    // largest seed is above all three and passes unchanged, so nothing overflows.
    const Case cases[] = { { 0, "2 8 16" }, { 1, "3 9 17" }, { 7, "7 15 23" }, { 15, "15 15 31" },
        { 0xFFFFFFFFu, "4294967295 4294967295 4294967295" } };
    for (const Case& c : cases) {
        DataStroke stroke;
        stroke.randomSeed = c.seed;
        EngineStrokeSampler sampler(stroke);
        std::ostringstream state;
        // Streaming the generator writes its state words, so the seeding is compared without
        // drawing a number.
        state << sampler.random();
        EXPECT_EQ(state.str(), c.state) << c.seed;
    }
}

TEST(EngineJitter, ValuesStayBetweenTheJitteredAndTheFullValue)
{
    struct Case
    {
        float a, ja, b, jb;
        float baseA, spanA, baseB, spanB;
    };
    // The base is v (1 - j) and the span v j, so 10 with jitter 0.25 gives 7.5 and 2.5. A negative
    // jitter counts as 0.
    const Case cases[] = {
        { 0.8f, 0.5f, 10.0f, 0.25f, 0.4f, 0.4f, 7.5f, 2.5f },
        { 1.5f, 2.0f, -3.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f }, // clamped: flow to 1 and jitter to 1, size to 0
        { 0.5f, 0.0f, 4.0f, -1.0f, 0.5f, 0.0f, 4.0f, 0.0f }, // no jitter
    };
    for (const Case& c : cases) {
        const EngineJitter jitter(c.a, c.ja, c.b, c.jb);
        EXPECT_FLOAT_EQ(jitter.baseA(), c.baseA);
        EXPECT_FLOAT_EQ(jitter.spanA(), c.spanA);
        EXPECT_FLOAT_EQ(jitter.baseB(), c.baseB);
        EXPECT_FLOAT_EQ(jitter.spanB(), c.spanB);
    }

    // Drawn values lie in [v (1 - j), v]; a span of 0 leaves its stream untouched.
    const EngineJitter flowOnly(0.8f, 0.5f, 10.0f, 0.0f);
    StampRandomStreams streams;
    seedStreams(streams, 99, 6);
    // Copied after seeding and before any draw, so that a single draw from the size stream would
    // show in the comparison at the end.
    const boost::random::taus88 sizeBefore = streams[StampRandomStreams::Size];
    for (int i = 0; i < 1000; ++i) {
        const auto [flow, size] = flowOnly.sample(streams);
        EXPECT_GE(flow, 0.4f);
        EXPECT_LE(flow, 0.8f);
        // Exact equality holds because a span of 0 leaves the base of 10 as it is.
        EXPECT_EQ(size, 10.0f);
    }
    EXPECT_TRUE(streams[StampRandomStreams::Size] == sizeBefore);
}

TEST(EngineProjectedUnitScale, HalfTheDeviceWidthOfAUnitAtThePointsDepth)
{
    // A symmetric perspective with focal length 2 (x_ndc = 2 x / -z), seen from the origin.
    Eigen::Matrix4f projection = Eigen::Matrix4f::Zero();
    projection(0, 0) = 2.0f;
    projection(1, 1) = 2.0f;
    projection(2, 2) = -1.0f;
    projection(2, 3) = -0.2f;
    // Makes the clip w equal to -z, so the scale shrinks with distance. At depth 4 a unit spans 2
    // / 4 = 0.5 in device coordinates, and half of that is 0.25.
    projection(3, 2) = -1.0f;
    Eigen::Matrix4f view = Eigen::Matrix4f::Identity();
    EXPECT_FLOAT_EQ(projectedUnitScale(view, { 0, 0, -4 }, projection), 0.25f);
    // The sideways offset has no effect; only the depth of 1 counts: 2 / 1 / 2 = 1.
    EXPECT_FLOAT_EQ(projectedUnitScale(view, { 3, -1, -1 }, projection), 1.0f);
    view(2, 3) = -6.0f; // the camera moved back by 6
    // The view transform is applied before the depth is taken: 4 + 6 = 10, and 2 / 10 / 2 = 0.1.
    EXPECT_FLOAT_EQ(projectedUnitScale(view, { 0, 0, -4 }, projection), 0.1f);
    // An orthographic projection covers the same for every depth.
    Eigen::Matrix4f ortho = Eigen::Matrix4f::Identity();
    ortho(0, 0) = 0.5f;
    // Here w stays 1 whatever the depth, so the result is 0.5 / 2 even at 46 units from the
    // camera.
    EXPECT_FLOAT_EQ(projectedUnitScale(view, { 0, 0, -40 }, ortho), 0.25f);
}

} // namespace
} // namespace Qvx::PaintEngine
