#pragma once

// The program's pixel buffer for the renderer: a canvas kind, a pixel type, a size, a gamma and pixel memory
// that the renderer reads and writes in place through IRayCanvas. Rows are tight (width x bytes per pixel) and
// row 0 is the row at the lowest address, the renderer's bottom-up order. The memory is the canvas's own or
// an image surface's, which the canvas keeps alive. Always held by shared pointer; the fields do not change
// after creation except the gamma. The renderer writes pixels from its own threads without a lock: whoever
// reads them decides when.

#include "iray/src/PixelTypes.h"

#include <cstdint>
#include <memory>

namespace Qvx {
namespace Image {
class Surface;
}

namespace IRay {

class BaseCanvas;
class Context;

class Canvas
{
public:
    // A buffer of its own (not cleared) of `canvasPixelType(kind)`; null when it cannot be allocated.
    static std::shared_ptr<Canvas> create(CanvasKind kind, std::uint64_t width, std::uint64_t height);
    // A surface canvas over the surface's memory, or over a converted copy for formats the renderer does not
    // read; null for a null or empty surface and for formats with no pixel type (the two-channel ones). The
    // memory is shared when the rows are tight (top-down or bottom-up); padded rows are repacked tightly in
    // memory order.
    static std::shared_ptr<Canvas> fromSurface(const std::shared_ptr<Qvx::Image::Surface>& surface);
    // `fromSurface` of an upside-down, tight copy of the surface; null when no copy could be made.
    static std::shared_ptr<Canvas> fromSurfaceCopy(const std::shared_ptr<Qvx::Image::Surface>& surface);
    // A canvas whose memory the path tracer allocates (cleared); null when the context has no path tracer or it
    // refuses.
    static std::shared_ptr<Canvas> createInRenderer(
        Context* context, CanvasKind kind, std::uint64_t width, std::uint64_t height);
    // A surface canvas of `type` over the surface's memory from its lowest-addressed row, unchecked.
    static std::shared_ptr<Canvas> wrapSurface(PixelType type, const std::shared_ptr<Qvx::Image::Surface>& surface);

    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CanvasKind kind() const;
    PixelType pixelType() const;
    std::uint64_t width() const;
    std::uint64_t height() const;
    std::uint8_t* data() const;
    bool ownsData() const;
    float gamma() const;
    // Seen by adapters built afterwards only.
    void setGamma(float gamma);
    // The surface whose memory `data` points into, or null.
    const std::shared_ptr<Qvx::Image::Surface>& surface() const;
    // The path tracer's canvas behind `data`, or null.
    BaseCanvas* sdkCanvas() const;

    const char* canvasName() const;
    const char* pixelTypeName() const;
    std::uint32_t bytesPerPixel() const;

private:
    Canvas();
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
