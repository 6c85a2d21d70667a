#pragma once

#include "engines/materialengine/src/TavrelEngine.h"
#include "image/src/Surface.h"

#include <memory>

namespace Qvx {

// The engine's texture record (pixels, 16-bit width and height, engine pixel format, channel order, mipmap
// count; the rest zero). Channel order: destination channel i takes source channel (order >> 2i) & 3, so
// 228 is the identity and 198 swaps the first and third channels.
using EngineTextureDescriptor = TavrelTexture;

// An image as the engine takes it, or an engine texture as the application's surface: the surface holding
// or wrapping the pixels, and the descriptor pointing at them. Owned by its creator; the wrapped pixels must
// outlive it. One thread at a time.
class EngineInputTexture
{
public:
    // The pixels as one engine input. Rows with padding are first copied to a compact surface. LUM8, RGBA8,
    // BGRA8, LUM16, RGBA16, LUM32F and RGBA32F have an engine format; any other gives an all-zero descriptor.
    static std::unique_ptr<EngineInputTexture> fromImage(
        const void* pixels, const Image::SurfaceDescriptor& descriptor);
    // A surface over the engine's pixels: wrapped, or copied into channel order when the engine stored its
    // four channels in another order.
    static std::unique_ptr<EngineInputTexture> fromEngineTexture(const EngineTextureDescriptor& texture);

    const EngineTextureDescriptor& descriptor() const { return descriptor_; }
    const Image::Surface& surface() const { return surface_; }

private:
    EngineInputTexture() = default;

    Image::Surface surface_;
    EngineTextureDescriptor descriptor_ {};
};

// The surface descriptor of an engine texture's pixels (compact rows, linear colour space); pixel format
// UNKNOWN for the engine's three-channel formats.
Image::SurfaceDescriptor surfaceDescriptorOf(const EngineTextureDescriptor& texture);

} // namespace Qvx
