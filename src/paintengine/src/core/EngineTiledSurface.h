#pragma once

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/core/EngineTileRect.h"

#include <boost/container/small_vector.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineRenderContext;
class EngineSurface;
class EngineSurfacePool;

// An image of up to 16 pool surfaces: a power-of-two grid of tiles (mode 2), each tile surface in tile-local
// coordinates, or one surface in image coordinates (any other mode). It holds references, not surfaces:
// tiles are created lazily by the renderers, and up to 16 references live inside the object. Engine thread.
class EngineTiledSurface
{
public:
    using Slots = boost::container::small_vector<EngineSurfaceRef, 16>;

    explicit EngineTiledSurface(EngineSurface* surface);
    // One new surface taking ownership of the texture.
    EngineTiledSurface(EngineSurfacePool* pool, const OglUtils::OglTexture& texture);
    EngineTiledSurface(EngineSurfacePool* pool, int32_t mode, const OglUtils::OglTextureDesc& desc);
    EngineTiledSurface(const EngineTiledSurface& other) = default;
    // Takes mode, layout and the tile references; keeps its own pool and description.
    EngineTiledSurface& operator=(const EngineTiledSurface& other);
    ~EngineTiledSurface() = default;

    void layout(int32_t mode);
    EngineSurfaceRef& tileAt(int32_t x, int32_t y) { return slots_[size_t(y * grid_.columns + x)]; }
    const EngineSurfaceRef& tileAt(int32_t x, int32_t y) const { return slots_[size_t(y * grid_.columns + x)]; }
    EngineTileRect tileRect(int32_t x, int32_t y) const { return { x, y, grid_.tileWidth, grid_.tileHeight }; }

    EngineRect tileBounds(const EngineTileRect& tile) const;
    EngineRect bounds() const;
    bool isTileSize(int32_t width, int32_t height) const;
    uint64_t memoryBytes() const;
    bool isEmpty() const;
    bool isFull() const;
    bool isOffGpu() const;
    void releaseAll();
    void resizeGrid(int32_t columns, int32_t rows, const EngineSurfaceRef& fill);
    void generateMipmaps();
    EngineRenderContext& renderContext() const;

    EngineSurfacePool* pool() const { return pool_; }
    int32_t mode() const { return mode_; }
    const OglUtils::OglTextureDesc& desc() const { return desc_; }
    const EngineTileGrid& grid() const { return grid_; }
    const Slots& tiles() const { return slots_; }
    EngineSurface* firstSurface() const { return slots_.empty() ? nullptr : slots_.front().get(); }

private:
    EngineSurfacePool* pool_;
    int32_t mode_ = 0;
    OglUtils::OglTextureDesc desc_;
    EngineTileGrid grid_;
    Slots slots_;
};

} // namespace Qvx::PaintEngine
