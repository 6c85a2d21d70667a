#pragma once

// What the curvature passes read from the gathered low-poly mesh: crease seams as UV line segments, and for the
// per-vertex algorithm the welded vertices (same position and normal) with their one-ring neighbourhoods, packed
// into float tables that a fragment stage walks. Built on the bake's thread.

#include "baking/src/CurvatureMeshData.h"

#include <cstdint>
#include <vector>

namespace Qvx::Baking {

struct CurvatureTables
{
    // Per welded vertex: scaled position x, y, z, packed start of its neighbours, normal x, y, z, neighbour count.
    std::vector<float> vertexTable;
    // Per input vertex: the packed place of its welded vertex.
    std::vector<float> vertexLookup;
    // The neighbour lists of every welded vertex, packed, in welded order.
    std::vector<float> connectivity;
    // log2 of the table width in welded vertices per row.
    int widthExponent = 0;
};

// Index k in a table of width 2^widthExponent: the row as integer part, the column (at a quarter of its texel)
// as fraction.
float packedCoordinate(std::uint32_t k, int widthExponent);

// Fills the seams (u, v, signed crease measure per line end, two ends per segment) and the tables, each when
// given. Positions in the vertex table are multiplied by positionScale.
void buildCurvatureTables(
    const CurvatureMeshData& mesh, std::vector<float>* seams, CurvatureTables* tables, float positionScale);

} // namespace Qvx::Baking
