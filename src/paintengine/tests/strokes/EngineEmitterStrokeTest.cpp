/*
 * Checks the stamps that the stroke emitter writes for UV strokes: their values, spacing, random
 * seeds and order, and what happens when an evaluation is continued or replayed. A bench holds the
 * brush, emitter data, strokes and evaluator; its run takes the first stamp number wanted and
 * returns the end position reached. Passing that end back in continues a stroke, while an earlier
 * target replays stamps, even when their page has been given up. Most comparisons between runs are
 * byte for byte, so a change in the order of random draws shows up as a failure.
 */
#include "paintengine/src/strokes/EngineEmitterStroke.h"

#include "image/src/Surface.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineStampOrigin.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/tests/support/UvStrokeEmitter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;
using PageUV = EngineStampPage<EngineStampItemUV>;

// Keeps a copy of every stamp announced, in order, and counts resets.
class CollectingConsumer : public EngineStampsConsumerInterface<PageUV>
{
public:
    void consumeStamps(PageUV* page, uint64_t from, uint64_t to) override
    {
        // The stamps are copied at once, since a page may be recycled for later stamps before the
        // run ends.
        items.insert(items.end(), page->items() + from, page->items() + to);
    }
    void pageRecycling(int64_t) override { ++recyclings; }
    // A reset drops what was collected, so after a replay `items` holds just the stamps announced
    // since then.
    void resetStamps() override
    {
        ++resets;
        items.clear();
    }
    std::vector<EngineStampItemUV> items;
    int resets = 0;
    int recyclings = 0;
};

// Compares bits rather than values, so 0 and -0 differ and equal NaN patterns match. The size test
// comes first and keeps memcmp within both buffers.
bool sameBytes(const std::vector<EngineStampItemUV>& a, const std::vector<EngineStampItemUV>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(EngineStampItemUV)) == 0;
}

// The UV stroke emitter with pressure keys, an optional UV scale map and a run into a collecting consumer.
struct StrokeBench : Test::UvStrokeEmitter
{
    StrokeBench()
        : UvStrokeEmitter(1000)
    {
    }
    // Appends the keys in the order given. Their x is on the same scale as the times of the
    // stroke's points.
    static void addPressure(DataStroke& stroke, std::initializer_list<std::pair<float, float>> keys)
    {
        for (auto [x, v] : keys) {
            DataTimelineKey key;
            key.x = x;
            key.value = v;
            stroke.pressure.push_back(key);
        }
    }
    // Evaluates from stamp number `target` on and returns the end position. The brush context is
    // built anew on each run, so changes to the brush between runs take effect, while the
    // evaluator's progress carries over from run to run.
    uint64_t run(uint64_t target, CollectingConsumer& into, int mode = 0)
    {
        EngineBrushContext context(brush, EngineBrushContext::StrokesIn2D, nullptr);
        if (uvScale.hasData())
            context.bindUVScaleMap(uvScale);
        EngineStampRequest<PageUV> r = request(&into, target, context);
        auto& e = evaluator(mode);
        // The evaluator is prepared with the same context that the request carries, before it
        // evaluates.
        e.prepare(context);
        return e.evaluate(r);
    }

    // Stays empty unless a test allocates it; run binds it only when it has data.
    Image::Surface uvScale;
};

// A stroke with every random attribute, pressure and follow path on, against a Python model of the producer
// written from its description (same inputs, compared word by word).
TEST(EngineEmitterStroke, UVStampsMatchAnIndependentModelItemByItem)
{
    const char* model = LIMNEX_TEST_DATA_DIR "/uv_plain_model.py";
    // One pass without lazy distance and one with it, each on a fresh bench.
    for (float lazy : { 0.0f, 0.015f }) {
        StrokeBench bench;
        bench.brush.flow = 0.9f;
        bench.brush.flowJitter = 0.3f;
        bench.brush.brushSize = 0.02f;
        bench.brush.brushSizeJitter = 0.25f;
        bench.data.spacing = 0.25f;
        bench.data.positionJitter = 0.2f;
        bench.data.rotation = 0.4f;
        bench.data.rotationJitter = 0.3f;
        bench.data.followPath = true;
        bench.data.pressure2Size = 0.5f;
        bench.data.pressure2Flow = 0.25f;
        DataStroke& stroke = bench.addStroke(0xDEADBEEFu);
        stroke.lazyDistance = lazy;
        // The term i * i % 7 bends the path so that following it changes the stamps' angles: point
        // 3 has 9 % 7 = 2 and lies at y = 0.2 + 0.03 + 0.0008 = 0.2308. The times end at 0.39,
        // within the pressure keys' range.
        for (int i = 0; i < 40; ++i)
            StrokeBench::addPoint(stroke, 0.1f + 0.02f * float(i), 0.2f + 0.01f * float(i) + 0.0004f * float(i * i % 7),
                0.01f * float(i));
        StrokeBench::addPressure(stroke, { { 0.0f, 0.3f }, { 0.2f, 1.0f }, { 0.4f, 0.6f } });
        CollectingConsumer consumer;
        bench.run(0, consumer);
        // Guards against a comparison that passes because there is next to nothing to compare.
        ASSERT_GT(consumer.items.size(), 50u);

        // The random suffix keeps test processes that run at the same time from writing to one
        // file.
        const std::string file = testing::TempDir() + "uv-model-" + std::to_string(std::random_device {}()) + ".txt";
        {
            FILE* out = std::fopen(file.c_str(), "w");
            ASSERT_NE(out, nullptr);
            // %a prints hexadecimal floating point, which loses no bits (0.25 becomes 0x1p-2), and
            // a float widens to double exactly. Decimal output could round the inputs and make the
            // model differ in the last bit.
            std::fprintf(out, "seed %u\nbrush %a %a %a %a\n", stroke.randomSeed, double(bench.brush.flow),
                double(bench.brush.flowJitter), double(bench.brush.brushSize), double(bench.brush.brushSizeJitter));
            std::fprintf(out, "emitter %a %a %a %a %a %a %a\nlazy %a\n", double(bench.data.spacing),
                double(bench.data.positionJitter), double(bench.data.rotation), double(bench.data.rotationJitter),
                bench.data.followPath ? 1.0 : 0.0, double(bench.data.pressure2Size), double(bench.data.pressure2Flow),
                double(lazy));
            for (const auto& key : stroke.points)
                std::fprintf(
                    out, "point %a %a %a\n", double(key.position.x()), double(key.position.y()), double(key.time));
            for (const auto& key : stroke.pressure)
                std::fprintf(out, "pressure %a %a\n", double(key.x), double(key.value));
            for (const EngineStampItemUV& item : consumer.items) {
                // An item is written as its first eight 32-bit words, so floats and integers are
                // compared by their bits.
                uint32_t words[8];
                std::memcpy(words, &item, sizeof(words));
                std::fprintf(out, "item");
                for (uint32_t w : words)
                    std::fprintf(out, " %x", w);
                std::fprintf(out, "\n");
            }
            // Closing flushes the file, which has to happen before the model reads it.
            std::fclose(out);
        }
        // The model's exit status is the verdict. A missing interpreter or script also gives a
        // nonzero status, so it fails the test rather than skipping it.
        EXPECT_EQ(std::system(("python3 '" + std::string(model) + "' '" + file + "'").c_str()), 0) << "lazy " << lazy;
        std::remove(file.c_str());
    }
}

TEST(EngineEmitterStroke, AStraightStrokeIsStampedAtItsSpacing)
{
    StrokeBench bench;
    DataStroke& stroke = bench.addStroke(5);
    StrokeBench::addPoint(stroke, 0.1f, 0.5f, 0.0f);
    StrokeBench::addPoint(stroke, 0.9f, 0.5f, 1.0f);
    CollectingConsumer consumer;
    // The target 0 asks for the whole stroke, and the returned end equals the number of stamps.
    const uint64_t end = bench.run(0, consumer);
    // 0.8 of path in steps of 0.25 x 0.04.
    ASSERT_EQ(consumer.items.size(), 81u);
    EXPECT_EQ(end, 81u);
    EXPECT_EQ(consumer.items[0].position[0], 0.1f); // the first stamp sits on the first point
    EXPECT_EQ(consumer.items[0].time, 0.0f);
    // Neighbouring positions are compared with a tolerance because they come from summed steps; y
    // and size don't change along this stroke and are compared exactly.
    for (std::size_t i = 1; i < consumer.items.size(); ++i) {
        EXPECT_NEAR(consumer.items[i].position[0] - consumer.items[i - 1].position[0], 0.01f, 1e-6f) << i;
        EXPECT_EQ(consumer.items[i].position[1], 0.5f);
        EXPECT_EQ(consumer.items[i].size, 0.04f);
        EXPECT_EQ(consumer.items[i].origin, 0u);
    }
    // Seeds follow the copy's seed base and the stamp number.
    EXPECT_NE(consumer.items[0].seed, consumer.items[1].seed);
    // The XOR cancels the seed base that both stamps share and leaves their numbers: 0 ^ 1 = 1.
    EXPECT_EQ(consumer.items[1].seed ^ consumer.items[0].seed, (1u) & 0xFFFFu);
}

// One bench gets its 21 points at once, the other gets 11 and then 10 more. Position jitter is on,
// so the joined result matches only if a stamp's random values don't depend on which run produced
// it.
TEST(EngineEmitterStroke, AGrowingStrokeAddsOnlyItsNewStamps)
{
    StrokeBench whole;
    StrokeBench growing;
    DataStroke& a = whole.addStroke(77);
    DataStroke& b = growing.addStroke(77);
    whole.data.positionJitter = 0.1f;
    growing.data.positionJitter = 0.1f;
    for (int i = 0; i <= 20; ++i)
        StrokeBench::addPoint(a, 0.05f * float(i), 0.3f, float(i));
    for (int i = 0; i <= 10; ++i)
        StrokeBench::addPoint(b, 0.05f * float(i), 0.3f, float(i));
    CollectingConsumer all;
    whole.run(0, all);

    CollectingConsumer parts;
    uint64_t position = growing.run(0, parts);
    const std::size_t firstPart = parts.items.size();
    for (int i = 11; i <= 20; ++i)
        StrokeBench::addPoint(b, 0.05f * float(i), 0.3f, float(i));
    CollectingConsumer second;
    // The target is the end of the first run, so nothing is replayed and the second consumer
    // receives new stamps alone.
    position = growing.run(position, second);
    EXPECT_EQ(second.items.size() + firstPart, all.items.size());
    std::vector<EngineStampItemUV> joined = parts.items;
    joined.insert(joined.end(), second.items.begin(), second.items.end());
    EXPECT_TRUE(sameBytes(joined, all.items));
    EXPECT_EQ(position, all.items.size());
}

TEST(EngineEmitterStroke, EvictedPagesAreReplayedByteForByte)
{
    StrokeBench bench;
    bench.data.positionJitter = 0.3f;
    bench.data.rotationJitter = 1.0f;
    bench.brush.flowJitter = 0.5f;
    // With room for one page, the later pages force the earlier ones out, and an early target
    // can't be served from memory.
    bench.pools.poolUV().setLimit(PageUV::kPageBytes); // one page
    DataStroke& first = bench.addStroke(1);
    DataStroke& second = bench.addStroke(2);
    // Both references are used after the second addStroke, so the test relies on adding a stroke
    // leaving earlier ones in place.
    for (int i = 0; i <= 30; ++i) {
        StrokeBench::addPoint(first, 0.02f * float(i), 0.2f, float(i));
        StrokeBench::addPoint(second, 0.02f * float(i), 0.7f, float(i));
    }
    bench.brush.brushSize = 0.001f; // about 2400 stamps per stroke: a few pages
    CollectingConsumer original;
    const uint64_t end = bench.run(0, original);
    // More than two pages' worth of stamps is needed for the one-page limit to cause evictions.
    ASSERT_GT(end, 2 * PageUV::kCapacity);
    EXPECT_GT(original.recyclings, 0);
    // The first page still held is no longer page 0, which shows that the start of the first
    // stroke is gone.
    EXPECT_GT(bench.evaluator().pages().first(), 0u);
    // Both strokes were stamped; their items carry their stroke index.
    EXPECT_EQ(stampOriginStroke(original.items.front().origin), 0u);
    EXPECT_EQ(stampOriginStroke(original.items.back().origin), 1u);

    // The targets are the very start, a stamp inside the first stroke and, at about 2400 stamps a
    // stroke, one inside the second.
    for (uint64_t target : { uint64_t(0), uint64_t(1500), uint64_t(3001) }) {
        CollectingConsumer replay;
        EXPECT_EQ(bench.run(target, replay), end) << target;
        EXPECT_EQ(replay.resets, 1) << target;
        // A replay must deliver the stamps from the target on, without the earlier ones that it
        // may have to work through to get there.
        const std::vector<EngineStampItemUV> expected(
            original.items.begin() + std::ptrdiff_t(target), original.items.end());
        EXPECT_TRUE(sameBytes(replay.items, expected)) << target;
    }
}

// In clone mode a stamp position gives two items: the source at an even index, then its
// destination.
TEST(EngineEmitterStroke, CloneStampsComeInPairsSourceFirst)
{
    StrokeBench bench;
    bench.pools.poolUV().setLimit(PageUV::kPageBytes);
    bench.brush.brushSize = 0.001f;
    DataStroke& stroke = bench.addStroke(3);
    // The source is the destination moved by this offset: for the first pair, destination (0.1,
    // 0.5) and source (0.35, 0.375).
    stroke.cloneTranslation = { 0.25f, -0.125f };
    StrokeBench::addPoint(stroke, 0.1f, 0.5f, 0.0f);
    StrokeBench::addPoint(stroke, 0.9f, 0.5f, 1.0f);
    CollectingConsumer original;
    const uint64_t end = bench.run(0, original, EngineEmitterStroke::Clone);
    ASSERT_EQ(end % 2, 0u);
    ASSERT_GT(end, 2 * PageUV::kCapacity);
    // Looks at the first ten pairs, i = 0 to 18.
    for (std::size_t i = 0; i + 1 < 20; i += 2) {
        EXPECT_EQ(original.items[i].position[0], original.items[i + 1].position[0] + 0.25f) << i;
        EXPECT_EQ(original.items[i].position[1], original.items[i + 1].position[1] - 0.125f) << i;
        EXPECT_EQ(original.items[i].seed, original.items[i + 1].seed);
    }
    // An odd number of items to drop: the first one written is a destination.
    CollectingConsumer replay;
    // Item 3 is the destination of the pair (2, 3), so the replay has to begin in the middle of a
    // pair.
    bench.run(3, replay, EngineEmitterStroke::Clone);
    ASSERT_FALSE(replay.items.empty());
    EXPECT_EQ(replay.items[0].position[0], original.items[3].position[0]);
    // The destination is the source minus the offset. This allows for rounding, since the
    // subtraction is done again here.
    EXPECT_FLOAT_EQ(replay.items[0].position[0], original.items[2].position[0] - 0.25f);
    const std::vector<EngineStampItemUV> expected(original.items.begin() + 3, original.items.end());
    EXPECT_TRUE(sameBytes(replay.items, expected));
}

TEST(EngineEmitterStroke, NothingIsStampedWithoutSizeOrFlow)
{
    // Zero size, zero flow and negative size, each with the other value usable.
    for (auto [size, flow] : { std::pair { 0.0f, 1.0f }, { 0.04f, 0.0f }, { -1.0f, 1.0f } }) {
        StrokeBench bench;
        DataStroke& stroke = bench.addStroke(9);
        StrokeBench::addPoint(stroke, 0.1f, 0.5f, 0.0f);
        StrokeBench::addPoint(stroke, 0.9f, 0.5f, 1.0f);
        CollectingConsumer consumer;
        bench.brush.brushSize = size;
        bench.brush.flow = flow;
        // The target of 5 lies past the end, yet the result is 0: the requested position isn't
        // handed back when there are no stamps.
        EXPECT_EQ(bench.run(5, consumer), 0u);
        EXPECT_TRUE(consumer.items.empty());
        EXPECT_EQ(consumer.resets, 0);
    }
}

// Steps that would never move (a zero spacing, a first position without flow, a zero or broken UV scale) move
// on by the miss minimum, so an evaluation always ends; stamps whose size is not finite are never written.
TEST(EngineEmitterStroke, StepsThatWouldNotMoveAdvanceAndBrokenStampsAreSkipped)
{
    {
        StrokeBench bench;
        bench.data.spacing = 0.0f;
        DataStroke& stroke = bench.addStroke(4);
        StrokeBench::addPoint(stroke, 0.0f, 0.5f, 0.0f);
        StrokeBench::addPoint(stroke, 1.0f, 0.5f, 1.0f);
        CollectingConsumer consumer;
        bench.run(0, consumer);
        // Every 0.05 of the unit stroke (the sum of twenty steps may land just past its end).
        ASSERT_GE(consumer.items.size(), 20u);
        ASSERT_LE(consumer.items.size(), 21u);
        // The step is the miss minimum of 0.05, so the second stamp sits at 0.05 and the whole
        // stroke takes 1 / 0.05 = 20 steps.
        EXPECT_NEAR(consumer.items[1].position[0], 0.05f, 1e-6f);
    }
    {
        // Zero pressure at the start with the flow fully driven by it: no stamp until the pressure rises.
        StrokeBench bench;
        bench.data.pressure2Flow = 1.0f;
        DataStroke& stroke = bench.addStroke(4);
        StrokeBench::addPoint(stroke, 0.0f, 0.5f, 0.0f);
        StrokeBench::addPoint(stroke, 1.0f, 0.5f, 1.0f);
        // The time equals x on this stroke, and the pressure is 0 up to time 0.5, so the first
        // stamp has to lie beyond x = 0.5.
        StrokeBench::addPressure(stroke, { { 0.0f, 0.0f }, { 0.5f, 0.0f }, { 0.6f, 1.0f } });
        CollectingConsumer consumer;
        bench.run(0, consumer);
        ASSERT_FALSE(consumer.items.empty());
        EXPECT_GT(consumer.items[0].position[0], 0.5f);
    }
    for (float scale : { 0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() }) {
        StrokeBench bench;
        // The size is in object units here, so it depends on the scale map that run binds.
        bench.brush.brushSizeSpace = DataBrushSizeSpace_Object;
        bench.uvScale = Image::Surface::allocate(Image::SurfaceDescriptor(2, 2, Image::RGBA8));
        float texels[4] = { scale, scale, scale, scale };
        // The four RGBA8 texels take 16 bytes, the same as four floats, so each texel carries the
        // bits of one scale value.
        std::memcpy(bench.uvScale.data(), texels, sizeof(texels));
        DataStroke& stroke = bench.addStroke(4);
        StrokeBench::addPoint(stroke, 0.0f, 0.5f, 0.0f);
        StrokeBench::addPoint(stroke, 1.0f, 0.5f, 1.0f);
        CollectingConsumer consumer;
        bench.run(0, consumer);
        for (const EngineStampItemUV& item : consumer.items)
            EXPECT_TRUE(std::isfinite(item.size) && std::isfinite(item.position[0])) << scale;
        // A NaN or infinite scale must give no stamps at all. For a scale of 0 the test asks only
        // that whatever is written is finite.
        if (!std::isfinite(scale)) {
            EXPECT_TRUE(consumer.items.empty()) << scale;
        }
    }
}

TEST(EngineEmitterStroke, RewindStepsBackToTheStampsASmudgeNeeds)
{
    StrokeBench bench;
    CollectingConsumer consumer;
    EngineStampRequest<PageUV> request;
    bench.evaluator().rewind(request);
    EXPECT_EQ(request.target, 0u); // nothing produced yet: back to the base

    DataStroke& stroke = bench.addStroke(6);
    StrokeBench::addPoint(stroke, 0.1f, 0.5f, 0.0f);
    StrokeBench::addPoint(stroke, 0.5f, 0.5f, 1.0f);
    const uint64_t end = bench.run(0, consumer);
    // The stroke pointers are read after addStroke, since adding to the list may move its storage.
    request.strokesBegin = bench.pointers.data();
    request.strokesEnd = bench.pointers.data() + 1;
    struct Case
    {
        uint64_t target, rewound;
    };
    // One stamp back from the end and from 1; a target of 0 stays at 0 instead of wrapping round
    // as an unsigned value.
    const Case cases[] = { { end, end - 1 }, { 1, 0 }, { 0, 0 } };
    for (const Case& c : cases) {
        request.target = c.target;
        bench.evaluator().rewind(request);
        EXPECT_EQ(request.target, c.rewound) << c.target;
    }
}

TEST(EngineEmitterStroke, TheStamperSeedsItsCopiesFromTheStrokeAndClampsTheirCount)
{
    DataStroke stroke;
    stroke.randomSeed = 1234;
    // Three duplicates and the stroke itself make four copies.
    stroke.duplicateCount = 3;
    EngineEmitterStroke::StrokeStamper stamper(stroke, 2);
    ASSERT_EQ(stamper.copies.size(), 4u);
    EXPECT_EQ(stamper.copies[0].copySeed, 1234u);
    // Copy 0 takes the stroke's seed unchanged. The others take successive outputs of one
    // generator started from that seed, so the loop must draw in copy order.
    boost::random::taus88 generator(1234u);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(stamper.copies[i].copySeed, uint32_t(generator())) << i;
    StampRandomStreams streams;
    // Seeding a separate set of streams from the copy's seed must give the same base for its stamp
    // seeds and leave the stream at index 5 in the same state as the stamper's own.
    EXPECT_EQ(uint32_t(stamper.copies[2].stampSeedBase), seedStreamsAndNext(streams, stamper.copies[2].copySeed, 6));
    EXPECT_TRUE(stamper.copies[2].streams[5] == streams[5]);

    // Without the limit, 40 duplicates would make 41 copies; the total, stroke included, stops at
    // 16.
    stroke.duplicateCount = 40;
    EngineEmitterStroke::StrokeStamper many(stroke, 0);
    EXPECT_EQ(many.copies.size(), 16u);
}

} // namespace
} // namespace Qvx::PaintEngine
