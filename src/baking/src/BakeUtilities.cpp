/*
 * Small helpers that check, resize and copy the images of a bake, plus UDIM tile checks and file
 * dialog filters. A null image counts as 0 x 0 through imageSize, so the size tests accept one.
 * loadImage goes through copyToShared, which leaves the caller with a copy instead of the
 * context's own surface.
 */
#include "baking/src/BakeUtilities.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/UdimTile.h"
#include "resources/src/MeshFileFilter.h"
#include "resources/src/ResourceImage.h"

#include <cstring>

namespace Qvx::Baking {

namespace {

bool isPowerOfTwoSide(std::int64_t side)
{
    // 6 & 5 is 4, so 6 fails; 8 & 7 is 0, so 8 passes. A side of 0 passes too, and
    // roundToPowerOfTwo tests for empty sides itself.
    return (side & (side - 1)) == 0;
}

// The nearer power of two of a side of at least 1: twice the highest bit when the bit below it is set.
std::int32_t nearerPowerOfTwo(std::int32_t side)
{
    std::uint32_t p = 1;
    while ((p << 1) != 0 && (p << 1) <= std::uint32_t(side))
        p <<= 1;
    // For 1000, p is 512 and bit 256 is set, giving 1024. For 700 that bit is clear, so 512 stays.
    // The halfway 768 goes up to 1024.
    return std::int32_t(p + 2 * ((p / 2) & std::uint32_t(side)));
}

SurfacePtr freshLike(const Surfaces::Surface& source)
{
    Image::SurfaceDescriptor descriptor = source.descriptor();
    descriptor.pitch = 0;
    return SurfacePtr::create(Surfaces::Surface::allocate(descriptor, 64));
}

} // namespace

bool isUdimTileNumber(const QString& text)
{
    int column = 0;
    int row = 0;
    return parseUdimTile(text, column, row);
}

bool isValidUdimTile(unsigned int column, int row)
{
    // The column is unsigned, so a caller's -1 arrives as a huge number and fails the one
    // comparison.
    return column <= 9 && row >= 0;
}

bool isPowerOfTwo(const QSize& size)
{
    return isPowerOfTwoSide(size.width()) && isPowerOfTwoSide(size.height());
}

bool isPowerOfTwo(const SurfacePtr& image)
{
    return isPowerOfTwo(imageSize(image));
}

void roundToPowerOfTwo(SurfacePtr& image)
{
    if (!image || isPowerOfTwo(image) || image->width() <= 0 || image->height() <= 0)
        return;
    auto resampled = SurfacePtr::create();
    if (!image->resample(
            *resampled, nearerPowerOfTwo(image->width()), nearerPowerOfTwo(image->height()), Image::Bilinear))
        return;
    // The pointer moves only after a successful resample; other holders keep the old surface.
    image = resampled;
}

bool exceedsTile(int width, int height, int tileSize)
{
    // A side equal to the tile still fits: 1024 does not exceed 1024, 1025 does.
    return tileSize < width || tileSize < height;
}

bool exceedsTile(const QSize& size, int tileSize)
{
    return exceedsTile(size.width(), size.height(), tileSize);
}

bool exceedsTile(const SurfacePtr& image, int tileSize)
{
    return exceedsTile(imageSize(image), tileSize);
}

QSize imageSize(const SurfacePtr& image)
{
    return image ? image->size() : QSize(0, 0);
}

SurfacePtr blackMap()
{
    auto map = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(8, 8, Image::BGRA8), 64));
    if (!map->hasData())
        return map;
    // On a little-endian machine the bytes are 0, 0, 0, 255 in BGRA order: black with full alpha.
    const std::uint32_t black = 0xFF000000u;
    for (std::int32_t y = 0; y < 8; ++y)
        for (std::int32_t x = 0; x < 8; ++x)
            std::memcpy(map->row(y) + 4 * x, &black, 4);
    return map;
}

bool loadImage(AbstractBakingContext& context, const QString& url, SurfacePtr& target)
{
    // The context's handle holds the resource's read lock: it goes when this returns.
    const SurfacePtr loaded = context.image(url);
    if (!loaded || !loaded->hasData())
        return false;
    copyToShared(*loaded, target);
    return true;
}

void copyToShared(const Surfaces::Surface& source, SurfacePtr& target)
{
    // A target that cannot hold the rows is replaced rather than overrun.
    if (!target || !target->hasData() || target->format() != source.format() || target->width() < source.width()
        || target->height() < source.height())
        target = freshLike(source);
    // A target that fits is written in place, so others who share it see the new pixels; a
    // replaced one changes only the caller's pointer.
    source.copyTo(*target);
}

void setImageFileFilters(QString& filter, QString& defaultFilter)
{
    filter = imageFileFilter();
    defaultFilter = filter;
}

void setMeshFileFilters(QString& filter, QString& defaultFilter)
{
    filter = meshFileDialogFilter();
    defaultFilter = filter;
}

} // namespace Qvx::Baking
