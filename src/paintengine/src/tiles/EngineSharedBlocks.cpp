#include "paintengine/src/tiles/EngineSharedBlocks.h"

#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace Qvx::PaintEngine {

namespace {

// How one input is read at a block: through its packed layout (placed at `roi` in the output grid's
// frame), or as one value everywhere.
struct InputEntries
{
    const PackedLayoutMap* map = nullptr;
    EngineRect roi = EngineRect::empty();

    // The entries of row y, or null where the row lies outside the layout (read there as the zero texel, as
    // the vertex program reads it); index them with x - roi.x0 for x in [roi.x0, roi.x1).
    const uint16_t* row(int32_t y) const
    {
        return map && y >= roi.y0 && y < roi.y1 ? map->row(uint32_t(y - roi.y0)) : nullptr;
    }
};

// Whether every block of [x0, x1) on a row holds one value (flag 2) and every input reads the same entry at
// all of them (or lies wholly outside them).
bool rowReadsOneKey(const uint32_t* states, const std::array<InputEntries, 4>& inputs,
    const std::array<const uint16_t*, 4>& rows, int32_t x0, int32_t x1)
{
    for (int32_t x = x0; x < x1;) {
        if (x % 16 == 0 && x + 16 <= x1) {
            if (states[x / 16] != 0xAAAAAAAAu)
                return false;
            x += 16;
        } else {
            if (((states[uint32_t(x) / 16] >> (2 * (uint32_t(x) % 16))) & 3u) != 2u)
                return false;
            ++x;
        }
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const EngineRect& roi = inputs[i].roi;
        if (!rows[i] || x1 <= roi.x0 || x0 >= roi.x1)
            continue; // the zero texel everywhere
        if (x0 < roi.x0 || x1 > roi.x1)
            return false;
        const uint16_t* e = rows[i] + (x0 - roi.x0);
        if (x1 - x0 > 1 && std::memcmp(e, e + 1, sizeof(uint16_t) * std::size_t(x1 - x0 - 1)) != 0)
            return false; // not all equal: each entry equals the next
    }
    return true;
}

} // namespace

void shareSingleValueBlocks(EngineTileCursorSet& set)
{
    EngineTileWriteCursor& out = set.output();
    out.drawRuns.clear();
    EngineTileMap* layout = out.outputLayout();
    if (!layout || !layout->layout().hasEntries() || set.size() > 4)
        return;
    const EngineVec2i o { layout->originX(), layout->originY() };
    std::array<InputEntries, 4> inputs {};
    for (std::size_t i = 0; i < set.size(); ++i) {
        const EngineTileReadCursor& c = *set.cursor(i);
        if (c.isCallerBound())
            return;
        const EngineSurface* tile = c.tile();
        if (!tile || tile->isEmpty())
            continue; // one value everywhere
        const EngineTileMap* map = c.packedLayout();
        if (!map || !map->layout().hasEntries() || map->shift() != layout->shift())
            return;
        inputs[i].map = &map->layout();
        inputs[i].roi = EngineRect::make(map->originX() - o.x, map->originY() - o.y,
            map->originX() + int32_t(map->columns()) - o.x, map->originY() + int32_t(map->rows()) - o.y);
    }
    // The drawn cells, as the destination uniforms name them.
    const EngineRect& dest = out.destRect();
    if (dest.isEmpty())
        return;
    const EngineRect cells = translate(toTileRect(layout->shift(), dest), { -o.x, -o.y });
    const auto [first0, first1] = firstZeroAndOneBlocks(layout->states(), layout->wordsPerRow(), cells);

    PackedLayoutMap& entries = layout->layout();
    std::unordered_map<uint64_t, uint16_t> groups;
    bool shared = false;
    uint64_t lastKey = 0;
    int32_t lastEntry = -1;
    int32_t runStart = -1;
    const int32_t width = cells.width();
    const auto endRun = [&](int32_t index) {
        if (runStart >= 0)
            out.drawRuns.push_back({ 6 * runStart, 6 * (index - runStart) });
        runStart = -1;
    };
    const uint32_t wordsPerRow = layout->wordsPerRow();
    for (int32_t y = cells.y0; y < cells.y1; ++y) {
        const uint32_t* states = layout->states() + uint32_t(y) * wordsPerRow;
        const std::array<const uint16_t*, 4> rows
            = { inputs[0].row(y), inputs[1].row(y), inputs[2].row(y), inputs[3].row(y) };
        uint16_t* entryRow = entries.row(uint32_t(y));
        // A row of one-value blocks that all read alike (uniform layers): after its first block, every block
        // shares that block's texel.
        const bool oneKey = rowReadsOneKey(states, inputs, rows, cells.x0, cells.x1);
        const int32_t blockByBlockEnd = oneKey ? cells.x0 + 1 : cells.x1;
        for (int32_t x = cells.x0; x < blockByBlockEnd; ++x) {
            const int32_t index = (y - cells.y0) * width + (x - cells.x0);
            const uint32_t state = (states[uint32_t(x) / 16] >> (2 * (uint32_t(x) % 16))) & 3u;
            bool drawn = state == 3 || index == first0 || index == first1;
            if (state == 2) {
                uint64_t key = 0;
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    const EngineRect& roi = inputs[i].roi;
                    key = (key << 16) | (rows[i] && x >= roi.x0 && x < roi.x1 ? rows[i][x - roi.x0] : 0u);
                }
                uint16_t& entry = entryRow[x];
                if (lastEntry >= 0 && key == lastKey) { // neighbours mostly read alike
                    drawn = false;
                } else {
                    const auto [it, added] = groups.emplace(key, entry);
                    drawn = added;
                    lastKey = key;
                    lastEntry = it->second;
                }
                if (!drawn) {
                    entry = uint16_t(lastEntry);
                    shared = true;
                }
            }
            if (drawn && runStart < 0)
                runStart = index;
            else if (!drawn)
                endRun(index);
        }
        if (blockByBlockEnd < cells.x1) {
            endRun((y - cells.y0) * width + (blockByBlockEnd - cells.x0));
            std::fill(entryRow + blockByBlockEnd, entryRow + cells.x1, uint16_t(lastEntry));
            shared = true;
        }
    }
    endRun(cells.height() * width);
    if (!shared) {
        out.drawRuns.clear();
        return;
    }
    uploadLayout(layout->indexTexture().name(), *layout, entries);
}

} // namespace Qvx::PaintEngine
