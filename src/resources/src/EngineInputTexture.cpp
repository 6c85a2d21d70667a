/*
 * Translates between image surfaces and the engine's texture descriptors, in both directions.
 * Going to the engine, rows are packed when their pitch differs from the compact one, and a table
 * supplies the format code and channel order. Coming back, the code is decoded into a surface
 * format, and pixels in an unusual channel order are rewritten into a new buffer. Either way the
 * result keeps a surface and a descriptor that must describe the same pixels, so replacing the
 * surface means updating the buffer pointer too.
 */
#include "resources/src/EngineInputTexture.h"

#include <cstring>

namespace Qvx {
namespace {

// An order holds two bits per output channel, lowest bits first, naming the source channel. 228 is
// binary 11 10 01 00, so channels 0, 1, 2, 3 stay in place; 198 is 11 00 01 10, which exchanges
// channels 0 and 2.
constexpr uint8_t kIdentityOrder = 228;
constexpr uint8_t kSwappedOrder = 198;

struct EngineFormat
{
    Image::PixelFormat surface;
    uint8_t code;
    uint8_t order;
};

// RGBA8 and BGRA8 share code 0, so only the channel order tells them apart. A format without a row
// here leaves the descriptor as it was constructed.
constexpr EngineFormat kEngineFormats[] = {
    { Image::LUM8, 12, 0 },
    { Image::RGBA8, 0, kIdentityOrder },
    { Image::BGRA8, 0, kSwappedOrder },
    { Image::LUM16, 28, 0 },
    { Image::RGBA16, 16, kIdentityOrder },
    { Image::LUM32F, 76, 0 },
    { Image::RGBA32F, 64, kIdentityOrder },
};

} // namespace

std::unique_ptr<EngineInputTexture> EngineInputTexture::fromImage(
    const void* pixels, const Image::SurfaceDescriptor& descriptor)
{
    std::unique_ptr<EngineInputTexture> texture(new EngineInputTexture());
    texture->surface_ = Image::Surface::wrap(const_cast<void*>(pixels), descriptor);
    const int64_t compactRow = Image::rowPitch(descriptor.width, descriptor.format);
    // The engine descriptor filled in below is given no pitch, so rows with another pitch are
    // copied one by one into a compact surface.
    if (pixels && descriptor.pitch != compactRow) {
        Image::SurfaceDescriptor compact = descriptor;
        compact.pitch = compactRow;
        Image::Surface copy = Image::Surface::allocate(compact, 64);
        if (copy.hasData()) {
            const Image::Surface& source = texture->surface_;
            for (int32_t y = 0; y < descriptor.height; ++y)
                std::memcpy(copy.row(y), source.row(y), std::size_t(compactRow));
            texture->surface_ = std::move(copy);
        }
    }
    for (const EngineFormat& format : kEngineFormats) {
        if (format.surface != descriptor.format)
            continue;
        EngineTextureDescriptor& out = texture->descriptor_;
        // Read after the possible repacking, so that it points at the surface the texture finally
        // keeps.
        out.buffer = texture->surface_.data();
        // Sizes are narrowed to 16 bits, so width and height must not exceed 65535.
        out.width = uint16_t(texture->surface_.width());
        out.height = uint16_t(texture->surface_.height());
        out.pixelFormat = format.code;
        out.channelsOrder = format.order;
        out.mipmapCount = 1;
        break;
    }
    return texture;
}

Image::SurfaceDescriptor surfaceDescriptorOf(const EngineTextureDescriptor& texture)
{
    Image::PixelFormat format = Image::RGBA32F;
    // The mask keeps bits 4, 8, 16 and 64 and ignores the others. Code 13 therefore decodes like
    // 12, as LUM8. The four values not listed, 64, 68, 80 and 84, fall to the default and keep
    // RGBA32F.
    switch (texture.pixelFormat & 92) {
    case 0:
    case 4:
        // Any order other than the swapped one is reported as RGBA8, because fromEngineTexture
        // rewrites such pixels into identity order.
        format = texture.channelsOrder == kSwappedOrder ? Image::BGRA8 : Image::RGBA8;
        break;
    case 12:
        format = Image::LUM8;
        break;
    case 16:
    case 20:
        format = Image::RGBA16;
        break;
    case 28:
        format = Image::LUM16;
        break;
    case 76:
    case 92:
        format = Image::LUM32F;
        break;
    case 8:
    case 24:
    case 72:
    case 88:
        format = Image::UNKNOWN;
        break;
    default:
        break;
    }
    Image::SurfaceDescriptor descriptor;
    descriptor.width = texture.width;
    descriptor.height = texture.height;
    descriptor.format = format;
    descriptor.pitch = format == Image::UNKNOWN ? 0 : Image::rowPitch(texture.width, format);
    descriptor.colorSpace = Image::Linear;
    return descriptor;
}

std::unique_ptr<EngineInputTexture> EngineInputTexture::fromEngineTexture(const EngineTextureDescriptor& texture)
{
    std::unique_ptr<EngineInputTexture> result(new EngineInputTexture());
    result->descriptor_ = texture;
    const Image::SurfaceDescriptor descriptor = surfaceDescriptorOf(texture);
    const uint8_t order = texture.channelsOrder;
    const int bytesPerPixel = descriptor.format == Image::UNKNOWN ? 0 : Image::bytesPerPixel(descriptor.format);
    // Reordering moves whole channels, so only pixels of four channels are reordered; a channel order on
    // anything else (a luminance texture carries 0) leaves the pixels as they are.
    const bool reorder = (texture.pixelFormat & 3) == 0 && order != kIdentityOrder && order != kSwappedOrder
        && Image::channelCount(descriptor.format) == 4 && texture.buffer;
    if (!reorder) {
        // No pixels are copied on this path: the descriptor still holds the caller's buffer
        // pointer, so that memory has to outlive its use through the result.
        result->surface_ = Image::Surface::wrap(texture.buffer, descriptor);
        return result;
    }
    Image::Surface copy = Image::Surface::allocate(descriptor, 64);
    if (!copy.hasData())
        return result;
    const std::size_t channelBytes = std::size_t(bytesPerPixel / 4);
    const auto* source = static_cast<const uint8_t*>(texture.buffer);
    uint8_t* target = copy.data();
    // Source and copy are walked as one unbroken run of pixels, which relies on rows without
    // padding.
    const std::size_t pixels = std::size_t(texture.width) * std::size_t(texture.height);
    for (std::size_t p = 0; p < pixels; ++p) {
        const uint8_t* from = source + p * 4 * channelBytes;
        uint8_t* to = target + p * 4 * channelBytes;
        // With order 57, binary 00 11 10 01, the outputs take source channels 1, 2, 3 and 0, so a
        // pixel 10, 20, 30, 40 becomes 20, 30, 40, 10.
        for (int i = 0; i < 4; ++i)
            std::memcpy(to + std::size_t(i) * channelBytes, from + std::size_t((order >> (2 * i)) & 3) * channelBytes,
                channelBytes);
    }
    result->surface_ = std::move(copy);
    // The descriptor must follow the new pixels: keeping the old order would make a reader
    // rearrange them a second time.
    result->descriptor_.buffer = result->surface_.data();
    result->descriptor_.channelsOrder = kIdentityOrder;
    return result;
}

} // namespace Qvx
