#pragma once

// The renderer's view of one Canvas: one tile over the whole canvas, one layer, the canvas's name and pixel
// type, and a gamma copied once when built. Owned by reference count (the builder holds the first reference);
// the renderer may call it from its own threads. The divisor is set by the program between renders.

#include "iray/src/Canvas.h"
#include "iray/src/IRayTile.h"
#include "ptsdk/Handle.h"

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class IRayCanvas final : public ptsdk::InterfaceImpl<ptsdk::ICanvas>
{
public:
    // A null canvas gives an adapter of size 0 with no tile and empty names.
    explicit IRayCanvas(const std::shared_ptr<Canvas>& canvas);

    // False, with nothing changed, for 0 or without a tile.
    bool setResolutionDivisor(std::uint32_t divisor);
    IRayTileBase* tile() const;

    ptsdk::Uint32 get_resolution_x() const override;
    ptsdk::Uint32 get_resolution_y() const override;
    const char* get_type() const override;
    ptsdk::Uint32 get_layers_size() const override;
    ptsdk::Float32 get_gamma() const override;
    void set_gamma(ptsdk::Float32 gamma) override;
    ptsdk::Uint32 get_tile_resolution_x() const override;
    ptsdk::Uint32 get_tile_resolution_y() const override;
    ptsdk::Uint32 get_tiles_size_x() const override;
    ptsdk::Uint32 get_tiles_size_y() const override;
    ptsdk::ITile* get_tile(ptsdk::Uint32 pixel_x, ptsdk::Uint32 pixel_y, ptsdk::Uint32 layer = 0) override;
    const ptsdk::ITile* get_tile(ptsdk::Uint32 pixel_x, ptsdk::Uint32 pixel_y, ptsdk::Uint32 layer = 0) const override;

    // The canvas name the adapter was built with.
    const std::string& canvasName() const;

private:
    ptsdk::Handle<IRayTileBase> tile_;
    ptsdk::Uint32 tilesX_ = 0;
    ptsdk::Uint32 tilesY_ = 0;
    std::string canvasName_;
    std::string typeName_;
    float gamma_ = 1.0f;
};

// The tile that stores the canvas's pixel type, or null for a type without one.
ptsdk::Handle<IRayTileBase> createTile(const std::shared_ptr<Canvas>& canvas);

} // namespace IRay
} // namespace Qvx
