#pragma once

#include "paintengine/src/core/EngineBlockBounds.h"
#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineTexture.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Qvx::OglUtils {
class OglTexturePool;
}

namespace Qvx::PaintEngine {

// The 2-bit content state of every tile of one surface (0 empty, 1 every used channel at one, 2 another
// single value, 3 detail), sixteen tiles to a 32-bit word, least significant bits first, each row starting
// on a new word; with the packing layout, the index texture holding it on the GPU and the atlas of the
// packed tiles. A grid needing more than kStateWords words does not fit: the map then refuses every state
// operation and never writes past its array. Engine thread, except the packing decision, which the
// readback worker's thread makes before the map is handed to the surface.
class EngineTileMap
{
public:
    static constexpr uint32_t kStateWords = 1025;

    EngineTileMap(OglUtils::OglTexturePool* pool, EngineVec2i extent, const EngineRect& bounds);
    ~EngineTileMap();
    EngineTileMap(const EngineTileMap&) = delete;
    EngineTileMap& operator=(const EngineTileMap&) = delete;

    uint32_t columns() const { return columns_; }
    uint32_t rows() const { return rows_; }
    uint32_t shift() const { return shift_; }
    uint32_t blockSize() const { return 1u << shift_; }
    int32_t originX() const { return originX_; }
    int32_t originY() const { return originY_; }
    EngineVec2i pixelOrigin() const { return { originX_ << shift_, originY_ << shift_ }; }
    uint32_t wordsPerRow() const { return (columns_ + 15) / 16; }
    // (words per row, rows)
    std::pair<uint32_t, uint32_t> gridWords() const { return { wordsPerRow(), rows_ }; }
    // Whether the grid's words fit the state array.
    bool fits() const { return uint64_t(wordsPerRow()) * rows_ <= kStateWords; }

    const uint32_t* states() const { return states_.data(); }
    uint32_t* states() { return states_.data(); }
    // The state of one tile, relative to the grid.
    uint32_t state(uint32_t x, uint32_t y) const
    {
        return (states_[y * wordsPerRow() + x / 16] >> (2 * (x % 16))) & 3u;
    }

    void clearStates();
    // Every tile to `state` (0, 1, anything else: 2); the layout follows.
    void fill(uint32_t state);
    // Copies the states of `source` (a map of `sourceRect`'s size, rows of ceil(width / 16) words) over the
    // tiles of `destination`; both rectangles in the coordinates of the map's origin. The destination must
    // lie inside both maps.
    void blitStates(const EngineRect& destination, const uint32_t* source, const EngineRect& sourceRect);
    void blitStates(const EngineRect& destination, const uint32_t* source)
    {
        blitStates(destination, source, destination);
    }
    // Row-major indices inside `r` (relative to the grid) of the first tile in state 0 and the first in
    // state 1, -1 for each not found. A word in which the first state-0 tile is found is not searched for
    // state 1.
    std::pair<int32_t, int32_t> findFirstStates(const EngineRect& r) const;

    // Whether packing pays; when it does the layout is kept. Returns the tile rectangle with content,
    // empty as (all ones, all ones, 0, 0) when packing saves less than a quarter.
    EngineBlockBounds computePacking(uint32_t pixelCount, GLenum internalFormat);
    bool hasLayout() const { return layout_.dims != 0; }
    void freeLayout();
    // The layout into the index texture (taken from the pool); the CPU entries are kept.
    void uploadIndexTexture();

    PackedLayoutMap& layout() { return layout_; }
    const PackedLayoutMap& layout() const { return layout_; }
    EngineTexture& indexTexture() { return indexTexture_; }
    EngineTexture& atlasTexture() { return atlasTexture_; }
    const EngineTexture& indexTexture() const { return indexTexture_; }
    const EngineTexture& atlasTexture() const { return atlasTexture_; }
    bool atlasEvicted() const { return atlasEvicted_; }
    void setAtlasEvicted(bool on) { atlasEvicted_ = on; }

private:
    uint32_t columns_ = 0;
    uint32_t rows_ = 0;
    uint32_t shift_ = 4;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    std::array<uint32_t, kStateWords> states_;
    PackedLayoutMap layout_;
    EngineTexture indexTexture_;
    EngineTexture atlasTexture_;
    bool atlasEvicted_ = false;
};

} // namespace Qvx::PaintEngine
