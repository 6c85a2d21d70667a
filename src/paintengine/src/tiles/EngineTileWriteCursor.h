#pragma once

// The output side of a tile pass. Before the pass draws, it decides what becomes of the output tile's
// storage: whether the old content survives, whether the tile is shared and must be copied first, how far
// the storage grows to take the destination, whether the texture is reused, and whether the result is
// written plain or packed. It then gives the renderer the texture to attach, the viewport and the draw of the
// block grid, and keeps the packed texture's shared zero texel valid. Engine thread, engine context current.

#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineTileRect.h"

#include <boost/optional.hpp>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

class EngineSurface;
class EngineSurfaceRef;
class EngineTileMap;
class EngineTiledSurface;

// One pass over one output tile.
struct EngineTilePassDesc
{
    // Output options, OR-ed.
    enum Option : int32_t
    {
        UnpackedOutput = 1, // never written packed
        Preserve = 2, // the tile's content is kept and drawn over
        DrawGrownArea = 4, // new storage area joins the destination, so the pass draws it
        Sparse = 8, // new storage is a sparse texture
        // The program's result depends on its inputs' values only (not on where it draws): packed blocks of
        // one value that read the same input texels share one output texel.
        ShareSingleValues = 16,
    };

    EngineTiledSurface* output = nullptr;
    EngineTileRect tileRect; // for a grid output, the slot (column, row)
    EngineRect destRect; // the pixels written, in the tile's frame
    int32_t options = 0;
};

class EngineTileWriteCursor
{
public:
    enum Flag : uint8_t
    {
        PreserveFlag = 1,
        DrawGrownAreaFlag = 2,
        PackedOutput = 4,
        SparseFlag = 8,
        Mipmapped = 16,
        ForeignTileSize = 32,
        CopyOnWrite = 64,
        ZeroBlockDrawn = 128,
    };

    explicit EngineTileWriteCursor(const EngineTilePassDesc& desc);
    ~EngineTileWriteCursor();
    EngineTileWriteCursor(const EngineTileWriteCursor&) = delete;
    EngineTileWriteCursor& operator=(const EngineTileWriteCursor&) = delete;

    // Makes the tile's storage cover the pass. A layout (flags set over its grid) asks for packed output; it
    // is taken by the tile when packing pays, destroyed otherwise.
    void openStorage(std::unique_ptr<EngineTileMap> layout = nullptr);

    OglUtils::OglTexture targetTexture() const;
    void setViewport(OglUtils::OglStates& states) const;
    void draw(OglUtils::OglStates& states);
    // Attaches the target, sets the viewport (plain output) and draws.
    void drawToTarget(OglUtils::OglStates& states);
    // The output layout's grid origin in blocks when packed, else (0, 0).
    EngineVec2i packedOrigin() const;

    EngineTiledSurface* output() const { return output_; }
    EngineSurfaceRef* slot() const { return slot_; }
    EngineSurface* tile() const { return tile_; }
    const EngineTileRect& tileRect() const { return tileRect_; }
    const EngineRect& destRect() const { return destRect_; }
    uint8_t flags() const { return flags_; }
    bool has(Flag f) const { return (flags_ & f) != 0; }
    void setFlag(Flag f, bool on) { flags_ = on ? uint8_t(flags_ | f) : uint8_t(flags_ & ~f); }
    bool packedOutput() const { return has(PackedOutput); }
    // The tile's packed layout when the output is written packed.
    EngineTileMap* outputLayout() const;
    // The tile's bounds in the tile's own frame.
    EngineRect tileBoundsLocal() const;

    // Blocks the draw sends, as runs of vertices, when not the whole of cellRect (packed output whose
    // blocks share texels); empty: every cell.
    struct DrawRuns
    {
        std::vector<GLint> firsts;
        std::vector<GLsizei> counts;
        void clear()
        {
            firsts.clear();
            counts.clear();
        }
        bool empty() const { return firsts.empty(); }
        void push_back(std::pair<GLint, GLsizei> run)
        {
            firsts.push_back(run.first);
            counts.push_back(run.second);
        }
    };

    EngineRect cellRect = EngineRect::empty();
    DrawRuns drawRuns;
    int32_t blockShift = -1;
    boost::optional<OglUtils::OglProgram::TextureBinding> layoutBinding;

private:
    EngineVec2i frameOffset() const;
    void copyOnWriteSwap();
    void copyPlain(const OglUtils::OglTexture& target, const EngineRect& r, const EngineRect& old);
    void copyPacked(const OglUtils::OglTexture& target, const EngineRect& r, const EngineRect& old);
    void relayout(const OglUtils::OglTexture& target, const EngineTileMap& layout, const EngineRect& old);

    EngineTiledSurface* output_;
    EngineSurfaceRef* slot_ = nullptr;
    EngineSurface* tile_ = nullptr;
    EngineTileRect tileRect_;
    EngineRect destRect_;
    uint8_t flags_ = 0;
};

// The bounding box of the part of `r` outside `inner` (`inner` inside `r`); empty when there is none.
EngineRect grownAreaBounds(const EngineRect& r, const EngineRect& inner);

} // namespace Qvx::PaintEngine
