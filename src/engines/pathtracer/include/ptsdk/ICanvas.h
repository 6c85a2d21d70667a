#pragma once

#include "ptsdk/IInterface.h"

namespace ptsdk {

// A block of pixels the renderer reads or writes. Pixels are reached through four floats (red, green, blue,
// alpha); the tile decides how they are stored. Coordinates are not checked: callers stay below the reported
// resolution. Row 0 is the row at the lowest address.
class ITile : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x80, 0x43414e00u); }

    virtual void get_pixel(Uint32 x_offset, Uint32 y_offset, Float32* floats) const = 0;
    virtual void set_pixel(Uint32 x_offset, Uint32 y_offset, const Float32* floats) = 0;
    // The pixel type name ("Rgba", "Color", "Float32<3>", ...).
    virtual const char* get_type() const = 0;
    virtual Uint32 get_resolution_x() const = 0;
    virtual Uint32 get_resolution_y() const = 0;
    // The first pixel.
    virtual void* get_data() = 0;
    virtual const void* get_data() const = 0;
};

// Pixels in tiles and layers; a tile is answered with a new reference, null outside the canvas.
class ICanvas_base : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x81, 0x43414e00u); }

    virtual Uint32 get_resolution_x() const = 0;
    virtual Uint32 get_resolution_y() const = 0;
    virtual const char* get_type() const = 0;
    virtual Uint32 get_layers_size() const = 0;
    virtual Float32 get_gamma() const = 0;
    virtual void set_gamma(Float32 gamma) = 0;
};

class ICanvas : public ICanvas_base
{
public:
    using Base = ICanvas_base;
    static constexpr Uuid IID() { return makeIid(0x82, 0x43414e00u); }

    virtual Uint32 get_tile_resolution_x() const = 0;
    virtual Uint32 get_tile_resolution_y() const = 0;
    virtual Uint32 get_tiles_size_x() const = 0;
    virtual Uint32 get_tiles_size_y() const = 0;
    virtual ITile* get_tile(Uint32 pixel_x, Uint32 pixel_y, Uint32 layer = 0) = 0;
    virtual const ITile* get_tile(Uint32 pixel_x, Uint32 pixel_y, Uint32 layer = 0) const = 0;
};

} // namespace ptsdk
