#pragma once

// Readers: the handle a tile renderer holds on one input surface, and the channel through which it reports
// that it is done with a tile of it. For every tile of the input that the renderer dealt with, sampled or
// skipped, the reader is told exactly once; what follows depends on the kind of reader. A reader without a
// surface reads nothing and ignores every call. Engine thread only.

#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineTileRect.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineTiledSurface;

class EngineSurfaceReaderBase
{
public:
    explicit EngineSurfaceReaderBase(EngineTiledSurface* surface)
        : surface(surface)
    {
    }
    virtual ~EngineSurfaceReaderBase() = default;
    EngineSurfaceReaderBase(const EngineSurfaceReaderBase&) = delete;
    EngineSurfaceReaderBase& operator=(const EngineSurfaceReaderBase&) = delete;

    // Tells the reader that the consumer is done with one tile.
    virtual void tileConsumed(const EngineTileRect& tile) = 0;

    void consumeTile(int32_t column, int32_t row);
    // Every tile of the surface's grid, row by row, columns fastest.
    void consumeAllTiles();
    void consumeTiles(int32_t columns, int32_t rows);
    // The content bounds of one tile in the tile's own frame; empty without a surface or tile.
    EngineRect tileBounds(const EngineTileRect& tile) const;

    EngineTiledSurface* surface;
};

// Reads surfaces that stay alive by other means (scratch surfaces, caches): consumed tiles are ignored.
class EngineSurfaceReader : public EngineSurfaceReaderBase
{
public:
    using EngineSurfaceReaderBase::EngineSurfaceReaderBase;
    void tileConsumed(const EngineTileRect&) override { }
};

// Releases each tile of the surface as soon as it is consumed.
class EngineSurfaceReaderConsume : public EngineSurfaceReaderBase
{
public:
    using EngineSurfaceReaderBase::EngineSurfaceReaderBase;
    void tileConsumed(const EngineTileRect& tile) override;
};

} // namespace Qvx::PaintEngine
