/*
 * Manages the lifetime and addressing of CPU images as a row 0 pointer, a descriptor and an
 * optional deleter. Storage comes from allocate, wrap or adopt, and whether a deleter is set
 * decides if release frees anything. Pixels are reached through data plus y times pitch, so a
 * negative pitch gives bottom-up rows without special cases. The crop and paste methods build
 * non-owning views first and then let copyTo move the bytes row by row.
 */
#include "image/src/Surface.h"

#include "utils/src/AlignedBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Qvx::Image {

SurfaceDescriptor::SurfaceDescriptor(std::int32_t w, std::int32_t h, PixelFormat f)
    : width(w)
    , height(h)
    , pitch(rowPitch(w, f, true))
    , format(f)
{
}

SurfaceDescriptor::SurfaceDescriptor(const QSize& size, PixelFormat f)
    : SurfaceDescriptor(size.width(), size.height(), f)
{
}

// Compares layout and interpretation, including pitch, so two images of equal size and format
// differ when one has padded or bottom-up rows.
bool SurfaceDescriptor::operator==(const SurfaceDescriptor& other) const
{
    return width == other.width && height == other.height && pitch == other.pitch && format == other.format
        && alphaFormat == other.alphaFormat && colorSpace == other.colorSpace && flags == other.flags;
}

// The deleter is exchanged for an empty one because a moved-from std::function has an unspecified
// state, and the source must not free the block too.
Surface::Surface(Surface&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , descriptor_(other.descriptor_)
    , deleter_(std::exchange(other.deleter_, Deleter()))
{
}

Surface& Surface::operator=(Surface&& other) noexcept
{
    // Without this test a self-move would free the storage that the surface goes on to use.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        descriptor_ = other.descriptor_;
        deleter_ = std::exchange(other.deleter_, Deleter());
    }
    return *this;
}

Surface::~Surface()
{
    release();
}

// Leaves data_ and the descriptor as they are, so a caller that keeps the object alive must
// overwrite or clear data_ afterwards.
void Surface::release()
{
    if (deleter_) {
        // Clear first so a deleter that throws or re-enters cannot run twice.
        Deleter deleter = std::exchange(deleter_, Deleter());
        deleter();
    }
}

Surface Surface::allocate(const SurfaceDescriptor& descriptor, std::size_t alignment)
{
    Surface surface;
    surface.descriptor_ = descriptor;
    std::int64_t rowBytes = std::abs(descriptor.pitch);
    if (rowBytes == 0)
        rowBytes = rowPitch(descriptor.width, descriptor.format, true);
    // A negative height counts as no rows, which keeps the byte count from going negative.
    const std::int64_t rows = std::max<std::int32_t>(descriptor.height, 0);
    void* block = rowBytes > 0 ? alignedAlloc(static_cast<std::size_t>(rowBytes * rows), alignment) : nullptr;
    surface.descriptor_.pitch = rowBytes;
    if (!block)
        return surface;
    // Captures the block itself, not data_, because data_ may point at the last row or be moved by
    // flipVertically.
    surface.deleter_ = [block] { alignedFree(block); };
    surface.data_ = static_cast<std::uint8_t*>(block);
    // Row 0 of a bottom-up surface is the last one in memory. With pitch -16 and height 4, data_
    // becomes block + 48 and row(3) lands on block.
    if (descriptor.pitch < 0) {
        surface.data_ += rowBytes * (rows - 1);
        surface.descriptor_.pitch = -rowBytes;
    }
    return surface;
}

Surface Surface::wrap(void* data, const SurfaceDescriptor& descriptor)
{
    Surface surface;
    surface.data_ = static_cast<std::uint8_t*>(data);
    surface.descriptor_ = descriptor;
    return surface;
}

// The surface becomes owning only if the deleter is non-empty; an empty one makes this equivalent
// to wrap.
Surface Surface::adopt(void* data, const SurfaceDescriptor& descriptor, Deleter deleter)
{
    Surface surface;
    surface.data_ = static_cast<std::uint8_t*>(data);
    surface.descriptor_ = descriptor;
    surface.deleter_ = std::move(deleter);
    return surface;
}

void Surface::swap(Surface& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(descriptor_, other.descriptor_);
    std::swap(deleter_, other.deleter_);
}

void Surface::reset()
{
    release();
    data_ = nullptr;
    descriptor_ = SurfaceDescriptor();
}

std::int64_t Surface::rowSize() const
{
    return rowPitch(descriptor_.width, descriptor_.format, true);
}

// With height 4 and pitch 16, data_ moves 48 bytes on and the pitch becomes -16, so row(0) is the
// former row(3). A second call adds -48 and restores the start.
void Surface::flipVertically()
{
    if (descriptor_.height > 0)
        data_ += descriptor_.pitch * (descriptor_.height - 1);
    descriptor_.pitch = -descriptor_.pitch;
}

Surface Surface::view() const
{
    return view(0, 0, descriptor_.width, descriptor_.height);
}

Surface Surface::view(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const
{
    Surface part;
    if (!data_)
        return part;
    part.descriptor_ = descriptor_;
    part.descriptor_.width = w;
    part.descriptor_.height = h;
    // The signed pitch makes y count from the top row in either orientation. No deleter is set, so
    // the view never frees the memory.
    part.data_ = data_ + static_cast<std::int64_t>(x) * bytesPerPixel(format()) + y * descriptor_.pitch;
    return part;
}

Surface Surface::view(const SurfaceRect& rect) const
{
    return view(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
}

void Surface::copyTo(Surface& destination) const
{
    if (!data_ || !destination.data_)
        return;
    const std::int64_t bytes = rowSize();
    if (bytes <= 0)
        return;
    // Goes row by row since the two pitches may differ in size or sign; padding in the destination
    // stays untouched. The rows must not overlap, as memcpy requires.
    for (std::int32_t y = 0; y < height(); ++y)
        std::memcpy(destination.row(y), row(y), static_cast<std::size_t>(bytes));
}

Surface Surface::cropCopy(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const
{
    Surface part = view(x, y, w, h);
    if (!part.data_)
        return Surface();
    SurfaceDescriptor descriptor = part.descriptor_;
    // Replaces the parent's pitch, which spans whole parent rows, with a tight one for w pixels;
    // the last argument carries the row direction over.
    descriptor.pitch = rowPitch(w, format(), part.pitch() > 0);
    Surface copy = allocate(descriptor, 64);
    part.copyTo(copy);
    return copy;
}

void Surface::paste(Surface& destination, std::uint32_t x, std::uint32_t y) const
{
    if (!data_ || !destination.data_)
        return;
    const auto w = static_cast<std::uint32_t>(width());
    const auto h = static_cast<std::uint32_t>(height());
    const auto dw = static_cast<std::uint32_t>(destination.width());
    const auto dh = static_cast<std::uint32_t>(destination.height());
    if (w == 0 || h == 0 || x >= dw || y >= dh || x + w > dw || y + h > dh)
        return;
    Surface target = destination.view(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), width(), height());
    copyTo(target);
}

void Surface::pasteClipped(Surface& destination, std::int32_t x, std::int32_t y) const
{
    if (!data_ || !destination.data_)
        return;
    // The edges are computed in 64 bits so that x plus width cannot overflow. A source 10 wide at
    // x = -3 on a destination 8 wide gives left 0 and right 7, hence 7 columns read from source
    // column 3.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t right = std::min<std::int64_t>(destination.width(), std::int64_t(x) + width());
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t bottom = std::min<std::int64_t>(destination.height(), std::int64_t(y) + height());
    if (right <= left || bottom <= top)
        return;
    const auto w = static_cast<std::int32_t>(right - left);
    const auto h = static_cast<std::int32_t>(bottom - top);
    const Surface part = view(static_cast<std::int32_t>(left - x), static_cast<std::int32_t>(top - y), w, h);
    Surface target = destination.view(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), w, h);
    part.copyTo(target);
}

bool Surface::resize(Surface& destination, const QSize& size, ResizeFilter filter) const
{
    return resize(destination, size.width(), size.height(), filter);
}

bool Surface::resize(Surface& destination, ResizeFilter filter) const
{
    return resize(destination, destination.width(), destination.height(), filter);
}

bool Surface::resizeToFit(Surface& destination, const QSize& maxSize, ResizeFilter filter) const
{
    // Negative sizes become 0 before the cast, since -1 would otherwise turn into 4294967295 and
    // act as no limit.
    return resizeToFit(destination, static_cast<std::uint32_t>(std::max(maxSize.width(), 0)),
        static_cast<std::uint32_t>(std::max(maxSize.height(), 0)), filter);
}

} // namespace Qvx::Image
