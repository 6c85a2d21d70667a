/*
 * Follows one input of a tile pass and tells the pass how to read the tile it stands on. The
 * constructor turns the reader and the options into flag bits, which the other methods consult.
 * seek chooses and pins a tile; sourceInfo, makeResident and tileUvTransform then answer for that
 * tile, so they belong after it. The destructor unpins the last tile and reports it consumed.
 */
#include "paintengine/src/tiles/EngineTileReadCursor.h"

#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/core/EngineTiledSurface.h"

namespace Qvx::PaintEngine {

// An evicted surface counts as packed only if its tile map says the atlas was what got evicted.
bool holdsPackedLayout(const EngineSurface* s)
{
    return s && s->tileMap() && (s->isPacked() || (s->isEvicted() && s->tileMap()->atlasEvicted()));
}

EngineTileReadCursor::EngineTileReadCursor(EngineSurfaceReaderBase* reader, uint32_t options)
    : reader_(reader)
{
    const EngineTiledSurface* surface = reader ? reader->surface : nullptr;
    const bool reads = surface && (options & Skip) == 0;
    // Tested apart from reading, so a skipped input still seeks the right grid tile to consume.
    const bool grid = surface && surface->mode() == kTileGridMode;
    const bool callerBound = (options & CallerBound) != 0;
    flags_ = uint8_t((reads ? Reads : 0) | (grid ? Grid : 0) | (callerBound ? IsCallerBound : 0)
        | ((options & MissingIsOne) ? IsMissingOne : 0));
    // A whole-image surface is always read unpacked unless its caller binds it.
    if ((options & UnpackedRead) || (reads && !grid && !callerBound))
        flags_ |= Unpacked;
}

EngineTileReadCursor::~EngineTileReadCursor()
{
    // A pinned tile implies a reader, since seek returns early without one. A skipped input has no
    // tile left here, so it is not reported twice.
    if (tile_) {
        tile_->unpin();
        tile_ = nullptr;
        reader_->tileConsumed(tileRect_);
    }
    layoutBinding.reset();
    samplerBinding.reset();
}

void EngineTileReadCursor::letGo()
{
    tile_->unpin();
    tile_ = nullptr;
}

// Moving to the same surface keeps the existing pin; a different one is pinned only after the old
// pin is released. Without a reader or surface the cursor stays as it was.
void EngineTileReadCursor::seek(const EngineTileRect& tile)
{
    EngineTiledSurface* surface = reader_ ? reader_->surface : nullptr;
    if (!surface)
        return;
    tileRect_ = tile;
    EngineSurface* slot = nullptr;
    // A surface that is not a grid has its single tile at 0, 0, whatever tile the pass is on. An
    // empty tile list must not be indexed.
    if (!surface->tiles().empty())
        slot = (isGrid() ? surface->tileAt(tile.x, tile.y) : surface->tileAt(0, 0)).get();
    if (slot != tile_) {
        if (tile_)
            letGo();
        tile_ = slot;
        if (tile_)
            tile_->pinInPlace();
    }
    // For a skipped input the tile is released and reported at once, which leaves tile_ null for
    // the destructor.
    if (!reads() && tile_) {
        letGo();
        reader_->tileConsumed(tileRect_);
    }
}

EngineTileMap* EngineTileReadCursor::packedLayout() const
{
    return readsPacked() ? tile_->tileMap() : nullptr;
}

bool EngineTileReadCursor::readsPacked() const
{
    return !isUnpacked() && holdsPackedLayout(tile_);
}

// The cases are tried in order: not read, packed, empty, plain. An empty tile returns the
// defaults, which read as zero.
EngineTileSourceInfo EngineTileReadCursor::sourceInfo() const
{
    EngineTileSourceInfo info;
    if (!reads()) {
        info.contentFlag = missingIsOne() ? 1 : 0;
        return info;
    }
    if (readsPacked()) {
        const EngineTileMap& map = *tile_->tileMap();
        info.packed = true;
        info.flagWords = map.states();
        // The right and bottom edges are exclusive: origin 2, 3 with 4 columns and 5 rows gives 2,
        // 3, 6, 8.
        info.blockRect = EngineRect::make(
            map.originX(), map.originY(), map.originX() + int32_t(map.columns()), map.originY() + int32_t(map.rows()));
        return info;
    }
    if (!tile_ || tile_->isEmpty())
        return info;
    // Plain content is taken as mixed without looking at its pixels; the block rectangle below
    // narrows where it counts.
    info.contentFlag = 3;
    const EngineRect bounds = reader_->tileBounds(tileRect_);
    if (!bounds.isEmpty())
        info.blockRect = toTileRect(tileShiftForSize(uint32_t(tileRect_.width), uint32_t(tileRect_.height)), bounds);
    return info;
}

void EngineTileReadCursor::makeResident()
{
    if (tile_)
        tile_->ensureResident(isUnpacked() ? 1 : 0);
}

std::array<float, 4> EngineTileReadCursor::tileUvTransform() const
{
    const EngineTiledSurface* surface = reader_ ? reader_->surface : nullptr;
    if (!surface || !isGrid())
        return { 1.f, 1.f, 0.f, 0.f };
    // Scale first, then offset. With 4 columns and the cursor on column 2, u = 0.625 becomes 0.625
    // * 4 - 2 = 0.5, the middle of that tile.
    return { float(surface->grid().columns), float(surface->grid().rows), -float(tileRect_.x), -float(tileRect_.y) };
}

} // namespace Qvx::PaintEngine
