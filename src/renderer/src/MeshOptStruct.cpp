#include "renderer/src/MeshOptStruct.h"

#include "renderer/src/TreeBuilds.h"

namespace Qvx {

MeshOptStruct::MeshOptStruct(MaterialGeometry geometry, detail::TreeBuilds& builds)
    : triangles(std::move(geometry.triangles))
{
    space3D.vertices = std::move(geometry.positions);
    builds.start([this] { buildSpace(space3D, triangles); });
    if (geometry.hasUv) {
        spaceUV.vertices = std::move(geometry.uvs);
        builds.start([this] { buildSpace(spaceUV, triangles); });
    }
}

void MeshOptStruct::buildSpace(PerSpace& space, const std::vector<Opcode::IndexedTriangle>& triangles)
{
    space.meshInterface.setTriangleCount(static_cast<std::uint32_t>(triangles.size()));
    space.meshInterface.setVertexCount(static_cast<std::uint32_t>(space.vertices.size()));
    // Empty arrays leave the pointers unset: the build then fails and the model finds nothing.
    if (!triangles.empty() && !space.vertices.empty())
        space.meshInterface.setPointers(triangles.data(), space.vertices.data());
    Opcode::ModelCreate create;
    create.meshInterface = &space.meshInterface;
    create.noLeaf = true;
    create.keepOriginal = false;
    space.model.build(create);
}

std::uint64_t MeshOptStruct::memoryEstimate() const
{
    const std::uint64_t t = triangles.size();
    return (10 * t) / 4 + 12 * (t + space3D.vertices.size() + spaceUV.vertices.size());
}

std::uint64_t MeshOptStruct::treeBytes() const
{
    return space3D.model.memoryBytes() + spaceUV.model.memoryBytes();
}

} // namespace Qvx
