#pragma once

// The output side of a tile renderer: the node's output tiled surface (made when the node has none), the
// pending update rectangles the node's job asks to redraw, and the record of what each tile changed. A tile
// is begun, optionally made private (the listeners that hold its surface let go first; a surface still shared
// is copied), reported changed and ended. A job that may draw over input 0's pixels takes input 0's tiles as
// its own when nobody else reads them. Engine thread, engine context current.

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/core/EngineTileRect.h"
#include "paintengine/src/core/EngineTileRendererBase.h"
#include "paintengine/src/tiles/EngineDagNodeReader.h"

#include <cstdint>
#include <optional>

namespace Qvx::PaintEngine {

class EngineDagNodeBase;
class EngineDagNodeContext;
class EngineRenderContext;
class EngineSurface;
class EngineSurfacePool;
class EngineSurfaceRef;
class EngineTiledSurface;
struct EngineNodeRenderContext;

// What a node hands a renderer it creates: the back end, the output size as base-2 logarithms, the node
// (and its job, when it renders within a frame) and the channel's surface format.
struct EngineTileRendererContext
{
    EngineRenderContext* renderContext = nullptr;
    EngineSurfacePool* pool = nullptr;
    EngineDagNodeBase* node = nullptr;
    EngineDagNodeContext* job = nullptr;
    int32_t widthLog2 = 10;
    int32_t heightLog2 = 10;
    OglUtils::OglFormatInfo format { GL_UNSIGNED_BYTE, 4, 0 };
};

// The context of a node's own frame render: size and format from the node's job.
EngineTileRendererContext tileRendererContext(const EngineNodeRenderContext& context, EngineDagNodeBase& node);

class EngineTileOutputWriter
{
public:
    // One output tile being written.
    struct Tile
    {
        EngineTilePosition position;
        EngineSurfaceRef* slot = nullptr;
        EngineRect update; // pending update rectangle, tile-local
        EngineSurface* surface = nullptr; // the tile's surface when the tile began
    };

    // A node without output gets one here; when its job may reuse input 0 (ReusesInput0) and input 0's output
    // has the same grid and format, one read of input 0 is taken for its tiles.
    explicit EngineTileOutputWriter(const EngineTileRendererContext& context);
    EngineTileOutputWriter(const EngineTileOutputWriter&) = delete;
    EngineTileOutputWriter& operator=(const EngineTileOutputWriter&) = delete;

    // With input 0 reused, an empty output slot takes input 0's tile: moved when no other read of that tile is
    // to come, otherwise shared (makePrivate then copies it, so the other readers keep their pixels).
    Tile beginTile(EngineTilePosition tile);
    // Before drawing into the tile: listeners holding its surface let go of it, and a surface that is still
    // shared is replaced by a private copy of its content. `copyOnOpen`: the caller draws only through
    // preserving passes, which copy a shared surface as they open, so no copy is made here.
    void makePrivate(Tile& tile, bool copyOnOpen = false);
    // A non-empty changed rectangle of the tile, for the node's job and its listeners.
    void reportChanged(const Tile& tile, const EngineRect& rect);
    // The tile's pending update rectangle becomes empty. When every tile of the grid has ended, the renderer
    // has finished and the node's content is valid (contentMask -1), so a later partial change keeps its cache.
    void endTile(Tile& tile);

    EngineTiledSurface& surface() const { return *surface_; }
    const EngineTileGrid& grid() const;
    EngineTileRect tileRect(EngineTilePosition tile) const;
    EngineDagNodeBase* node() const { return node_; }
    EngineDagNodeContext* job() const { return job_; }
    EngineSurfacePool* pool() const;
    // Input 0's output while its tiles are reused as this output's, else null.
    EngineTiledSurface* inPlaceSource() const { return inPlace_ ? inPlace_->surface : nullptr; }

    // The job renders only the pending update rectangles of its tiles.
    bool incremental = false;
    // Drawing is clipped to the update rectangle.
    bool clipToUpdate = false;

private:
    EngineDagNodeBase* node_;
    EngineDagNodeContext* job_;
    EngineTiledSurface* surface_;
    // Tiles of the grid not yet ended; a renderer destroyed before it ends them all leaves the content invalid.
    int32_t tilesLeft_ = 0;
    // The read of input 0 whose tiles become the output's; released with the writer.
    std::optional<EngineDagNodeReader> inPlace_;
};

// The node-side names of the same writer.
using EngineNodeOutputWriter = EngineTileOutputWriter;
using EngineNodeTileWriter = EngineTileOutputWriter;

} // namespace Qvx::PaintEngine
