#pragma once

#include "image/src/DitherChannels.h"
#include "image/src/PixelFormat.h"
#include "utils/src/Half.h"

#include <QSize>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Qvx::Image {

// X11's headers define None as a macro; keep the enumerator usable after them.
#pragma push_macro("None")
#undef None
enum AlphaFormat : std::int32_t
{
    Premultiplied = 0, // colour channels are multiplied by alpha
    Straight = 1, // alpha is separate
    None = 2, // no meaningful alpha
};
#pragma pop_macro("None")

// Names used by the layered-file writer and the bakers.
constexpr AlphaFormat AF_PREMULT = Premultiplied;
constexpr AlphaFormat AF_STRAIGHT = Straight;
constexpr AlphaFormat AF_OPAQUE = static_cast<AlphaFormat>(2);

enum ColorSpace : std::int32_t
{
    Srgb = 0,
    Linear = 1,
};

constexpr ColorSpace CS_SRGB = Srgb;
constexpr ColorSpace CS_LINEAR = Linear;

enum ResizeFilter : std::int32_t
{
    Box = 0,
    Bilinear = 1, // any value other than 1 is a box filter
};

// How to read the rows of a surface.
struct SurfaceDescriptor
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Bytes from the start of a row to the start of the row below it; negative for bottom-up rows.
    std::int64_t pitch = 0;
    PixelFormat format = UNKNOWN;
    AlphaFormat alphaFormat = Straight;
    ColorSpace colorSpace = Srgb;
    // Owned by the producer of the image; nothing here interprets them.
    std::uint32_t flags = 0;

    SurfaceDescriptor() = default;
    // Tight, top-down rows; the other fields at their defaults.
    SurfaceDescriptor(std::int32_t w, std::int32_t h, PixelFormat f);
    SurfaceDescriptor(const QSize& size, PixelFormat f);

    bool operator==(const SurfaceDescriptor& other) const;
    bool operator!=(const SurfaceDescriptor& other) const { return !(*this == other); }
};

// Rectangle given by its corners: x0 <= x < x1, y0 <= y < y1.
struct SurfaceRect
{
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
};

// A CPU image: a pointer to row 0 (the top row), a descriptor and an optional deleter that releases the storage.
// Empty (no data), owning (a deleter) or non-owning (a wrap of foreign memory or a view, which the memory must
// outlive). Moved, never copied. Used by one thread at a time.
class Surface
{
public:
    using Deleter = std::function<void()>;

    Surface() = default;
    Surface(Surface&& other) noexcept;
    // Releases this surface's storage first, then takes the other's; the other keeps its descriptor only.
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();

    // Fresh, uninitialised storage of |pitch| x height bytes (pitch 0: tight rows); a negative pitch gives a
    // bottom-up surface. A failed allocation leaves data null with the descriptor set.
    static Surface allocate(const SurfaceDescriptor& descriptor, std::size_t alignment = 64);
    static Surface wrap(void* data, const SurfaceDescriptor& descriptor);
    static Surface adopt(void* data, const SurfaceDescriptor& descriptor, Deleter deleter);

    void swap(Surface& other) noexcept;
    // Releases the storage and returns to the empty state with the default descriptor.
    void reset();

    std::uint8_t* data() const { return data_; }
    const SurfaceDescriptor& descriptor() const { return descriptor_; }
    bool hasData() const { return data_ != nullptr; }
    bool isEmpty() const { return data_ == nullptr; }
    bool isOwning() const { return static_cast<bool>(deleter_); }

    std::int32_t width() const { return descriptor_.width; }
    std::int32_t height() const { return descriptor_.height; }
    QSize size() const { return QSize(descriptor_.width, descriptor_.height); }
    std::int64_t pitch() const { return descriptor_.pitch; }
    PixelFormat format() const { return descriptor_.format; }
    AlphaFormat alphaFormat() const { return descriptor_.alphaFormat; }
    ColorSpace colorSpace() const { return descriptor_.colorSpace; }
    std::uint32_t flags() const { return descriptor_.flags; }
    void setAlphaFormat(AlphaFormat value) { descriptor_.alphaFormat = value; }
    void setColorSpace(ColorSpace value) { descriptor_.colorSpace = value; }
    void setFlags(std::uint32_t value) { descriptor_.flags = value; }

    std::uint8_t* row(std::int64_t y) const { return data_ + y * descriptor_.pitch; }
    std::int64_t rowSize() const;

    // Turns the image upside down by moving data to the last row and negating the pitch; no byte moves.
    void flipVertically();

    // Non-owning surfaces over a part of this one; bounds are the caller's business.
    Surface view() const;
    Surface view(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const;
    Surface view(const SurfaceRect& rect) const;

    // Copies this surface's rows into the destination (same format, at least this size).
    void copyTo(Surface& destination) const;
    // An owning, tightly packed copy of a rectangle; bottom-up when this surface is.
    Surface cropCopy(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const;
    // Copies this surface into the destination at (x, y) when it fits entirely; otherwise nothing.
    void paste(Surface& destination, std::uint32_t x, std::uint32_t y) const;
    // Copies the part of this surface that falls inside the destination at (x, y), which may be negative.
    void pasteClipped(Surface& destination, std::int32_t x, std::int32_t y) const;

    // Calls f(sourcePixel, destinationPixel) for every pixel of this surface and the pixel at the same place in
    // the destination. Both pointers are typed by the component type (std::uint8_t, std::uint16_t, QVXHalf16 or
    // float), which the two surfaces share; f must accept each of them (a generic lambda does).
    template <class F> void forEachPixel(Surface& destination, F&& f) const;
    // The same for a known component type T.
    template <class T, class F> void forEachPixelAs(Surface& destination, F&& f) const;

    // Converts into a fresh surface of `format` that replaces the destination; see PixelConversion.h.
    bool convert(Surface& destination, PixelFormat format, DitherChannels dither = {}) const;

    // Resizes into the destination (fresh storage when it is empty, else its own storage, which must have the
    // target size and this surface's format). False, with nothing written, for a source without data, a target
    // below 1 x 1, a destination that does not fit, or a rescale that fails.
    bool resize(Surface& destination, std::int32_t width, std::int32_t height, ResizeFilter filter = Bilinear) const;
    bool resize(Surface& destination, const QSize& size, ResizeFilter filter = Bilinear) const;
    // To the destination's current width and height.
    bool resize(Surface& destination, ResizeFilter filter = Bilinear) const;
    // Keeps the aspect ratio within the given maximum size.
    bool resizeToFit(
        Surface& destination, std::uint32_t maxWidth, std::uint32_t maxHeight, ResizeFilter filter = Bilinear) const;
    bool resizeToFit(Surface& destination, const QSize& maxSize, ResizeFilter filter = Bilinear) const;

    // Names used by the paint engine, the viewport, the bakers and the layered-file writer.
    std::int64_t stride() const { return pitch(); }
    Surface region(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const { return view(x, y, w, h); }
    Surface copyRegion(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const
    {
        return cropCopy(x, y, w, h);
    }
    void pasteInto(Surface& destination, std::uint32_t x, std::uint32_t y) const { paste(destination, x, y); }
    bool resample(Surface& destination, std::int32_t w, std::int32_t h, ResizeFilter filter = Bilinear) const
    {
        return resize(destination, w, h, filter);
    }

private:
    void release();

    std::uint8_t* data_ = nullptr;
    SurfaceDescriptor descriptor_;
    Deleter deleter_;
};

template <class T, class F> void Surface::forEachPixelAs(Surface& destination, F&& f) const
{
    if (!data_ || !destination.data_)
        return;
    const int sourceChannels = channelCount(format());
    const int destinationChannels = channelCount(destination.format());
    for (std::int32_t y = 0; y < height(); ++y) {
        const T* s = reinterpret_cast<const T*>(row(y));
        T* d = reinterpret_cast<T*>(destination.row(y));
        for (std::int32_t x = 0; x < width(); ++x, s += sourceChannels, d += destinationChannels)
            f(s, d);
    }
}

template <class F> void Surface::forEachPixel(Surface& destination, F&& f) const
{
    switch (componentType(format())) {
    case LUM8:
        forEachPixelAs<std::uint8_t>(destination, f);
        break;
    case LUM16:
        forEachPixelAs<std::uint16_t>(destination, f);
        break;
    case LUM16F:
        forEachPixelAs<QVXHalf16>(destination, f);
        break;
    case LUM32F:
        forEachPixelAs<float>(destination, f);
        break;
    default:
        break;
    }
}

} // namespace Qvx::Image

namespace Qvx::Surfaces {
// The name of the surface in the paint engine, the viewport and the exporters.
using Surface = Qvx::Image::Surface;
} // namespace Qvx::Surfaces
