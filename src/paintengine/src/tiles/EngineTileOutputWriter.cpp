/*
 * Prepares a node's output tiles for drawing and keeps the record of what was drawn. The
 * constructor finds or creates the tiled output and may take a read of input 0 to reuse its tiles.
 * For each tile, control then passes from beginTile through an optional makePrivate and
 * reportChanged to endTile, with the Tile value carrying the slot and surface between them. The
 * count of unfinished tiles is shared state: when it reaches zero, the node's content is marked
 * valid.
 */
#include "paintengine/src/tiles/EngineTileOutputWriter.h"

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"

#include <stdexcept>

namespace Qvx::PaintEngine {

// Without a job the defaults stand: 2^10 = 1024 pixels on each side and four unsigned byte
// components.
EngineTileRendererContext tileRendererContext(const EngineNodeRenderContext& context, EngineDagNodeBase& node)
{
    EngineTileRendererContext c;
    c.renderContext = context.renderContext;
    c.pool = context.surfacePool;
    c.node = &node;
    c.job = context.job;
    if (context.job) {
        c.widthLog2 = context.job->sizeLog2.width;
        c.heightLog2 = context.job->sizeLog2.height;
        // A format with no components means the job has none to give, so the default is kept.
        if (context.job->outputFormat.count != 0)
            c.format = context.job->outputFormat;
    }
    return c;
}

EngineTileOutputWriter::EngineTileOutputWriter(const EngineTileRendererContext& context)
    : node_(context.node)
    , job_(context.job)
{
    if (!node_)
        throw std::invalid_argument("a tile output writer needs a node");
    // Input tiles are taken only by an output created here; one that already exists may hold
    // content to be kept.
    const bool fresh = !node_->cache();
    if (fresh) {
        EngineSurfacePool* pool = context.pool;
        if (!pool)
            throw std::invalid_argument("a node without output needs a surface pool for its tiles");
        OglUtils::OglTextureDesc desc;
        // The sizes are base-2 logarithms, so 11 gives 1u << 11 = 2048 pixels.
        desc.width = 1u << context.widthLog2;
        desc.height = 1u << context.heightLog2;
        desc.internalFormat = OglUtils::internalFormatFor(context.format);
        node_->setCache(EngineTiledSurface(pool, kTileGridMode, desc));
    }
    surface_ = node_->cache();
    if (fresh && job_ && (job_->flags & EngineDagNodeContext::ReusesInput0)) {
        // Look before taking the read: an input that cannot serve leaves its read to the renderer.
        const EngineDagNodeContext* in = job_->inputContext(0);
        const EngineTiledSurface* source = in ? in->node().cache() : nullptr;
        // A tile can change hands unaltered only if both sides cut the image alike and store the
        // same format.
        if (source && source->mode() == kTileGridMode && source->grid() == surface_->grid()
            && source->desc().internalFormat == surface_->desc().internalFormat) {
            // Constructing the reader takes the read. If it yields no surface it is dropped again,
            // and beginTile then leaves empty slots empty.
            inPlace_.emplace(*node_, 0u);
            if (!inPlace_->surface)
                inPlace_.reset();
        }
    }
    incremental = job_ && (job_->flags & EngineDagNodeContext::ModifiedRegionsOnly) != 0;
    tilesLeft_ = surface_->grid().columns * surface_->grid().rows;
}

const EngineTileGrid& EngineTileOutputWriter::grid() const
{
    return surface_->grid();
}

EngineTileRect EngineTileOutputWriter::tileRect(EngineTilePosition tile) const
{
    return surface_->tileRect(tile.column, tile.row);
}

EngineSurfacePool* EngineTileOutputWriter::pool() const
{
    return surface_->pool();
}

// Fills an empty slot from input 0 when that is reused, then notes the surface and the pending
// update. The slot may still be empty afterwards, so t.surface can be null.
EngineTileOutputWriter::Tile EngineTileOutputWriter::beginTile(EngineTilePosition tile)
{
    Tile t;
    t.position = tile;
    t.slot = &surface_->tileAt(tile.column, tile.row);
    if (inPlace_ && !*t.slot) {
        EngineSurfaceRef& source = inPlace_->surface->tileAt(tile.column, tile.row);
        const EngineDagNodeContext* in = inPlace_->node->job();
        // Our own read is part of the count, so 1 means nobody else and 2 means another reader.
        // The tile's own count wins over the node-wide one where it exists. Without a job to ask,
        // other readers are assumed.
        const bool othersRead = !in || in->isKept()
            || (in->tileReads().contains(tile.column, tile.row) ? in->tileReads().at(tile.column, tile.row) > 1
                                                                : in->readerCount > 1);
        if (othersRead)
            *t.slot = source;
        else
            *t.slot = std::move(source);
        // Our read of this tile is given up only after the slot has its surface.
        inPlace_->consumeTile(tile.column, tile.row);
    }
    t.surface = t.slot->get();
    const EngineTileGrid& g = grid();
    t.update = node_->dirtyTiles().tileRect({ tile.column, tile.row, g.tileWidth, g.tileHeight });
    return t;
}

// Leaves an empty slot alone. Otherwise the listeners detach first, since they may be the only
// other holders and their leaving can save the copy.
void EngineTileOutputWriter::makePrivate(Tile& tile, bool copyOnOpen)
{
    EngineSurface* s = tile.slot->get();
    if (!s)
        return;
    if (job_)
        job_->detachSharedTile(s, tile.position.column, tile.position.row);
    // Read again, because the detach was given the tile and the pointer taken earlier may no
    // longer be the slot's.
    s = tile.slot->get();
    if (copyOnOpen && s && !s->isEmpty()) {
        // The pass that opens the tile copies it once, into the storage it draws in.
    } else if (s && s->refCount() > 1 && !s->isEmpty()) {
        // Opening a preserving pass over the content copies a shared surface into a new one of our own.
        const EngineRect bounds = s->bounds();
        EngineTileCursorSet copy(
            EngineTilePassDesc { surface_, tileRect(tile.position), bounds, EngineTilePassDesc::Preserve });
        // Opening the storage is enough to make the copy; nothing is drawn through this set.
        copy.output().openStorage();
    } else if (s && s->refCount() > 1) {
        *tile.slot = pool()->createSurface();
    }
    tile.surface = tile.slot->get();
}

void EngineTileOutputWriter::reportChanged(const Tile& tile, const EngineRect& rect)
{
    if (rect.isEmpty() || !job_)
        return;
    job_->markTileModified(tile.position.column, tile.position.row, rect);
}

// Call once per tile, after drawing: the pending rectangle is cleared here, and the countdown
// assumes that no tile is ended twice. With a 2 x 2 grid the fourth call marks the content valid;
// later calls leave the counter at zero.
void EngineTileOutputWriter::endTile(Tile& tile)
{
    node_->dirtyTiles().clearTile(tile.position.column, tile.position.row);
    tile.update = EngineRect::empty();
    if (tilesLeft_ > 0 && --tilesLeft_ == 0)
        node_->setContentMask(-1);
}

} // namespace Qvx::PaintEngine
