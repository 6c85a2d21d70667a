#pragma once

// One input of a tile pass: walks a reader along the tiles of the pass, pins the tile it stands on (pinned
// tiles are neither packed nor evicted), describes the tile's content, makes it resident before drawing,
// holds its texture bindings for the program and reports it consumed when the cursor goes (at once, for a
// skipped input). Lives on the renderer's stack for one pass. Engine thread only.

#include "oglutils/src/OglProgram.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineTileRect.h"

#include <array>
#include <boost/optional.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineSurface;
class EngineSurfaceReaderBase;
class EngineTileMap;

// What a cursor reports about its tile's content.
struct EngineTileSourceInfo
{
    int32_t contentFlag = 0; // 0 zero, 1 one, 3 mixed; not used when packed
    bool packed = false;
    const uint32_t* flagWords = nullptr; // the packed layout's 2-bit content flags
    EngineRect blockRect = EngineRect::make(0, 0, -1, -1); // outside it the content counts as zero
};

class EngineTileReadCursor
{
public:
    // Construction options, OR-ed.
    enum Option : uint32_t
    {
        UnpackedRead = 1, // a packed tile is restored to a plain texture and read as one
        MissingIsOne = 2, // no surface, or skipped: the content reads as one (mask inputs)
        CallerBound = 4, // the caller binds this input's uniforms itself; its block size is not taken
        Skip = 8, // the input is not read; each seek consumes the tile at once
    };
    // Bits of flags().
    enum Flag : uint8_t
    {
        Reads = 1,
        Grid = 2,
        IsCallerBound = 4,
        Unpacked = 8,
        IsMissingOne = 16,
    };

    EngineTileReadCursor(EngineSurfaceReaderBase* reader, uint32_t options);
    ~EngineTileReadCursor();
    EngineTileReadCursor(const EngineTileReadCursor&) = delete;
    EngineTileReadCursor& operator=(const EngineTileReadCursor&) = delete;

    void seek(const EngineTileRect& tile);
    EngineTileSourceInfo sourceInfo() const;
    bool readsPacked() const;
    void makeResident();
    // Maps coordinates normalised over the whole surface to ones normalised over the cursor's tile.
    std::array<float, 4> tileUvTransform() const;

    EngineSurfaceReaderBase* reader() const { return reader_; }
    uint8_t flags() const { return flags_; }
    bool reads() const { return (flags_ & Reads) != 0; }
    bool isGrid() const { return (flags_ & Grid) != 0; }
    bool isCallerBound() const { return (flags_ & IsCallerBound) != 0; }
    bool isUnpacked() const { return (flags_ & Unpacked) != 0; }
    bool missingIsOne() const { return (flags_ & IsMissingOne) != 0; }
    EngineSurface* tile() const { return tile_; }
    const EngineTileRect& tileRect() const { return tileRect_; }
    // The packed layout read, when readsPacked.
    EngineTileMap* packedLayout() const;

    boost::optional<OglUtils::OglProgram::TextureBinding> samplerBinding;
    boost::optional<OglUtils::OglProgram::TextureBinding> layoutBinding;

private:
    void letGo();

    EngineSurfaceReaderBase* reader_;
    uint8_t flags_ = 0;
    EngineSurface* tile_ = nullptr;
    EngineTileRect tileRect_;
};

// Whether the surface holds packed content (also while its packed texture is evicted to RAM).
bool holdsPackedLayout(const EngineSurface* surface);

} // namespace Qvx::PaintEngine
