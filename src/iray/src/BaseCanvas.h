#pragma once

// A canvas the path tracer allocated, shown as one object that is both the canvas and its one tile: canvas
// queries go to the library's canvas, pixel access to its tile at (0, 0), layer 0. Owned by reference count;
// callable from any thread the library's canvas allows.

#include "ptsdk/Handle.h"
#include "ptsdk/ICanvas.h"
#include "ptsdk/InterfaceImpl.h"

namespace Qvx {
namespace IRay {

class BaseCanvas final : public ptsdk::InterfaceImpl<ptsdk::ICanvas, ptsdk::ITile>
{
public:
    // Takes over the reference to `canvas`; `isValid` is false when it has no tile.
    explicit BaseCanvas(ptsdk::ICanvas* canvas);
    bool isValid() const { return tile_.is_valid_interface(); }

    ptsdk::Uint32 get_resolution_x() const override { return canvas_->get_resolution_x(); }
    ptsdk::Uint32 get_resolution_y() const override { return canvas_->get_resolution_y(); }
    const char* get_type() const override { return canvas_->get_type(); }
    ptsdk::Uint32 get_layers_size() const override { return canvas_->get_layers_size(); }
    ptsdk::Float32 get_gamma() const override { return canvas_->get_gamma(); }
    void set_gamma(ptsdk::Float32 gamma) override { canvas_->set_gamma(gamma); }
    ptsdk::Uint32 get_tile_resolution_x() const override { return canvas_->get_tile_resolution_x(); }
    ptsdk::Uint32 get_tile_resolution_y() const override { return canvas_->get_tile_resolution_y(); }
    ptsdk::Uint32 get_tiles_size_x() const override { return canvas_->get_tiles_size_x(); }
    ptsdk::Uint32 get_tiles_size_y() const override { return canvas_->get_tiles_size_y(); }
    // Itself, whatever the arguments.
    ptsdk::ITile* get_tile(ptsdk::Uint32, ptsdk::Uint32, ptsdk::Uint32) override
    {
        retain();
        return this;
    }
    const ptsdk::ITile* get_tile(ptsdk::Uint32, ptsdk::Uint32, ptsdk::Uint32) const override
    {
        retain();
        return this;
    }

    void get_pixel(ptsdk::Uint32 x, ptsdk::Uint32 y, ptsdk::Float32* floats) const override
    {
        tile_->get_pixel(x, y, floats);
    }
    void set_pixel(ptsdk::Uint32 x, ptsdk::Uint32 y, const ptsdk::Float32* floats) override
    {
        tile_->set_pixel(x, y, floats);
    }
    void* get_data() override { return tile_->get_data(); }
    const void* get_data() const override { return tile_->get_data(); }

private:
    ~BaseCanvas() override;

    ptsdk::Handle<ptsdk::ICanvas> canvas_;
    ptsdk::Handle<ptsdk::ITile> tile_;
};

} // namespace IRay
} // namespace Qvx
