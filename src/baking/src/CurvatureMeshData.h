#pragma once

// The low-poly scene gathered for the curvature baker: every mesh's vertices in world space with their unit
// normals and the UVs of the bake's UV set, and their triangles in one numbering. Built and read on the bake's
// thread.

#include <array>
#include <cstdint>
#include <vector>

namespace Qvx::Baking {

struct CurvatureVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(CurvatureVertex) == 32, "eight packed floats");

struct CurvatureMeshData
{
    std::vector<CurvatureVertex> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

} // namespace Qvx::Baking
