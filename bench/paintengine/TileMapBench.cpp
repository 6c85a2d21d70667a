// Tile-map word operations on a 128 x 128 grid against a model that reads and writes one 2-bit field at a
// time (aim: at least 8 times faster), and layout planning of 128 x 128 blocks (aim: at most 50 us).
#include "paintengine/src/core/EngineBlockClassification.h"
#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineTileMap.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

using namespace Qvx::PaintEngine;

namespace {

// 2048 pixels in tiles of 16 give 128 a side. At 2 bits a field a 32-bit word holds 16 fields, so
// a row takes 8 words, the literal 8 passed to getField and setField below.
constexpr uint32_t kSide = 128;

std::unique_ptr<EngineTileMap> makeMap()
{
    auto map = std::make_unique<EngineTileMap>(nullptr, EngineVec2i { 2048, 2048 }, EngineRect::make(0, 0, 2048, 2048));
    // The fixed seed gives each call the same map, so the word and per-tile variants start from
    // equal data. Random words spread the fields over all four values, 0 to 3.
    std::mt19937 rng(1);
    for (uint32_t i = 0; i < map->wordsPerRow() * map->rows(); ++i)
        map->states()[i] = rng();
    return map;
}

// The model: one field at a time.
uint32_t getField(const uint32_t* words, uint32_t wpr, uint32_t x, uint32_t y)
{
    // For x = 19, y = 2 and 8 words a row, the word is 2 * 8 + 1 = 17 and the shift is 2 * 3 = 6.
    return (words[y * wpr + x / 16] >> (2 * (x % 16))) & 3u;
}
void setField(uint32_t* words, uint32_t wpr, uint32_t x, uint32_t y, uint32_t v)
{
    uint32_t& w = words[y * wpr + x / 16];
    // Clears the field's two bits, then puts v in their place. v must be at most 3, since a 4
    // would set a bit of the next field.
    w = (w & ~(3u << (2 * (x % 16)))) | (v << (2 * (x % 16)));
}

void BM_FillWords(benchmark::State& state)
{
    auto map = makeMap();
    uint32_t s = 0;
    for (auto _ : state) {
        // Alternates between 1 and 2, so after the first pass each fill replaces the value the
        // previous one left.
        map->fill(1 + (s++ & 1));
        benchmark::DoNotOptimize(map->states()[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

void BM_FillPerTile(benchmark::State& state)
{
    auto map = makeMap();
    uint32_t s = 0;
    for (auto _ : state) {
        const uint32_t v = 1 + (s++ & 1);
        // The same fill as in BM_FillWords, done as 16,384 separate read-modify-writes instead of
        // 1,024 whole words.
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x)
                setField(map->states(), 8, x, y, v);
        benchmark::DoNotOptimize(map->states()[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

// An unaligned rectangle: (3, 5) to (122, 120), from a source 7 tiles to the left.
const EngineRect kDest = EngineRect::make(3, 5, 122, 120);
// Destination column 3 reads source column 3 - (-4) = 7, at bit 14 of its word against bit 6 in
// the destination, so whole words cannot be copied without shifting. The far edges are exclusive:
// 119 x 115 fields are written.
const EngineRect kSource = EngineRect::make(-4, 5, 122, 120);

void BM_BlitWords(benchmark::State& state)
{
    auto map = makeMap();
    auto src = makeMap();
    for (auto _ : state) {
        map->blitStates(kDest, src->states(), kSource);
        benchmark::DoNotOptimize(map->states()[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDest.width() * kDest.height());
}

void BM_BlitPerTile(benchmark::State& state)
{
    auto map = makeMap();
    auto src = makeMap();
    // The source words are laid out by the width of kSource: 122 - (-4) = 126 fields, and (126 +
    // 15) / 16 = 8 words a row, which matches the rows makeMap fills.
    const uint32_t swpr = (uint32_t(kSource.width()) + 15) / 16;
    for (auto _ : state) {
        for (int32_t y = kDest.y0; y < kDest.y1; ++y)
            for (int32_t x = kDest.x0; x < kDest.x1; ++x)
                setField(map->states(), 8, uint32_t(x), uint32_t(y),
                    getField(src->states(), swpr, uint32_t(x - kSource.x0), uint32_t(y - kSource.y0)));
        benchmark::DoNotOptimize(map->states()[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDest.width() * kDest.height());
}

// A map of detail with one empty and one full tile near the end: the search reads nearly everything.
std::unique_ptr<EngineTileMap> searchMap()
{
    auto map = makeMap();
    map->fill(2);
    // Sets all 1,024 words (8 x 128) to fields of 3, so neither value searched for occurs until
    // the two writes below.
    for (uint32_t i = 0; i < 1024; ++i)
        map->states()[i] = 0xFFFFFFFFu;
    // In row order the 0 is field 126 * 128 + 100 = 16,228 and the 1 is field 127 * 128 + 50 =
    // 16,306, out of 16,384.
    setField(map->states(), 8, 100, 126, 0);
    setField(map->states(), 8, 50, 127, 1);
    return map;
}

void BM_FindWords(benchmark::State& state)
{
    auto map = searchMap();
    const EngineRect all = EngineRect::make(0, 0, int32_t(kSide), int32_t(kSide));
    for (auto _ : state)
        benchmark::DoNotOptimize(map->findFirstStates(all));
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

void BM_FindPerTile(benchmark::State& state)
{
    auto map = searchMap();
    for (auto _ : state) {
        int32_t first0 = -1, first1 = -1;
        // The stop condition is tested only between rows. The 1 lies in the last row, so this
        // search reads all 16,384 fields.
        for (uint32_t y = 0; y < kSide && (first0 < 0 || first1 < 0); ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                const uint32_t v = getField(map->states(), 8, x, y);
                if (v == 0 && first0 < 0)
                    first0 = int32_t(y * kSide + x);
                if (v == 1 && first1 < 0)
                    first1 = int32_t(y * kSide + x);
            }
        benchmark::DoNotOptimize(first0);
        benchmark::DoNotOptimize(first1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

void BM_PlanPackedLayout(benchmark::State& state)
{
    auto map = makeMap();
    // A quarter of the blocks mixed, a quarter uniform, the rest zero or one.
    std::mt19937 rng(2);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            setField(map->states(), 8, x, y, rng() % 4);
    // The counts describe the states just written, so they are taken after the loop above. Taking
    // them before the timed loop leaves only the planning in the measurement.
    const ContentCounts counts = countContentFlags(map->states(), *map);
    // One layout object serves all iterations, so its construction is not timed and each pass
    // plans into the same object.
    PackedLayoutMap layout;
    for (auto _ : state) {
        const EngineBlockBounds b = planPackedLayout(layout, map->states(), *map, GL_RGBA8, counts);
        benchmark::DoNotOptimize(b);
    }
}

} // namespace

BENCHMARK(BM_FillWords);
BENCHMARK(BM_FillPerTile);
BENCHMARK(BM_BlitWords);
BENCHMARK(BM_BlitPerTile);
BENCHMARK(BM_FindWords);
BENCHMARK(BM_FindPerTile);
BENCHMARK(BM_PlanPackedLayout)->Unit(benchmark::kMicrosecond);
