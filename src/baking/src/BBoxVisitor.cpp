/*
 * Grows a world-space box around the meshes it visits: each position is taken through its mesh's
 * matrix and widens the box one axis at a time.
 */
#include "baking/src/BBoxVisitor.h"

#include "baking/src/SceneMesh.h"

#include <algorithm>
#include <cfloat>

namespace Qvx::Baking {

BBoxVisitor::BBoxVisitor(std::int32_t meshFilter, std::int32_t uvSet)
    : SceneVisitor(meshFilter, uvSet)
    , min_ { FLT_MAX, FLT_MAX, FLT_MAX }
    , max_ { -FLT_MAX, -FLT_MAX, -FLT_MAX }
{
}

void BBoxVisitor::visit(const SceneMesh& mesh)
{
    const float* positions = mesh.attributeData(Position);
    const int components = mesh.attributeComponents(Position);
    // A mesh without positions (or with fewer than three per vertex) has no place in the box.
    if (!positions || components < 3)
        return;
    // Column-major, translation in elements 12 to 14: with m[12] = 5 in an otherwise identity
    // matrix, (1, 0, 0) lands at (6, 0, 0).
    const std::array<float, 16>& m = mesh.transform();
    for (std::uint32_t i = 0; i < mesh.vertexCount(); ++i) {
        // The component count is the stride: with four per vertex, vertex 2 starts at float 8.
        const float* p = positions + std::size_t(i) * std::size_t(components);
        const float world[3] = {
            m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14],
        };
        for (int axis = 0; axis < 3; ++axis) {
            min_[axis] = std::min(min_[axis], world[axis]);
            max_[axis] = std::max(max_[axis], world[axis]);
        }
    }
}

} // namespace Qvx::Baking
