#include "renderer/src/MeshOptStruct.h"

#include "renderer/src/TreeBuilds.h"
#include "resources/src/MeshBuffers.h"

namespace Qvx {

static_assert(sizeof(Opcode::IndexedTriangle) == 3 * sizeof(std::uint32_t), "triangles are filled as index triples");
static_assert(sizeof(Opcode::Point) == 3 * sizeof(float), "vertices are filled as float triples");

MeshOptStruct::MeshOptStruct(const MeshBuffers& meshes, detail::TreeBuilds& builds)
    : triangles(meshes.faceCount())
{
    // Every array is filled before the first build starts, so a failed allocation leaves no build running
    // over a half-made object.
    if (!triangles.empty())
        meshes.fillIndices(triangles.front().v);
    space3D.vertices.resize(meshes.vertexCount());
    if (!space3D.vertices.empty())
        meshes.fillVertices(space3D.vertices.data(), MeshBuffers::POSITION, sizeof(Opcode::Point));
    const bool withUv = meshes.hasTextureCoords(0);
    if (withUv) {
        // Two floats per vertex at a stride of three: the third stays the 0 it was made with.
        spaceUV.vertices.assign(meshes.vertexCount(), Opcode::Point { 0.f, 0.f, 0.f });
        if (!spaceUV.vertices.empty())
            meshes.fillVertices(spaceUV.vertices.data(), MeshBuffers::UV, sizeof(Opcode::Point));
    }
    builds.start([this] { buildSpace(space3D, triangles, false); });
    if (withUv)
        builds.start([this] { buildSpace(spaceUV, triangles, true); });
}

void MeshOptStruct::buildSpace(PerSpace& space, const std::vector<Opcode::IndexedTriangle>& triangles, bool flat)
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
    create.flat = flat;
    // Parts of the build go to the pool too: the two spaces alone would keep only two of its threads busy.
    create.parallel = [](std::uint32_t count, const std::function<void(std::uint32_t)>& job) {
        detail::TreeBuilds parts;
        for (std::uint32_t i = 0; i < count; ++i)
            parts.start([&job, i] { job(i); });
        parts.waitForAll();
    };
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
