/*
 * Copies pixels between surfaces and QImages in both directions. Towards Qt, targetFor chooses the
 * image format and, where Qt's layout differs, an 8-bit format to convert to first; the pixels are
 * then copied into the image's own buffer through a wrapping surface. The other way, the image is
 * brought to a layout that a surface format can describe, wrapped, and copied into new storage.
 */
#include "image/src/QImageConversion.h"

namespace Qvx::Image {

namespace {

struct QImageTarget
{
    PixelFormat convertTo = UNKNOWN; // UNKNOWN: no conversion first
    QImage::Format format = QImage::Format_Invalid;
};

QImageTarget targetFor(const Surface& surface)
{
    // Qt's ARGB32 is a 32-bit word with alpha in the top byte, which on a little-endian machine
    // lies in memory as blue, green, red, alpha. That is why BGRA8 needs no conversion below while
    // RGBA8 does.
    const QImage::Format argb
        = surface.alphaFormat() == Premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
    switch (surface.format()) {
    case LUM8:
        return { UNKNOWN, QImage::Format_Grayscale8 };
    case LUM16:
    case LUM16F:
    case LUM32F:
        return { LUM8, QImage::Format_Grayscale8 };
    case RGB8:
        return { UNKNOWN, QImage::Format_RGB888 };
    case BGR8:
    case RGB16:
    case RGB16F:
    case RGB32F:
        return { RGB8, QImage::Format_RGB888 };
    case BGRA8:
        return { UNKNOWN, argb };
    case LUMA8:
    case RGBA8:
    case LUMA16:
    case RGBA16:
    case LUMA16F:
    case RGBA16F:
    case LUMA32F:
    case RGBA32F:
        return { BGRA8, argb };
    default:
        return {};
    }
}

} // namespace

QImage qimageFromSurface(const Surface& surface)
{
    if (!surface.hasData())
        return QImage();
    const QImageTarget target = targetFor(surface);
    if (target.format == QImage::Format_Invalid)
        return QImage();
    Surface converted;
    const Surface whole = surface.view();
    const Surface* pixels = &whole;
    if (target.convertTo != UNKNOWN) {
        // Without memory for the converted pixels the image would show whatever its buffer held.
        if (!whole.convert(converted, target.convertTo) || !converted.hasData())
            return QImage();
        pixels = &converted;
    }
    QImage image(pixels->width(), pixels->height(), target.format);
    // Qt returns a null image when it cannot allocate the buffer; there is then nothing to copy
    // into.
    if (image.isNull())
        return image;
    SurfaceDescriptor descriptor = pixels->descriptor();
    // Qt pads scanlines to 4 bytes, so the image's pitch replaces the surface's: three RGB888
    // pixels take 9 bytes but a line is 12.
    descriptor.pitch = image.bytesPerLine();
    Surface destination = Surface::wrap(image.bits(), descriptor);
    pixels->copyTo(destination);
    return image;
}

Surface surfaceFromQImage(const QImage& image)
{
    if (image.isNull())
        return Surface();
    QImage source = image;
    PixelFormat format = BGRA8;
    if (source.format() == QImage::Format_Alpha8 || source.format() == QImage::Format_Grayscale8)
        format = LUM8;
    else if (source.format() != QImage::Format_ARGB32)
        source = source.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly);
    SurfaceDescriptor descriptor(source.width(), source.height(), format);
    descriptor.alphaFormat = Straight;
    descriptor.pitch = source.bytesPerLine();
    // constBits keeps the shallow copy from detaching.
    const Surface wrapped = Surface::wrap(const_cast<uchar*>(source.constBits()), descriptor);
    Surface result = Surface::allocate(descriptor, 64);
    wrapped.copyTo(result);
    return result;
}

} // namespace Qvx::Image
