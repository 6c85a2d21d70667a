/*
 * Keeps an image as one zero-filled block of bytes and converts single pixels between the stored
 * format and four floats. The layout table gives the channel count and bytes per channel of a type
 * name, and these two numbers drive the buffer size, the addresses and the choice of conversion.
 * The canvas serves as its own only tile, so tile and canvas share one reference count.
 */
#include "Canvas.h"

#include <algorithm>
#include <cstring>

namespace ptsdk::core {

namespace {

struct Layout
{
    const char* name;
    Uint32 channels;
    Uint32 bytes;
};

// Floats are stored as floats, "Sint32" as unsigned 32 bits, the rest as unsigned 8 or 16 bits.
constexpr Layout layouts[] = { { "Sint8", 1, 1 }, { "Rgb", 3, 1 }, { "Rgba", 4, 1 }, { "Rgbe", 4, 1 },
    { "Rgbea", 5, 1 }, { "Rgb_16", 3, 2 }, { "Rgba_16", 4, 2 }, { "Sint32", 1, 4 }, { "Float32", 1, 4 },
    { "Float32<2>", 2, 4 }, { "Rgb_fp", 3, 4 }, { "Float32<3>", 3, 4 }, { "Color", 4, 4 }, { "Float32<4>", 4, 4 } };

} // namespace

bool Canvas::layout(const char* type_name, Uint32& channels, Uint32& bytes)
{
    if (type_name == nullptr)
        return false;
    for (const Layout& entry : layouts)
        if (std::strcmp(entry.name, type_name) == 0) {
            channels = entry.channels;
            bytes = entry.bytes;
            return true;
        }
    return false;
}

Canvas* Canvas::create(const char* type_name, Uint32 width, Uint32 height, Float32 gamma)
{
    Uint32 channels = 0;
    Uint32 bytes = 0;
    if (!layout(type_name, channels, bytes))
        return nullptr;
    auto* canvas = new Canvas();
    canvas->type_ = type_name;
    canvas->width_ = width;
    canvas->height_ = height;
    canvas->channels_ = channels;
    canvas->bytes_ = bytes;
    canvas->gamma_ = gamma;
    canvas->integer_ = std::strcmp(type_name, "Sint32") == 0;
    // Widening the first factor makes the product run in size_t: 65536 by 65536 pixels would wrap
    // to 0 in 32 bits.
    canvas->pixels_.assign(std::size_t(width) * height * channels * bytes, 0);
    return canvas;
}

ITile* Canvas::get_tile(Uint32 x, Uint32 y, Uint32 layer)
{
    if (x >= width_ || y >= height_ || layer != 0)
        return nullptr;
    // The tile is this very object, so the caller's reference is counted on the canvas and has to
    // be released like one.
    retain();
    return this;
}

const ITile* Canvas::get_tile(Uint32 x, Uint32 y, Uint32 layer) const
{
    return const_cast<Canvas*>(this)->get_tile(x, y, layer);
}

// Writes four floats whatever the type: channels that are not stored read as 0, a missing fourth
// as 1, and a single channel is spread to the first three. Of the five "Rgbea" channels the first
// four are read.
void Canvas::get_pixel(Uint32 x, Uint32 y, Float32* floats) const
{
    const std::size_t first = (std::size_t(y) * width_ + x) * channels_;
    float values[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    for (Uint32 c = 0; c < std::min<Uint32>(channels_, 4); ++c) {
        const unsigned char* at = pixels_.data() + (first + c) * bytes_;
        if (integer_) {
            std::uint32_t v;
            std::memcpy(&v, at, 4);
            values[c] = float(v) * 2.3283064e-10f;
        } else if (bytes_ == 4) {
            std::memcpy(&values[c], at, 4);
        } else if (bytes_ == 2) {
            std::uint16_t v;
            std::memcpy(&v, at, 2);
            values[c] = float(v) / 65535.0f;
        } else {
            values[c] = float(*at) / 255.0f;
        }
    }
    if (channels_ == 1)
        values[1] = values[2] = values[0];
    std::copy(values, values + 4, floats);
}

void Canvas::set_pixel(Uint32 x, Uint32 y, const Float32* floats)
{
    const std::size_t first = (std::size_t(y) * width_ + x) * channels_;
    for (Uint32 c = 0; c < std::min<Uint32>(channels_, 4); ++c) {
        unsigned char* at = pixels_.data() + (first + c) * bytes_;
        const float v = floats[c];
        if (integer_) {
            // The product is formed in double because a float cannot hold 4294967295 exactly. 0.5
            // becomes 2147483648, and 1.0 is held at 4294967295, the largest value the cast can
            // take.
            const double scaled = std::min(std::max(0.0, double(v) * 4294967296.0), 4294967295.0);
            const std::uint32_t stored = std::uint32_t(scaled);
            std::memcpy(at, &stored, 4);
        } else if (bytes_ == 4) {
            std::memcpy(at, &v, 4);
        } else {
            const float max = bytes_ == 2 ? 65535.0f : 255.0f;
            // With 0.0f as its first argument std::max turns NaN into 0, so the casts below stay
            // in range. They drop the fraction: 0.5 in 8 bits is 127.5 and is stored as 127.
            const float clamped = std::min(std::max(0.0f, v * max), max);
            if (bytes_ == 2) {
                const std::uint16_t stored = std::uint16_t(clamped);
                std::memcpy(at, &stored, 2);
            } else {
                *at = static_cast<unsigned char>(clamped);
            }
        }
    }
}

} // namespace ptsdk::core

namespace ptsdk::core {

ICanvas* ImageApi::create_canvas(const char* pixel_type, Uint32 width, Uint32 height, Uint32 tile_width,
    Uint32 tile_height, Uint32 layers, bool is_cubemap, Float32 gamma) const
{
    const bool oneTile = (tile_width == 0 || tile_width == width) && (tile_height == 0 || tile_height == height);
    if (!oneTile || layers != 1 || is_cubemap || width == 0 || height == 0)
        return nullptr;
    Uint32 channels = 0;
    Uint32 bytes = 0;
    if (!Canvas::layout(pixel_type, channels, bytes))
        return nullptr;
    const bool eightBit = bytes == 1;
    // A gamma of 0 asks for the default of the type: "Rgba" gets 2.2, "Float32<3>" gets 1.0.
    return Canvas::create(pixel_type, width, height, gamma != 0.0f ? gamma : (eightBit ? 2.2f : 1.0f));
}

} // namespace ptsdk::core
