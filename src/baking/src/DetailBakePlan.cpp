/*
 * Turns bake settings into the numbers a high-to-low bake runs on, and applies the last of them to
 * the finished map. detailTiling fills a DetailTiling, whose uvWindow and tileOffset then place
 * each tile. The distances from detailRayDistances feed detailNormalizationRange, and its range
 * goes to normalizeDetailMap, which rewrites the image in place. rewindTriangles stands apart and
 * edits an index buffer. No state is kept between calls.
 */
#include "baking/src/DetailBakePlan.h"

#include "baking/src/DetailMapBaker.h"
#include "baking/src/LowPolyPasses.h"
#include "baking/src/RaytraceTile.h"
#include "baking/src/TiledImage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace Qvx::Baking {

QVector4D DetailTiling::uvWindow(std::int32_t column, std::int32_t row) const
{
    return uvWindowForTile(column, uvRow(row), QSize(tileWidth, tileHeight), output);
}

std::int64_t DetailTiling::tileOffset(std::int32_t column, std::int32_t row, std::int64_t pitch) const
{
    // Widened to 64 bits before multiplying, so large outputs do not overflow. The row is not
    // flipped, unlike in uvWindow. With 512-texel tiles and a pitch of 16384, tile (1, 1) starts
    // at 8388608 + 8192.
    return std::int64_t(row) * tileHeight * pitch + std::int64_t(column) * tileWidth * 16;
}

DetailTiling detailTiling(const QSize& output, std::int32_t subSamplingLevel)
{
    DetailTiling tiling;
    tiling.subSampling = 1 << std::clamp(subSamplingLevel, 0, 3);
    tiling.output = output;
    const std::int32_t l = tiling.subSampling;
    // The cap is on samples, so finer sub-sampling shrinks the tile in texels: 2048 wide at level
    // 2 gives min(8192, 512) = 512 samples, 128 texels and 16 columns.
    const std::int32_t sampleWidth = std::min(l * std::max(0, output.width()), 512);
    const std::int32_t sampleHeight = std::min(l * std::max(0, output.height()), 512);
    tiling.tileWidth = sampleWidth / l;
    tiling.tileHeight = sampleHeight / l;
    // An empty or negative side has a zero tile, hence zero columns instead of a division by zero.
    tiling.columns = tiling.tileWidth > 0 ? output.width() / tiling.tileWidth : 0;
    tiling.rows = tiling.tileHeight > 0 ? output.height() / tiling.tileHeight : 0;
    tiling.stripRows = stripStartRows(sampleHeight, &tiling.stripHeight);
    return tiling;
}

RayDistances detailRayDistances(
    bool lowAsHigh, bool useCage, float maxHeight, float maxDepth, bool relativeScale, float boundsSize)
{
    if (lowAsHigh)
        return { boundsSize * 1e-5f, boundsSize * 1e-5f };
    if (useCage)
        return { 1.f, FLT_MAX };
    if (relativeScale)
        return { maxHeight * boundsSize, maxDepth * boundsSize };
    return { maxHeight, maxDepth };
}

void rewindTriangles(
    std::uint32_t* triangles, std::uint32_t triangleCount, const float* positions, const float* normals)
{
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        std::uint32_t* triangle = triangles + 3 * std::size_t(t);
        const float* p0 = positions + 4 * std::size_t(triangle[0]);
        const float* p1 = positions + 4 * std::size_t(triangle[1]);
        const float* p2 = positions + 4 * std::size_t(triangle[2]);
        const float a[3] = { p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2] };
        const float b[3] = { p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2] };
        // Opposite in sign to the usual (p1 - p0) x (p2 - p0): (0,0,0), (1,0,0), (0,1,0) give (0,
        // 0, -1), so with normals along +z the order stays.
        const float n[3] = { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
        float s[3] = { 0.f, 0.f, 0.f };
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                s[c] += normals[3 * std::size_t(triangle[k]) + std::size_t(c)];
        // Only the sign counts, so the sum needs no normalising. A degenerate triangle gives 0 and
        // is left alone; a second run changes nothing, as the swap negates n.
        if (n[0] * s[0] + n[1] * s[1] + n[2] * s[2] > 0.f)
            std::swap(triangle[1], triangle[2]);
    }
}

bool NormalizationRange::isEmpty() const
{
    if (symmetric) {
        // Low and high may come in either order here: (-0.2, 0.5) gives 0.5, while (0, 0) is
        // empty.
        const float magnitude = std::max(std::fabs(low), std::fabs(high));
        return !(magnitude > 0.f) || !std::isfinite(magnitude);
    }
    // A reversed range (nothing reduced leaves (FLT_MAX, FLT_MIN)) has nothing to map either.
    const float span = high - low;
    // Written as a negation so that a NaN span counts as empty too.
    return !(span > 0.f) || !std::isfinite(span);
}

NormalizationRange detailNormalizationRange(DetailMapKind kind, bool maximizeRange, bool softSaturate,
    const MinMaxPair& reduced, const RayDistances& distances, float minOccluderDistance, float maxOccluderDistance)
{
    NormalizationRange range;
    switch (kind) {
    case DetailMapKind::Height:
        range = maximizeRange ? NormalizationRange { true, reduced.min, reduced.max, true }
                              : NormalizationRange { true, -distances.rear, distances.frontal, true };
        break;
    case DetailMapKind::Thickness:
        range = maximizeRange ? NormalizationRange { true, reduced.min, reduced.max, false }
                              : NormalizationRange { true, minOccluderDistance, maxOccluderDistance, false };
        break;
    case DetailMapKind::Curvature:
        // Without soft saturation apply stays false and normalizeDetailMap leaves the raw values.
        if (softSaturate)
            range = maximizeRange ? NormalizationRange { true, reduced.min, reduced.max, true }
                                  : NormalizationRange { true, -1.f, 1.f, true };
        break;
    default:
        break;
    }
    return range;
}

void normalizeDetailMap(const NormalizationRange& range, Surfaces::Surface& image)
{
    if (!range.apply)
        return;
    if (!range.isEmpty()) {
        normalizeRange(QSize(image.width(), image.height()), range.low, range.high, range.symmetric, image);
        return;
    }
    const float fill = range.symmetric ? 0.5f : 0.f;
    for (int y = 0; y < image.height(); ++y) {
        // Filled row by row, one float per pixel, which holds only for a single-channel float
        // image.
        float* row = reinterpret_cast<float*>(image.row(y));
        std::fill(row, row + image.width(), fill);
    }
}

} // namespace Qvx::Baking
