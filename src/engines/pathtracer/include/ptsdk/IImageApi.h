#pragma once

#include "ptsdk/ICanvas.h"

namespace ptsdk {

// Canvases of the library's own memory.
class IImage_api : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x85, 0x43414e00u); }

    // A cleared canvas of one tile and one layer: tile sizes 0 (or the canvas size), one layer, no cube map.
    // Gamma 0 takes the type's own (2.2 for 8-bit types, else 1.0). Null for anything else or an unknown
    // pixel type.
    virtual ICanvas* create_canvas(const char* pixel_type, Uint32 width, Uint32 height, Uint32 tile_width = 0,
                                   Uint32 tile_height = 0, Uint32 layers = 1, bool is_cubemap = false,
                                   Float32 gamma = 0.0f) const = 0;
};

} // namespace ptsdk
