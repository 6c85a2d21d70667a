#pragma once

#include "engines/collision/src/MeshInterface.h"
#include "engines/collision/src/Model.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {

class MeshBuffers;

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

// The collision data of one material: its triangle list and two models, over the positions and over the UV
// layout laid flat (left empty when the material lacks texture coordinates). Read-only once built; several
// query contexts may read it from several threads at once.
class MeshOptStruct
{
public:
    // Copies the meshes' triangles, positions and (when every mesh has them) UV set 0 laid flat, then starts
    // both trees' builds in `builds`; the trees are usable after its wait. The meshes are not read later.
    MeshOptStruct(const MeshBuffers& meshes, detail::TreeBuilds& builds);
    MeshOptStruct(const MeshOptStruct&) = delete;
    MeshOptStruct& operator=(const MeshOptStruct&) = delete;

    std::vector<Opcode::IndexedTriangle> triangles;
    PerSpace space3D;
    PerSpace spaceUV;

    // floor(10 T / 4) + 12 (T + V3 + Vuv) bytes: counts only, so it is known before the trees are built.
    std::uint64_t memoryEstimate() const;
    // The bytes the trees really take.
    std::uint64_t treeBytes() const;

    // `flat`: the UV layout, which 2D point queries walk.
    static void buildSpace(PerSpace& space, const std::vector<Opcode::IndexedTriangle>& triangles, bool flat);
};

} // namespace Qvx
