/*
 * Presents a Canvas to the renderer as a single tile in a single layer. The constructor picks a
 * tile class from the pixel type and copies the name, type name and gamma. Sizes are not copied
 * but read from the tile on each call, so they follow what it reports after a divisor is set. When
 * no tile exists, sizes and tile counts are 0 and no tile is handed out.
 */
#include "iray/src/IRayCanvas.h"

namespace Qvx {
namespace IRay {

ptsdk::Handle<IRayTileBase> createTile(const std::shared_ptr<Canvas>& canvas)
{
    if (!canvas)
        return {};
    // The argument is a null pointer that only carries the tile type into the lambda and is never
    // dereferenced. The handle takes over the new tile's first reference.
    const auto make = [&](auto* tag) {
        using Tile = std::remove_pointer_t<decltype(tag)>;
        return ptsdk::Handle<IRayTileBase>(new Tile(canvas));
    };
    switch (canvas->pixelType()) {
    case PixelTypes::Sint8:
        return make(static_cast<IRayTile<std::uint8_t, 1>*>(nullptr));
    case PixelTypes::Sint32:
        return make(static_cast<IRayTile<std::uint32_t, 1>*>(nullptr));
    case PixelTypes::Rgb:
        return make(static_cast<IRayTile<std::uint8_t, 3>*>(nullptr));
    // Tiles are chosen by component type and count alone, so pixel types with the same layout
    // share a class: both of these use four bytes per pixel.
    case PixelTypes::Rgba:
    case PixelTypes::Rgbe:
        return make(static_cast<IRayTile<std::uint8_t, 4>*>(nullptr));
    case PixelTypes::Rgbea:
        return make(static_cast<IRayTile<std::uint8_t, 5>*>(nullptr));
    case PixelTypes::Rgb_16:
        return make(static_cast<IRayTile<std::uint16_t, 3>*>(nullptr));
    case PixelTypes::Rgba_16:
        return make(static_cast<IRayTile<std::uint16_t, 4>*>(nullptr));
    case PixelTypes::Float32:
        return make(static_cast<IRayTile<float, 1>*>(nullptr));
    case PixelTypes::Float32_2:
        return make(static_cast<IRayTile<float, 2>*>(nullptr));
    case PixelTypes::Rgb_fp:
    case PixelTypes::Float32_3:
        return make(static_cast<IRayTile<float, 3>*>(nullptr));
    case PixelTypes::Float32_4:
    case PixelTypes::Color:
        return make(static_cast<IRayTile<float, 4>*>(nullptr));
    default:
        return {};
    }
}

IRayCanvas::IRayCanvas(const std::shared_ptr<Canvas>& canvas)
{
    if (!canvas)
        return;
    gamma_ = canvas->gamma();
    tile_ = createTile(canvas);
    // Stays 0 by 0 for a pixel type without a tile, although the names and gamma are still taken
    // from the canvas.
    if (tile_)
        tilesX_ = tilesY_ = 1;
    canvasName_ = canvas->canvasName();
    // Constructing a std::string from a null pointer is undefined, so a missing type name becomes
    // an empty one.
    typeName_ = canvas->pixelTypeName() != nullptr ? canvas->pixelTypeName() : "";
}

bool IRayCanvas::setResolutionDivisor(std::uint32_t divisor)
{
    return tile_ && tile_->setResolutionDivisor(divisor);
}

IRayTileBase* IRayCanvas::tile() const
{
    return tile_.get();
}

ptsdk::Uint32 IRayCanvas::get_resolution_x() const
{
    return get_tile_resolution_x();
}

ptsdk::Uint32 IRayCanvas::get_resolution_y() const
{
    return get_tile_resolution_y();
}

const char* IRayCanvas::get_type() const
{
    return typeName_.c_str();
}

ptsdk::Uint32 IRayCanvas::get_layers_size() const
{
    return 1;
}

ptsdk::Float32 IRayCanvas::get_gamma() const
{
    return gamma_;
}

void IRayCanvas::set_gamma(ptsdk::Float32 gamma)
{
    // Changes this adapter's copy only; the canvas keeps its own gamma.
    gamma_ = gamma;
}

ptsdk::Uint32 IRayCanvas::get_tile_resolution_x() const
{
    return tile_ ? tile_->get_resolution_x() : 0;
}

ptsdk::Uint32 IRayCanvas::get_tile_resolution_y() const
{
    return tile_ ? tile_->get_resolution_y() : 0;
}

ptsdk::Uint32 IRayCanvas::get_tiles_size_x() const
{
    return tilesX_;
}

ptsdk::Uint32 IRayCanvas::get_tiles_size_y() const
{
    return tilesY_;
}

ptsdk::ITile* IRayCanvas::get_tile(ptsdk::Uint32 pixel_x, ptsdk::Uint32 pixel_y, ptsdk::Uint32 layer)
{
    // Coordinates are pixels, not tile indices: at a width of 1920, x = 1919 still gets the tile
    // and x = 1920 gets null.
    if (!tile_ || layer != 0 || pixel_x >= get_resolution_x() || pixel_y >= get_resolution_y())
        return nullptr;
    // The caller receives a reference of its own and must release it; without this its release
    // would take away the one tile_ holds.
    tile_->retain();
    return tile_.get();
}

const ptsdk::ITile* IRayCanvas::get_tile(ptsdk::Uint32 pixel_x, ptsdk::Uint32 pixel_y, ptsdk::Uint32 layer) const
{
    return const_cast<IRayCanvas*>(this)->get_tile(pixel_x, pixel_y, layer);
}

const std::string& IRayCanvas::canvasName() const
{
    return canvasName_;
}

} // namespace IRay
} // namespace Qvx
