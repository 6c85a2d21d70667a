#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineBlockBounds.h"
#include "paintengine/src/core/EngineRect.h"
#include "utils/src/AlignedBuffer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The packed form of a surface: every mixed block whole, one texel per block of a single value, nothing for
// blocks of all 0 or all 1.0. The planner runs on the readback worker's thread; the upload and the two
// programs run on the engine thread. The packed-width table is the only shared state, built once.
namespace Qvx::PaintEngine {

class EngineRenderContext;
class EngineTileMap;

// The CPU layout: one 16-bit entry per grid block (bits 0-7 x, 8-14 y in the packed texture, bit 15 a whole
// block), rows of `rowStride` entries; `dims` holds the packed width W (bits 0-9) and height H (10-19) in
// blocks and the number S of texel slots (20-31).
struct PackedLayoutMap
{
    AlignedBuffer entries;
    uint32_t rowStride = 0;
    uint32_t dims = 0;

    const uint16_t* row(uint32_t y) const { return reinterpret_cast<const uint16_t*>(entries.data()) + y * rowStride; }
    uint16_t* row(uint32_t y) { return reinterpret_cast<uint16_t*>(entries.data()) + y * rowStride; }
    uint32_t rowBytes() const { return rowStride * 2; }
    uint32_t packedWidth() const { return dims & 0x3FFu; }
    uint32_t packedHeight() const { return (dims >> 10) & 0x3FFu; }
    uint32_t slotCount() const { return dims >> 20; }
    bool hasEntries() const { return !entries.empty(); }
};

struct ContentCounts
{
    uint32_t mixed = 0;
    uint32_t uniform = 0;
};

struct LayoutEntry
{
    uint32_t x = 0;
    uint32_t y = 0;
    bool isBlock = false;
};

// The width in blocks (1 to 128) of the packed texture holding n blocks of class j (0 to 8).
uint8_t packedWidthTable(uint32_t classIndex, uint32_t count);
// Class of a block size and pixel format: 16 - 2 log2BlockSize - floorLog2(bytes per pixel), within 0..8.
uint32_t packedWidthClass(uint32_t log2BlockSize, GLenum internalFormat);
std::pair<uint32_t, uint32_t> packedSizeFor(uint32_t count, uint32_t log2BlockSize, GLenum internalFormat);

EngineBlockBounds planPackedLayout(PackedLayoutMap& map, const uint32_t* flagWords, const EngineTileMap& grid,
    GLenum internalFormat, ContentCounts counts);
// A layout for a surface of one value: kind 0 all zero, 1 all one, 2 the value in texel (2, 0).
void fillUniformLayout(PackedLayoutMap& map, const EngineTileMap& grid, uint32_t kind);
void freeLayoutMap(PackedLayoutMap& map);

OglUtils::OglTextureDesc layoutTextureDesc(const EngineTileMap& grid);
// Level 0 of the GL_R16UI layout texture from the map; a GL_UNPACK_ALIGNMENT it has to change is restored.
void uploadLayout(GLuint layoutTexture, const EngineTileMap& grid, const PackedLayoutMap& map);

LayoutEntry layoutEntry(const PackedLayoutMap& map, uint32_t x, uint32_t y);
uint32_t entryContentFlag(uint16_t entry);
inline bool isZeroEntry(uint16_t entry)
{
    return entry == 0;
}
inline bool isOneEntry(uint16_t entry)
{
    return entry == 1;
}

// Draws the occupied blocks of `source` (with its offset from the grid origin) into a new pool texture of
// the packed size, which the caller owns.
OglUtils::OglTexture packSurfaceBlocks(EngineRenderContext& context, const OglUtils::OglTexture& source,
    EngineVec2i offset, const EngineTileMap& grid, GLuint layoutTexture);
// Draws the packed texture back into the bound target, whose viewport is `region` (pixels relative to the
// grid origin).
void unpackSurfaceBlocks(EngineRenderContext& context, OglUtils::OglStates& states, GLuint packedTexture,
    GLuint layoutTexture, const EngineTileMap& grid, const EngineRect& region);

// Every stage text of the two programs, as (stage kind "vert" or "frag", text).
std::vector<std::pair<std::string, std::string>> packProgramTexts();

} // namespace Qvx::PaintEngine
