#pragma once

#include "paintengine/src/core/EngineRect.h"

namespace Qvx::PaintEngine {

// One tile of a tiled image: its index in the grid and the tile size.
struct EngineTileRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    EngineVec2i pixelOrigin() const { return { x * width, y * height }; }

    // The part of an image rectangle inside this tile, in the tile's own coordinates.
    EngineRect localClip(const EngineRect& r) const
    {
        const EngineVec2i o = pixelOrigin();
        const EngineRect local = translate(r, { -o.x, -o.y });
        return local.intersected(EngineRect::make(0, 0, width, height));
    }
    // A tile-local rectangle in image coordinates; an empty one is returned unchanged.
    EngineRect toGlobal(const EngineRect& r) const { return translateIfNonEmpty(r, pixelOrigin()); }
};

} // namespace Qvx::PaintEngine
