#pragma once

#include "image/src/Surface.h"

#include <QImage>

namespace Qvx::Image {

// A QImage holding a copy of the surface's pixels: Grayscale8 for one channel, RGB888 for three, ARGB32
// (premultiplied when the surface's alpha format says so) for everything with alpha; other component types
// are converted to 8 bits first. Null for a surface without data or of an unknown format.
QImage qimageFromSurface(const Surface& surface);

// An owning surface holding a copy of the image's pixels: BGRA8 for ARGB32 (other formats are converted to
// ARGB32 by Qt first), LUM8 for Grayscale8 and Alpha8; straight alpha, the image's bytes per line as pitch.
Surface surfaceFromQImage(const QImage& image);

// Name used by the path-tracer and the data previews.
inline QImage toQImage(const Surface& surface)
{
    return qimageFromSurface(surface);
}

} // namespace Qvx::Image
