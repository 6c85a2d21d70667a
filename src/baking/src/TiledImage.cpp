/*
 * Splits a surface into a grid of tile views and works out UV windows and matching tile sizes for
 * two images. The constructors settle the tile size and hand over to buildTiles, which gets each
 * view's extent and byte offset from tileSpan. Bad input leaves the grid empty, and isValid then
 * reports false. makeMatchingTilings runs matchTileSize on each axis through matchTileSizes before
 * it builds the two tilings.
 */
#include "baking/src/TiledImage.h"

#include "image/src/PixelFormat.h"

#include <algorithm>
#include <cmath>

namespace Qvx::Baking {

TiledImage::TiledImage(const SurfacePtr& image, const QSize& tileSize, const QSize& margin)
    : image_(image)
    , tileSize_(tileSize)
    , margin_(margin)
{
    buildTiles();
}

TiledImage::TiledImage(const SurfacePtr& image, int columns, int rows, const QSize& margin)
    : image_(image)
    , margin_(margin)
{
    // When this is skipped, tileSize_ keeps QSize's default of (-1, -1), which buildTiles rejects.
    if (image_ && columns > 0 && rows > 0)
        tileSize_ = QSize(image_->width() / columns, image_->height() / rows);
    buildTiles();
}

TiledImage::TiledImage(const Image::SurfaceDescriptor& descriptor, const QSize& tileSize, const QSize& margin)
    : image_(SurfacePtr::create(Surfaces::Surface::allocate(descriptor, 64)))
    , tileSize_(tileSize)
    , margin_(margin)
{
    buildTiles();
}

void TiledImage::buildTiles()
{
    tiles_.clear();
    if (!image_ || !image_->hasData() || tileSize_.width() < 0 || tileSize_.height() < 0 || margin_.width() < 0
        || margin_.height() < 0)
        return;
    tileSize_ = QSize(std::min(image_->width(), tileSize_.width()), std::min(image_->height(), tileSize_.height()));
    if (tileSize_.width() <= 0 || tileSize_.height() <= 0)
        return;
    // Whole tiles only: a width of 1000 with tiles of 256 gives 3 columns, and the texels from 768
    // on belong to no tile.
    const int columns = image_->width() / tileSize_.width();
    const int rows = image_->height() / tileSize_.height();
    const long long bytes = Image::bytesPerPixel(image_->format());
    const long long pitch = image_->pitch();
    for (int r = 0; r < rows; ++r) {
        int height = 0;
        long long rowOffset = 0;
        // The pitch as unit makes the row offset a count of bytes; the columns use the bytes per
        // pixel in the same way.
        tileSpan(r, tileSize_.height(), margin_.height(), rows, pitch, &height, &rowOffset);
        std::vector<SurfacePtr> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            int width = 0;
            long long columnOffset = 0;
            tileSpan(c, tileSize_.width(), margin_.width(), columns, bytes, &width, &columnOffset);
            Image::SurfaceDescriptor descriptor = image_->descriptor();
            descriptor.width = width;
            descriptor.height = height;
            // The view shares the image's memory, so the tiling holds on to image_ alongside its
            // tiles.
            row.push_back(
                SurfacePtr::create(Surfaces::Surface::wrap(image_->data() + rowOffset + columnOffset, descriptor)));
        }
        tiles_.push_back(std::move(row));
    }
}

bool TiledImage::isValid() const
{
    return image_ && !tiles_.empty() && margin_.width() >= 0 && margin_.height() >= 0 && tileSize_.width() > 0
        && tileSize_.height() > 0;
}

void TiledImage::gridSize(int* columns, int* rows) const
{
    // The outputs stay as they were, so a caller such as forEachTile sets both counts to 0 first
    // and then draws nothing for an invalid tiling.
    if (!isValid())
        return;
    if (columns)
        *columns = static_cast<int>(tiles_.front().size());
    if (rows)
        *rows = static_cast<int>(tiles_.size());
}

QVector4D TiledImage::tileWindow(int column, int row) const
{
    const SurfacePtr view = tile(row, column);
    if (!view)
        return QVector4D(0.0f, 0.0f, 1.0f, 1.0f);
    const float width = static_cast<float>(image_->width());
    const float height = static_cast<float>(image_->height());
    // Steps back by the margin as tileSpan does. With an image width of 1024, tiles of 256 and a
    // margin of 8, column 1 starts at 248 and is 272 wide, so the window's x is 0.2422 and its z
    // 3.765.
    const int firstColumn = column * tileSize_.width() - (column > 0 ? margin_.width() : 0);
    const int firstRow = row * tileSize_.height() - (row > 0 ? margin_.height() : 0);
    return QVector4D(static_cast<float>(firstColumn) / width, static_cast<float>(firstRow) / height,
        width / static_cast<float>(view->width()), height / static_cast<float>(view->height()));
}

SurfacePtr TiledImage::tile(int row, int column) const
{
    if (row < 0 || column < 0 || row >= static_cast<int>(tiles_.size())
        || column >= static_cast<int>(tiles_[static_cast<std::size_t>(row)].size()))
        return {};
    return tiles_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void TiledImage::flip()
{
    for (auto& row : tiles_)
        for (auto& view : row)
            view->flipVertically();
    // Both steps are needed: the loop turns each tile over in itself, this puts the last row of
    // tiles first.
    std::reverse(tiles_.begin(), tiles_.end());
}

QVector4D simpleTileWindow(int column, int row, const QSize& tileSize, const QSize& imageSize)
{
    const float tw = static_cast<float>(tileSize.width());
    const float th = static_cast<float>(tileSize.height());
    const float iw = static_cast<float>(imageSize.width());
    const float ih = static_cast<float>(imageSize.height());
    return QVector4D(static_cast<float>(column) * tw / iw, static_cast<float>(row) * th / ih, iw / tw, ih / th);
}

void tileSpan(int index, int tileSize, int margin, int count, long long unit, int* extent, long long* offset)
{
    int e = tileSize;
    // Widened before multiplying, so a large index times tileSize cannot overflow an int.
    long long first = static_cast<long long>(index) * tileSize;
    if (index > 0) {
        e += margin;
        first -= margin;
    }
    // The last tile gets no margin after it, the first none before it, and a single tile none at
    // all.
    if (index < count - 1)
        e += margin;
    if (extent)
        *extent = e;
    if (offset)
        *offset = unit * first;
}

bool matchTileSize(int tileSize, int* tileA, int* tileB, int sizeA, int sizeB, int* marginA, int* marginB, int margin)
{
    if (sizeA <= 0 || sizeB <= 0 || tileSize <= 0)
        return false;
    const float x = static_cast<float>(sizeA) / static_cast<float>(sizeB);
    // Each branch tiles the larger image and scales down for the other. Sizes 2048 and 1024 with
    // tile 512 and margin 8 give x = 2, tiles 512 and 256 and marginA 16; marginB keeps the
    // caller's 8, so tiles and margins cover the same UV range in both.
    if (x < 1.0f) {
        const int t = std::min(tileSize, sizeB);
        const int a = static_cast<int>(std::roundf(static_cast<float>(t) * x));
        if (a <= 0)
            return false;
        *tileB = t;
        *tileA = a;
        *marginB = static_cast<int>(std::roundf(static_cast<float>(margin) / x));
    } else {
        const int t = std::min(tileSize, sizeA);
        const int b = static_cast<int>(std::roundf(static_cast<float>(t) / x));
        if (b <= 0)
            return false;
        *tileA = t;
        *tileB = b;
        *marginA = static_cast<int>(std::roundf(static_cast<float>(margin) * x));
    }
    return true;
}

bool matchTileSizes(int tileSize, int margin, const QSize& sizeA, const QSize& sizeB, QSize* tileA, QSize* tileB,
    QSize* marginA, QSize* marginB)
{
    int tileAw = 0, tileAh = 0, tileBw = 0, tileBh = 0;
    // matchTileSize writes only the larger image's margin, so all four must start at the plain
    // margin.
    int marginAw = margin, marginAh = margin, marginBw = margin, marginBh = margin;
    // The axes are matched apart, so A may be the larger in width and B in height; the outputs are
    // written only when both succeed.
    if (!matchTileSize(tileSize, &tileAw, &tileBw, sizeA.width(), sizeB.width(), &marginAw, &marginBw, margin)
        || !matchTileSize(tileSize, &tileAh, &tileBh, sizeA.height(), sizeB.height(), &marginAh, &marginBh, margin))
        return false;
    *tileA = QSize(tileAw, tileAh);
    *tileB = QSize(tileBw, tileBh);
    *marginA = QSize(marginAw, marginAh);
    *marginB = QSize(marginBw, marginBh);
    return true;
}

bool makeMatchingTilings(int tileSize, int margin, const SurfacePtr& imageA, const SurfacePtr& imageB,
    TiledImagePtr& tilingA, TiledImagePtr& tilingB)
{
    QSize tileA, tileB, marginA, marginB;
    if (!matchTileSizes(tileSize, margin, imageSize(imageA), imageSize(imageB), &tileA, &tileB, &marginA, &marginB)) {
        tilingA.reset();
        tilingB.reset();
        return false;
    }
    tilingA = TiledImagePtr::create(imageA, tileA, marginA);
    tilingB = TiledImagePtr::create(imageB, tileB, marginB);
    return true;
}

} // namespace Qvx::Baking
