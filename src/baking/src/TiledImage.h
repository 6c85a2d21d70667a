#pragma once

// A grid of tiles over one image surface, each tile a view into the image's pixels (writing a tile writes the
// image), optionally widened by a margin taken from its neighbours, with the UV window that makes a draw fill
// exactly that tile. Also the pairing of the tilings of two images of different sizes (an output map and an
// input map read as a texture). Built and used on the bake's thread; nothing is locked.

#include "baking/src/BakeUtilities.h"
#include "image/src/Surface.h"

#include <QSharedPointer>
#include <QSize>
#include <QVector4D>
#include <vector>

namespace Qvx::Baking {

class TiledImage
{
public:
    // Tiles of `tileSize` (clamped to the image) widened by `margin`; no tiles when the image is null or a size
    // component is negative.
    TiledImage(const SurfacePtr& image, const QSize& tileSize, const QSize& margin);
    // A grid of `columns` x `rows` tiles.
    TiledImage(const SurfacePtr& image, int columns, int rows, const QSize& margin);
    // A new image for the descriptor (rows aligned to 64 bytes), tiled.
    TiledImage(const Image::SurfaceDescriptor& descriptor, const QSize& tileSize, const QSize& margin);

    bool isValid() const;
    // Leaves both untouched when the tiling is not valid.
    void gridSize(int* columns, int* rows) const;
    // (x0, y0, sx, sy): the tile's first texel over the image size, and the image size over the tile size (margins
    // included).
    QVector4D tileWindow(int column, int row) const;
    SurfacePtr tile(int row, int column) const;
    // Turns every tile view upside down and reverses the rows: the tiling then reads the image bottom-up.
    void flip();

    const SurfacePtr& image() const { return image_; }
    QSize tileSize() const { return tileSize_; }
    QSize margin() const { return margin_; }

private:
    void buildTiles();

    SurfacePtr image_;
    QSize tileSize_;
    QSize margin_;
    std::vector<std::vector<SurfacePtr>> tiles_;
};

using SurfaceTiles = TiledImage;
using TiledImagePtr = QSharedPointer<TiledImage>;

// The window of a grid without margins, for callers that keep no tiling.
QVector4D simpleTileWindow(int column, int row, const QSize& tileSize, const QSize& imageSize);
inline QVector4D uvWindowForTile(int column, int row, const QSize& tileSize, const QSize& imageSize)
{
    return simpleTileWindow(column, row, tileSize, imageSize);
}

// One axis of the tile rules: extent = tileSize plus a margin on each side that has a neighbour; offset = unit *
// (index * tileSize, minus the margin when there is a neighbour before).
void tileSpan(int index, int tileSize, int margin, int count, long long unit, int* extent, long long* offset);

// One axis of two images of extents sizeA and sizeB: the larger gets tiles of min(tileSize, its extent) and the
// margin scaled up by the size ratio, the smaller tiles covering the same UV squares. The smaller image's margin
// is not written. False, with nothing written, when an extent is not positive or a tile would round to 0.
bool matchTileSize(int tileSize, int* tileA, int* tileB, int sizeA, int sizeB, int* marginA, int* marginB, int margin);
// Both margins start at (margin, margin); then both axes.
bool matchTileSizes(int tileSize, int margin, const QSize& sizeA, const QSize& sizeB, QSize* tileA, QSize* tileB,
    QSize* marginA, QSize* marginB);
// Tilings of both images with matched tiles (replacing what the handles held); false, with both handles reset,
// when the sizes cannot be matched.
bool makeMatchingTilings(int tileSize, int margin, const SurfacePtr& imageA, const SurfacePtr& imageB,
    TiledImagePtr& tilingA, TiledImagePtr& tilingB);

} // namespace Qvx::Baking
