#pragma once

// The triangle edges of the low-poly mesh as UV segments in a quadtree over the unit square of the UDIM tile
// being baked, and the fill of the empty ring around the covered texels of a world-space position map from the
// nearest edge's triangle (or the covered neighbours' average), so that the per-pixel curvature estimate finds
// positions beside UV island borders. Built and read on the bake's thread.

#include "baking/src/CurvatureMeshData.h"
#include "image/src/Surface.h"

#include <QSize>
#include <QVector4D>
#include <cstdint>
#include <vector>

namespace Qvx::Baking {

struct UvEdgeSegment
{
    float x0, y0, x1, y1;
    std::uint32_t a, b;
    std::int32_t triangle;
};

struct UvQuadNode
{
    std::vector<UvEdgeSegment> segments;
    // None or four: child k covers column k mod 2 and row k / 2 (row 0 the lower half).
    std::vector<UvQuadNode> children;
};

struct UvEdgeIndex
{
    UvQuadNode root;
    float minimumSize = 1.0f;
    float texelWidth = 1.0f;
    float texelHeight = 1.0f;
    int tileColumn = 0;
    int tileRow = 0;
    const CurvatureMeshData* mesh = nullptr;

    UvEdgeIndex() = default;
    UvEdgeIndex(const QSize& outputSize, int column, int row);
    void insert(const UvEdgeSegment& segment);
    // The segment nearest to the tile-relative point within sqrt(limit), or null.
    const UvEdgeSegment* nearest(float u, float v, float limit) const;
};

// Every triangle edge of the gathered mesh (which must outlive the index) that reaches the tile.
void buildUvEdgeIndex(const CurvatureMeshData& mesh, UvEdgeIndex& index);

// Fills, in place and in scan order, every empty texel (alpha 0.5 or less) next to a covered one of an RGBA32F
// position map whose row 0 is the smallest v of the UV window (x0, y0, sx, sy, the UDIM tile included).
void fillPositionMapBorder(const QVector4D& uvWindow, const UvEdgeIndex& index, Surfaces::Surface& positions);

} // namespace Qvx::Baking
