#pragma once

#include <QSize>

namespace Qvx::Image {
class Surface;
}

namespace Qvx::PaintEngine {

// What a texture set asks of the mirror of its normal-map bitmap: the bitmap's image, read through its image
// resource at a given size. The bitmap mirror implements it.
class EngineBitmapImageSource
{
public:
    virtual ~EngineBitmapImageSource() = default;
    // Whether the bitmap's resource is loaded and can be read.
    virtual bool hasLoadedBitmap() const = 0;
    // Writes the image at `size` (resampled when the resource holds another size) into `out`, in any pixel
    // format; false, with `out` untouched, when it cannot be read.
    virtual bool readImage(const QSize& size, Image::Surface& out) const = 0;
};

} // namespace Qvx::PaintEngine
