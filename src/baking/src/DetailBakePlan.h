#pragma once

// The arithmetic of a high-to-low detail bake, apart from its GPU passes and ray casting: how the map is cut
// into tiles of samples and strips, where each tile sits in UV space and in the output, how far the rays
// reach, the rewinding of high-poly triangles against their normals, and the range a grey map is normalised
// by (with the empty ranges that must not divide by zero). Plain functions of their arguments, any thread.

#include "baking/src/MinMaxPair.h"
#include "image/src/Surface.h"

#include <QSize>
#include <QVector4D>
#include <cstdint>
#include <vector>

namespace Qvx::Baking {

enum class DetailMapKind : std::int32_t;

struct DetailTiling
{
    // Samples per texel side: 1 << "SubSampling".
    std::int32_t subSampling = 1;
    QSize output;
    // Texels per tile.
    std::int32_t tileWidth = 0;
    std::int32_t tileHeight = 0;
    // Tiles across and down.
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    // Sample rows per strip and the first sample row of every strip of a tile.
    std::int32_t stripHeight = 0;
    std::vector<std::int32_t> stripRows;

    std::int32_t tileCount() const { return columns * rows; }
    QSize tileSamples() const { return { tileWidth * subSampling, tileHeight * subSampling }; }
    // Tile rows are walked from the top of the image; UV rows count from the bottom.
    std::int32_t uvRow(std::int32_t row) const { return rows - row - 1; }
    // (column / columns, uvRow / rows, columns, rows): what the GPU passes map onto the tile's 0..1 square.
    QVector4D uvWindow(std::int32_t column, std::int32_t row) const;
    // Byte offset of the tile's first texel in an RGBA32F output of `pitch` bytes per row.
    std::int64_t tileOffset(std::int32_t column, std::int32_t row, std::int64_t pitch) const;
};

// Tiles of at most 512 x 512 samples and strips of at most 16 sample rows. `subSamplingLevel` is
// "SubSampling" (0 ... 3; values outside are clamped). Sides that are not multiples of the tile lose their
// remainder, as the bake sizes are powers of two.
DetailTiling detailTiling(const QSize& output, std::int32_t subSamplingLevel);

struct RayDistances
{
    float frontal = 0.f;
    float rear = 0.f;
};

// In this precedence: the low-poly mesh as its own high-poly mesh reaches G x 1e-5 both ways; a cage reaches
// from the cage (1 in units of the cage offset) and without end behind; otherwise the two maxima, times G when
// relative. G is the largest extent of the high-poly bounds.
RayDistances detailRayDistances(
    bool lowAsHigh, bool useCage, float maxHeight, float maxDepth, bool relativeScale, float boundsSize);

// Swaps the last two indices of every triangle whose (p0 - p1) x (p2 - p0) points along the sum of its vertex
// normals, so that the ray scene's geometric normal points to the outer side. positions: four floats per
// vertex; normals: three.
void rewindTriangles(
    std::uint32_t* triangles, std::uint32_t triangleCount, const float* positions, const float* normals);

struct NormalizationRange
{
    bool apply = false;
    float low = 0.f;
    float high = 0.f;
    // 0 maps to 0.5 and the larger magnitude to 0 or 1; otherwise low maps to 0 and high to 1.
    bool symmetric = false;

    // The mapping would divide by zero or by a NaN, or the plain range is reversed.
    bool isEmpty() const;
};

// The range of a kind's grey map after the tile loop: Height (symmetric) and Thickness from the reduced
// values under "MaximizeRange", else from the ray distances or the occluder distances (already scaled);
// Curvature (symmetric) only when soft-saturated, from the values or (-1, 1). Other kinds are not normalised.
NormalizationRange detailNormalizationRange(DetailMapKind kind, bool maximizeRange, bool softSaturate,
    const MinMaxPair& reduced, const RayDistances& distances, float minOccluderDistance, float maxOccluderDistance);

// Normalises the first channel of a PF_LUM32F map by the range; an empty range writes 0.5 where the range is
// symmetric and 0 otherwise, instead of leaving raw values.
void normalizeDetailMap(const NormalizationRange& range, Surfaces::Surface& image);

} // namespace Qvx::Baking
