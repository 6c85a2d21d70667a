/*
 * Two-bit tile states, packed sixteen to a 32-bit word, are checked against hand-worked words and
 * against a plain model with one byte per tile. The random test loads the same states into map and
 * model, copies the same rectangle in both, compares them word by word, and then compares a search
 * of the map with a loop over the model. Rows begin on a word boundary, so a tile's word is row
 * times words per row plus column / 16. The other tests pin down grid sizes, flag counts, and the
 * cases where packing or an oversized grid is refused.
 */
#include "paintengine/src/core/EngineTileMap.h"

#include "paintengine/src/core/EngineBlockClassification.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

// A map of columns x rows tiles at the origin, with tiles of 16 pixels.
std::unique_ptr<EngineTileMap> makeMap(int32_t columns, int32_t rows, int32_t originX = 0, int32_t originY = 0)
{
    // An extent of 2048 gives 16-pixel tiles, and bounds that are multiples of 16 give exactly
    // columns x rows tiles. The origin is passed in tiles, not pixels.
    return std::make_unique<EngineTileMap>(nullptr, EngineVec2i { 2048, 2048 },
        EngineRect::make(originX * 16, originY * 16, (originX + columns) * 16, (originY + rows) * 16));
}

// One state per tile, read and written a field at a time.
struct ReferenceMap
{
    int32_t columns;
    int32_t rows;
    std::vector<uint8_t> states;

    // Rows follow each other without padding here, whereas words() pads each row to whole words.
    uint8_t& at(int32_t x, int32_t y) { return states[size_t(y) * columns + x]; }
    std::vector<uint32_t> words() const
    {
        // 20 columns need (20 + 15) / 16 = 2 words a row. Column 19 goes to bits 6 and 7 of the
        // second word, and the bits above stay 0.
        const int32_t wpr = (columns + 15) / 16;
        std::vector<uint32_t> w(size_t(wpr) * rows, 0);
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < columns; ++x)
                w[size_t(y) * wpr + x / 16] |= uint32_t(states[size_t(y) * columns + x]) << (2 * (x % 16));
        return w;
    }
};

ReferenceMap randomReference(std::mt19937& rng, int32_t columns, int32_t rows)
{
    ReferenceMap m { columns, rows, std::vector<uint8_t>(size_t(columns) * rows) };
    // Drawn as int because the standard distribution is not defined for 8-bit types.
    std::uniform_int_distribution<int> state(0, 3);
    for (uint8_t& s : m.states)
        s = uint8_t(state(rng));
    return m;
}

void load(EngineTileMap& map, const ReferenceMap& ref)
{
    // Writes the map's words directly, so map and model need the same column count for their rows
    // to line up.
    const std::vector<uint32_t> w = ref.words();
    std::copy(w.begin(), w.end(), map.states());
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void expectEqual(const EngineTileMap& map, const ReferenceMap& ref, const char* what)
{
    for (int32_t y = 0; y < ref.rows; ++y)
        for (int32_t x = 0; x < ref.columns; ++x)
            ASSERT_EQ(map.state(uint32_t(x), uint32_t(y)), ref.states[size_t(y) * ref.columns + x])
                << what << " at " << x << "," << y;
    // Bits past the last column stay 0.
    const std::vector<uint32_t> expected = ref.words();
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(map.states()[i], expected[i]) << what << " word " << i;
}

EngineRect randomRect(std::mt19937& rng, int32_t columns, int32_t rows)
{
    // The corner is drawn first and the size from what is left, so the rectangle is never empty
    // and stays inside the grid: with 5 columns and x0 = 3, the width is 1 or 2.
    std::uniform_int_distribution<int32_t> cx(0, columns - 1);
    std::uniform_int_distribution<int32_t> cy(0, rows - 1);
    const int32_t x0 = cx(rng);
    const int32_t y0 = cy(rng);
    std::uniform_int_distribution<int32_t> w(1, columns - x0);
    std::uniform_int_distribution<int32_t> h(1, rows - y0);
    return EngineRect::make(x0, y0, x0 + w(rng), y0 + h(rng));
}

TEST(EngineTileMapTest, GridFollowsExtentAndBounds)
{
    const EngineTileMap a(nullptr, { 2048, 2048 }, EngineRect::make(0, 0, 128, 128));
    EXPECT_EQ(a.shift(), 4u);
    EXPECT_EQ(a.gridWords(), std::make_pair(1u, 8u));
    // Bounds widen to whole 32-pixel tiles: 40 / 32 gives column 1 and 70 / 32 row 2, while the
    // far edges round up to 128 and 4. That leaves 127 columns and 2 rows.
    const EngineTileMap b(nullptr, { 4096, 100 }, EngineRect::make(40, 70, 4096, 100));
    EXPECT_EQ(b.shift(), 5u);
    EXPECT_EQ(b.originX(), 1);
    EXPECT_EQ(b.originY(), 2);
    EXPECT_EQ(b.columns(), 127u);
    EXPECT_EQ(b.rows(), 2u);
    EXPECT_EQ(b.pixelOrigin(), (EngineVec2i { 32, 64 }));
    const EngineTileMap c(nullptr, { 8192, 8192 }, EngineRect::make(0, 0, 8192, 8192));
    EXPECT_EQ(c.shift(), 6u);
    EXPECT_EQ(c.columns(), 128u);
    EXPECT_TRUE(c.fits());
}

TEST(EngineTileMapTest, FillWritesWholePatternsAndMasksTheLastWord)
{
    auto map = makeMap(20, 3);
    // State 1 in each field makes the byte 0x55. The second word of a row holds columns 16 to 19,
    // so just its low 8 bits are set.
    map->fill(1);
    for (uint32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(map->states()[y * 2], 0x55555555u);
        EXPECT_EQ(map->states()[y * 2 + 1], 0x55u);
    }
    // The layout starts out with entries of 0, so the 2 read back below must have been written by
    // fill().
    fillUniformLayout(map->layout(), *map, 0);
    map->fill(2); // the layout follows
    EXPECT_EQ(map->states()[0], 0xAAAAAAAAu);
    EXPECT_EQ(map->states()[1], 0xAAu);
    EXPECT_EQ(map->layout().slotCount(), 1u);
    EXPECT_EQ(layoutEntry(map->layout(), 19, 2).x, 2u);
    map->fill(0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(map->states()[i], 0u);
    // With 32 columns the last word is full, and its mask must not come out empty because 32 % 16
    // is 0. The expected word also shows that fill(3) stores state 2.
    auto exact = makeMap(32, 1);
    exact->fill(3);
    EXPECT_EQ(exact->states()[1], 0xAAAAAAAAu);
}

TEST(EngineTileMapTest, WordOperationsMatchAPerTileModel)
{
    std::mt19937 rng(42);
    for (int round = 0; round < 300; ++round) {
        // Up to 70 columns means one to five words a row, so rectangles can lie within one word or
        // span several.
        std::uniform_int_distribution<int32_t> size(1, 70);
        const int32_t columns = size(rng);
        const int32_t rows = std::uniform_int_distribution<int32_t>(1, 12)(rng);
        const int32_t ox = std::uniform_int_distribution<int32_t>(0, 9)(rng);
        const int32_t oy = std::uniform_int_distribution<int32_t>(0, 9)(rng);
        auto map = makeMap(columns, rows, ox, oy);
        ReferenceMap ref = randomReference(rng, columns, rows);
        load(*map, ref);

        // Copy a random source rectangle (in the map's coordinates) over a random destination inside it.
        const EngineRect d = randomRect(rng, columns, rows);
        // blitStates takes tile coordinates that include the map's origin; the model and
        // findFirstStates count from the grid's own corner.
        const EngineRect destination = translate(d, { ox, oy });
        const int32_t sx = std::uniform_int_distribution<int32_t>(0, 20)(rng);
        const int32_t sy = std::uniform_int_distribution<int32_t>(0, 3)(rng);
        // The source reaches past the destination on the left, top and right by random amounts,
        // and one row below. Fields therefore have to move within their words: with d.x0 = 5 and
        // sx = 2, destination column 5 comes from source column 2.
        const EngineRect sourceRect = EngineRect::make(destination.x0 - sx, destination.y0 - sy,
            destination.x1 + std::uniform_int_distribution<int32_t>(0, 20)(rng), destination.y1 + 1);
        ReferenceMap src = randomReference(rng, sourceRect.width(), sourceRect.height());
        map->blitStates(destination, src.words().data(), sourceRect);
        for (int32_t y = d.y0; y < d.y1; ++y)
            for (int32_t x = d.x0; x < d.x1; ++x)
                ref.at(x, y) = src.at(x + ox - sourceRect.x0, y + oy - sourceRect.y0);
        expectEqual(*map, ref, "blitStates");

        const EngineRect r = randomRect(rng, columns, rows);
        int32_t first0 = -1;
        int32_t first1 = -1;
        for (int32_t y = r.y0; y < r.y1 && (first0 < 0 || first1 < 0); ++y) {
            for (int32_t x0 = r.x0; x0 < r.x1 && (first0 < 0 || first1 < 0);) {
                // The model walks the same words, a field at a time.
                const int32_t wordEnd = std::min(r.x1, (x0 / 16 + 1) * 16);
                int32_t zeroHere = -1;
                int32_t oneHere = -1;
                for (int32_t x = x0; x < wordEnd; ++x) {
                    // Indices count row by row inside r, not inside the grid.
                    const int32_t index = (y - r.y0) * r.width() + (x - r.x0);
                    if (ref.at(x, y) == 0 && zeroHere < 0)
                        zeroHere = index;
                    if (ref.at(x, y) == 1 && oneHere < 0)
                        oneHere = index;
                }
                // One word yields at most one of the two results. When it supplies the first empty
                // tile, a state 1 in that word is passed over, even one further left.
                if (first0 < 0 && zeroHere >= 0)
                    first0 = zeroHere;
                else if (first1 < 0 && oneHere >= 0)
                    first1 = oneHere;
                x0 = wordEnd;
            }
        }
        EXPECT_EQ(map->findFirstStates(r), std::make_pair(first0, first1)) << "round " << round;
    }
}

TEST(EngineTileMapTest, FindFirstStatesSkipsStateOneInTheWordOfTheFirstEmptyTile)
{
    auto map = makeMap(20, 2);
    map->fill(3);
    // Both columns share word 0, so the empty tile at index 3 is reported and the state 1 at
    // column 1 is not.
    map->states()[0] = (map->states()[0] & ~(3u << 6) & ~(3u << 2)) | (1u << 2); // column 3: 0, column 1: 1
    EXPECT_EQ(map->findFirstStates(EngineRect::make(0, 0, 20, 2)), std::make_pair(3, -1));
    // Each row has two words, so word 2 begins row 1. Column 5 there has index 20 + 5 = 25; in the
    // 16-wide rectangle from column 4 below it becomes 16 + 1 = 17.
    map->states()[2] = (map->states()[2] & ~(3u << 10)) | (1u << 10); // row 1, column 5: 1
    EXPECT_EQ(map->findFirstStates(EngineRect::make(0, 0, 20, 2)), std::make_pair(3, 25));
    EXPECT_EQ(map->findFirstStates(EngineRect::make(4, 0, 20, 2)), std::make_pair(-1, 17));
}

TEST(EngineTileMapTest, CountsMixedAndUniformBlocks)
{
    auto map = makeMap(4, 1);
    // 0xE4 is 11 10 01 00 in binary. Flag 3 counts as mixed and flag 2 as uniform, while the odd
    // flags are 1 and 3.
    map->states()[0] = 0xE4; // blocks 0 to 3 hold flags 0, 1, 2, 3
    const ContentCounts c = countContentFlags(map->states(), *map);
    EXPECT_EQ(c.mixed, 1u);
    EXPECT_EQ(c.uniform, 1u);
    EXPECT_EQ(countOddFlags(0xE4), 2u);
    EXPECT_EQ(flagGridSize(*map), std::make_pair(1u, 1u));
}

TEST(EngineTileMapTest, PackingIsRefusedWhenDetailCoversThreeQuarters)
{
    // 1024 x 1024 with 16-pixel tiles: 64 x 64 tiles, refused from 3072 detailed tiles on.
    for (uint32_t detailed : { 3071u, 3072u }) {
        EngineTileMap map(nullptr, { 1024, 1024 }, EngineRect::make(0, 0, 1024, 1024));
        map.clearStates();
        // 64 columns fill four words exactly, so i / 16 can run across rows without meeting
        // padding.
        for (uint32_t i = 0; i < detailed; ++i)
            map.states()[i / 16] |= 3u << (2 * (i % 16));
        const EngineBlockBounds r = map.computePacking(1024 * 1024, GL_RGBA8);
        if (detailed == 3072) {
            EXPECT_TRUE(r.isEmpty());
            // A refusal shows as an empty rectangle whose x0 has all bits set.
            EXPECT_EQ(r.x0, 0xFFFFFFFFu);
            EXPECT_FALSE(map.hasLayout());
        } else {
            // The atlas of 3071 blocks plus a slot is not below three quarters either.
            EXPECT_EQ(r, (EngineBlockBounds { 0, 0, 64, 48 }));
            EXPECT_FALSE(map.hasLayout());
        }
    }
    EngineTileMap half(nullptr, { 1024, 1024 }, EngineRect::make(0, 0, 1024, 1024));
    // 1024 tiles fill 16 rows of 64. With their slot they stay well below 3072, so the layout is
    // kept.
    half.clearStates();
    for (uint32_t i = 0; i < 1024; ++i)
        half.states()[i / 16] |= 3u << (2 * (i % 16));
    EXPECT_EQ(half.computePacking(1024 * 1024, GL_RGBA8), (EngineBlockBounds { 0, 0, 64, 16 }));
    EXPECT_TRUE(half.hasLayout());
}

TEST(EngineTileMapTest, AGridBeyondTheStateArrayDoesNotFitAndWritesNothing)
{
    // 8192 wide with an origin off the tile grid: 129 columns of 64 pixels, 9 words per row.
    EngineTileMap map(nullptr, { 8192, 8192 }, EngineRect::make(32, 32, 8192 + 32, 8192 + 32));
    EXPECT_EQ(map.columns(), 129u);
    EXPECT_EQ(map.rows(), 129u);
    EXPECT_FALSE(map.fits());
    // A recognisable pattern shows up a write by any of the three calls below, none of which may
    // touch a grid that does not fit.
    std::fill(map.states(), map.states() + EngineTileMap::kStateWords, 0x12345678u);
    map.fill(1);
    map.clearStates();
    const std::vector<uint32_t> source(129 * 9, 0xFFFFFFFFu);
    map.blitStates(EngineRect::make(0, 0, 129, 129), source.data());
    for (uint32_t i = 0; i < EngineTileMap::kStateWords; ++i)
        ASSERT_EQ(map.states()[i], 0x12345678u) << i;
    EXPECT_TRUE(map.computePacking(8192 * 8192, GL_RGBA8).isEmpty());
}

} // namespace
} // namespace Qvx::PaintEngine
