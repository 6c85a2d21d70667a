#pragma once

#include "engines/collision/src/MeshInterface.h"
#include "engines/collision/src/Model.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {

namespace detail {
class TreeBuilds;
}

// One space of a material's collision data: its vertices, the mesh interface over them and the material's
// triangles, and the model built over that interface.
struct PerSpace
{
    std::vector<Opcode::Point> vertices;
    Opcode::MeshInterface meshInterface;
    Opcode::Model model;
};

// The triangles and vertex attributes of one material's meshes taken together, as a collision mesh is built
// from them: triangle indices into the concatenated vertices, positions, and texture coordinates of set 0
// (present only when every mesh of the material has that set).
struct MaterialGeometry
{
    std::vector<Opcode::IndexedTriangle> triangles;
    std::vector<Opcode::Point> positions;
    bool hasUv = true;
    std::vector<Opcode::Point> uvs; // (u, v, 0) per vertex when hasUv
};

// The collision data of one material: its triangle list and two models, over the positions and over the UV
// layout laid flat (left empty when the material lacks texture coordinates). Read-only once built; several
// query contexts may read it from several threads at once.
class MeshOptStruct
{
public:
    // Takes the geometry and starts both trees' builds in `builds`; the trees are usable after its wait.
    MeshOptStruct(MaterialGeometry geometry, detail::TreeBuilds& builds);
    MeshOptStruct(const MeshOptStruct&) = delete;
    MeshOptStruct& operator=(const MeshOptStruct&) = delete;

    std::vector<Opcode::IndexedTriangle> triangles;
    PerSpace space3D;
    PerSpace spaceUV;

    // floor(10 T / 4) + 12 (T + V3 + Vuv) bytes: counts only, so it is known before the trees are built.
    std::uint64_t memoryEstimate() const;
    // The bytes the trees really take.
    std::uint64_t treeBytes() const;

    static void buildSpace(PerSpace& space, const std::vector<Opcode::IndexedTriangle>& triangles);
};

} // namespace Qvx
