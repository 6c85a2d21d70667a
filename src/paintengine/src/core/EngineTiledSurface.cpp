/*
 * Holds an image as a row-major array of references to pool surfaces and answers questions about
 * it by folding over the tiles. The constructors record pool and description, then layout()
 * derives the grid from the description and sizes the slots, and later calls index the slots
 * through that grid. Null slots are legal: a tile not yet created has empty bounds and adds no
 * memory, but it keeps the image from counting as full.
 */
#include "paintengine/src/core/EngineTiledSurface.h"

#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/core/EngineSurfacePool.h"

namespace Qvx::PaintEngine {

using namespace OglUtils;

EngineTiledSurface::EngineTiledSurface(EngineSurface* surface)
    : pool_(surface->pool())
    , desc_(surface->texture().desc())
{
    layout(0);
    // adopt() takes over an existing reference, so one is added first; otherwise the slot would
    // later release a reference that belongs to the caller.
    surface->addRef();
    slots_[0] = EngineSurfaceRef::adopt(surface);
}

EngineTiledSurface::EngineTiledSurface(EngineSurfacePool* pool, const OglTexture& texture)
    : pool_(pool)
    , desc_(texture.desc)
{
    layout(0);
    slots_[0] = pool->createSurface();
    slots_[0]->reformat(texture);
}

EngineTiledSurface::EngineTiledSurface(EngineSurfacePool* pool, int32_t mode, const OglTextureDesc& desc)
    : pool_(pool)
    , desc_(desc)
{
    layout(mode);
}

EngineTiledSurface& EngineTiledSurface::operator=(const EngineTiledSurface& other)
{
    if (this != &other) {
        mode_ = other.mode_;
        grid_ = other.grid_;
        slots_ = other.slots_;
    }
    return *this;
}

void EngineTiledSurface::layout(int32_t mode)
{
    mode_ = mode;
    grid_ = tileGrid(desc_.width, desc_.height, mode);
    // Cleared before resizing, since resize() alone would keep the old surfaces in the indices
    // that survive.
    slots_.clear();
    slots_.resize(size_t(grid_.columns * grid_.rows));
}

EngineRect EngineTiledSurface::tileBounds(const EngineTileRect& tile) const
{
    if (mode_ == kTileGridMode) {
        const EngineSurfaceRef& s = tileAt(tile.x, tile.y);
        return s ? s->bounds() : EngineRect::empty();
    }
    return slots_.empty() || !slots_[0] ? EngineRect::empty() : tile.localClip(slots_[0]->bounds());
}

EngineRect EngineTiledSurface::bounds() const
{
    EngineRect r = EngineRect::empty();
    for (int32_t y = 0; y < grid_.rows; ++y)
        for (int32_t x = 0; x < grid_.columns; ++x)
            if (const EngineSurfaceRef& s = tileAt(x, y))
                r.unite(tileRect(x, y).toGlobal(s->bounds()));
    return r;
}

bool EngineTiledSurface::isTileSize(int32_t width, int32_t height) const
{
    if (mode_ == kTileGridMode)
        return width == grid_.tileWidth && height == grid_.tileHeight;
    // Outside grid mode two sizes pass: that of the whole image, and the tile size the same image
    // would have as a grid.
    if (uint32_t(width) == desc_.width && uint32_t(height) == desc_.height)
        return true;
    const EngineTileGrid g = tileGrid(desc_.width, desc_.height, kTileGridMode);
    return width == g.tileWidth && height == g.tileHeight;
}

uint64_t EngineTiledSurface::memoryBytes() const
{
    uint64_t n = 0;
    for (const EngineSurfaceRef& s : slots_)
        if (s)
            n += s->memoryBytes();
    return n;
}

bool EngineTiledSurface::isEmpty() const
{
    for (const EngineSurfaceRef& s : slots_)
        if (s && !s->isEmpty())
            return false;
    return true;
}

bool EngineTiledSurface::isFull() const
{
    for (const EngineSurfaceRef& s : slots_) {
        if (!s)
            return false;
        // Only sizes are compared, not positions. With no slots at all, both isFull() and
        // isEmpty() answer true.
        const EngineRect b = s->bounds();
        if (b.width() != grid_.tileWidth || b.height() != grid_.tileHeight)
            return false;
    }
    return true;
}

bool EngineTiledSurface::isOffGpu() const
{
    for (const EngineSurfaceRef& s : slots_)
        if (s && (s->isResident() || s->isPacked()))
            return false;
    return true;
}

void EngineTiledSurface::releaseAll()
{
    for (EngineSurfaceRef& s : slots_)
        s.reset();
}

void EngineTiledSurface::resizeGrid(int32_t columns, int32_t rows, const EngineSurfaceRef& fill)
{
    // The argument may be one of this image's own slots, which clear() destroys; the copy keeps
    // the surface alive until the new slots refer to it. Tile width and height stay as they were.
    const EngineSurfaceRef keep = fill;
    slots_.clear();
    grid_.columns = columns;
    grid_.rows = rows;
    slots_.resize(size_t(columns * rows), keep);
}

void EngineTiledSurface::generateMipmaps()
{
    if (!firstSurface())
        return;
    // Only slot 0 is treated. The pin lives to the end of the function and so spans the whole
    // generation.
    const EngineSurfacePin pin(firstSurface());
    pin.get()->generateMipmaps();
}

EngineRenderContext& EngineTiledSurface::renderContext() const
{
    return *pool_->renderContext();
}

} // namespace Qvx::PaintEngine
