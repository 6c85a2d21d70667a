#pragma once

#include "ptsdk/Handle.h"
#include "ptsdk/ICanvas.h"
#include "ptsdk/IImageApi.h"
#include "ptsdk/InterfaceImpl.h"

#include <string>
#include <vector>

namespace ptsdk::core {

// A canvas of the library's own: one tile, one layer, tight rows from the lowest address on.
class Canvas final : public InterfaceImpl<ICanvas, ITile>
{
public:
    // Channels and bytes per channel of a pixel type name; false for names this library does not store.
    static bool layout(const char* type_name, Uint32& channels, Uint32& bytes);
    // Null for an unknown type name.
    static Canvas* create(const char* type_name, Uint32 width, Uint32 height, Float32 gamma);

    // ICanvas
    Uint32 get_resolution_x() const override { return width_; }
    Uint32 get_resolution_y() const override { return height_; }
    const char* get_type() const override { return type_.c_str(); }
    Uint32 get_layers_size() const override { return 1; }
    Float32 get_gamma() const override { return gamma_; }
    void set_gamma(Float32 gamma) override { gamma_ = gamma; }
    Uint32 get_tile_resolution_x() const override { return width_; }
    Uint32 get_tile_resolution_y() const override { return height_; }
    Uint32 get_tiles_size_x() const override { return 1; }
    Uint32 get_tiles_size_y() const override { return 1; }
    ITile* get_tile(Uint32 x, Uint32 y, Uint32 layer) override;
    const ITile* get_tile(Uint32 x, Uint32 y, Uint32 layer) const override;

    // ITile
    void get_pixel(Uint32 x, Uint32 y, Float32* floats) const override;
    void set_pixel(Uint32 x, Uint32 y, const Float32* floats) override;
    void* get_data() override { return pixels_.data(); }
    const void* get_data() const override { return pixels_.data(); }

private:
    Canvas() = default;

    std::string type_;
    Uint32 width_ = 0;
    Uint32 height_ = 0;
    Uint32 channels_ = 0;
    Uint32 bytes_ = 0;
    Float32 gamma_ = 1.0f;
    bool integer_ = false;
    std::vector<unsigned char> pixels_;
};

// The canvas component.
class ImageApi final : public InterfaceImpl<IImage_api>
{
public:
    ICanvas* create_canvas(const char* pixel_type, Uint32 width, Uint32 height, Uint32 tile_width, Uint32 tile_height,
        Uint32 layers, bool is_cubemap, Float32 gamma) const override;
};

} // namespace ptsdk::core
