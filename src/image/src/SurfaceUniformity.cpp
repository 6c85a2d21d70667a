/*
 * Answers whether a surface holds one value by comparing its raw samples with a target first
 * converted to the surface's own storage type. isUniform settles what the format or an empty size
 * already decides, hands a small surface straight to onePass, and otherwise maps TileDiffers over
 * a list of rectangles and sums the results. Both routes end in rowsEqual, so they apply the same
 * comparison.
 */
#include "image/src/SurfaceUniformity.h"

#include "image/src/PixelFormat.h"
#include "utils/src/Half.h"

#include <QVector>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cstring>

namespace Qvx::Surfaces {

using Image::SurfaceRect;

namespace {

constexpr std::int32_t kTile = 512;

// T must be as wide as one channel of the format. Samples are copied out with memcpy, so rows need
// no alignment for T, and padding after a row is not compared.
template <typename T> bool rowsEqual(const Surface& surface, T expected)
{
    const std::int64_t width = std::int64_t(surface.width()) * Image::channelCount(surface.format());
    for (std::int32_t y = 0; y < surface.height(); ++y) {
        const std::uint8_t* row = surface.row(y);
        for (std::int64_t x = 0; x < width; ++x) {
            T sample;
            std::memcpy(&sample, row + std::size_t(x) * sizeof(T), sizeof(T));
            if (!(sample == expected))
                return false;
        }
    }
    return true;
}

bool onePass(const Surface& surface, float value)
{
    if (surface.height() <= 0 || surface.width() <= 0)
        return true;
    const Image::PixelFormat format = surface.format();
    const float clamped = std::clamp(value, 0.f, 1.f);
    switch (Image::channelBitDepth(format)) {
    case 8:
        // The cast truncates, so adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1
        // gives 255.5, cut to 255.
        return rowsEqual<std::uint8_t>(surface, std::uint8_t(clamped * 255.f + 0.5f));
    case 16:
        if (Image::isFloatingPoint(format))
            return rowsEqual<std::uint16_t>(surface, floatToHalf(value));
        return rowsEqual<std::uint16_t>(surface, std::uint16_t(clamped * 65535.f + 0.5f));
    case 32:
        return rowsEqual<float>(surface, value);
    default:
        return false;
    }
}

// The map of the tiles: 1 for a tile that differs. Qt's map-reduce reads the result type from the functor.
struct TileDiffers
{
    using result_type = int;
    const Surface* surface;
    float value;
    int operator()(const SurfaceRect& rect) const
    {
        return onePass(surface->region(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0), value) ? 0 : 1;
    }
};

void countTile(int& count, int tileDiffers)
{
    count += tileDiffers;
}

} // namespace

bool isUniform(const Surface& surface, float value)
{
    if (Image::channelCount(surface.format()) >= 3)
        return false;
    if (surface.height() <= 0 || surface.width() <= 0)
        return true;
    if (surface.width() <= kTile && surface.height() <= kTile)
        return onePass(surface, value);

    // Each tile is read through a view over the same pixels; by horizontal then vertical offset.
    QVector<SurfaceRect> tiles;
    // Far edges are exclusive and clipped: 1000 x 600 gives four tiles, the last from (512, 512)
    // to (1000, 600).
    for (std::int32_t x = 0; x < surface.width(); x += kTile)
        for (std::int32_t y = 0; y < surface.height(); y += kTile)
            tiles.push_back(
                SurfaceRect { x, y, std::min(x + kTile, surface.width()), std::min(y + kTile, surface.height()) });
    // Addition does not care which tile finishes first, and SequentialReduce runs countTile on one
    // thread at a time, so a plain int is enough.
    const int differing = QtConcurrent::blockingMappedReduced<int>(tiles, TileDiffers { &surface, value }, countTile,
        QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce);
    return differing == 0;
}

} // namespace Qvx::Surfaces
