#pragma once

// Small helpers every baker shares: UDIM tile tests, power-of-two sizes, the black map of a bake that did not
// run, and images fetched through the baking context into surfaces the baker owns. They run on the thread that
// bakes.

#include "image/src/Surface.h"

#include <QSharedPointer>
#include <QSize>
#include <QString>

namespace Qvx::Baking {

class AbstractBakingContext;

using SurfacePtr = QSharedPointer<Surfaces::Surface>;

// A decimal number above 1000.
bool isUdimTileNumber(const QString& text);
bool isValidUdimTile(unsigned int column, int row);

// Both sides are powers of two (0 counts as one).
bool isPowerOfTwo(const QSize& size);
bool isPowerOfTwo(const SurfacePtr& image);
// Resamples (bilinear) to the nearer power of two of each side (1500 -> 1024, 1536 -> 2048) and points the
// handle at the new surface; nothing happens when both sides already are powers of two, or for an empty image
// (a side of 0 has no nearer power).
void roundToPowerOfTwo(SurfacePtr& image);
inline void makePowerOfTwo(SurfacePtr& image)
{
    roundToPowerOfTwo(image);
}

// A side is larger than the tile.
bool exceedsTile(int width, int height, int tileSize);
bool exceedsTile(const QSize& size, int tileSize);
bool exceedsTile(const SurfacePtr& image, int tileSize);
// (0, 0) for a null handle.
QSize imageSize(const SurfacePtr& image);

// 8 x 8 BGRA8 texels of 0xFF000000 (opaque black), the output of a bake that did not run.
SurfacePtr blackMap();
inline SurfacePtr placeholderSurface()
{
    return blackMap();
}

// Copies the image the context gives for the URL into `target` (made with the image's descriptor, packed rows,
// when empty) and lets the context's handle go before returning; false, with `target` untouched, when the
// context has no image.
bool loadImage(AbstractBakingContext& context, const QString& url, SurfacePtr& target);
inline bool loadImageInto(AbstractBakingContext& context, const QString& url, SurfacePtr& target)
{
    return loadImage(context, url, target);
}
// Copies the source's rows into `target`, made with the source's descriptor (packed rows) when it is null or
// cannot hold them.
void copyToShared(const Surfaces::Surface& source, SurfacePtr& target);

// The file-dialog filters of the file-path parameters, one string for both "filter" and "defaultfilter": image
// files (the formats image resources read) and mesh files (the formats mesh import reads).
void setImageFileFilters(QString& filter, QString& defaultFilter);
void setMeshFileFilters(QString& filter, QString& defaultFilter);

} // namespace Qvx::Baking
