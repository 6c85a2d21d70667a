#pragma once

// Builders that turn position arrays and imported meshes into the layer's vertex and index buffers, with an
// interleaved float layout chosen from the attributes present. They run with a GL context current; what
// they return belongs to the caller.
#include "oglutils/src/OglMesh.h"

#include <array>
#include <bitset>
#include <memory>
#include <vector>

struct aiMesh;

namespace Qvx::OGLHelpers {

using OglUtils::OglMesh;
using OglUtils::VertexAttributeDesc;
using OglUtils::VertexBuffer;

// Bit i stands for vertex attribute semantic i (1 to 13); bit 0 stands for nothing.
using VertexAttributeSet = std::bitset<14>;

// Interleaved layout of the set: the present semantics in increasing order, each after the previous one,
// then a terminating entry. At most 14 entries plus the terminator.
void fillLayout(const VertexAttributeSet& attributes, std::array<VertexAttributeDesc, 15>& layout);

// A mesh and the layout it was built on, owned together so the layout lives exactly as long as the mesh.
// Not movable: the mesh points into the layout.
class MeshWithLayout
{
public:
    MeshWithLayout(const VertexAttributeSet& attributes, uint32_t vertexCount, uint32_t indexCount);
    MeshWithLayout(const MeshWithLayout&) = delete;
    MeshWithLayout& operator=(const MeshWithLayout&) = delete;

    std::array<VertexAttributeDesc, 15> layout;
    OglMesh mesh;
};

// A buffer of size / 3 positions, uploaded for static drawing; null for an empty vector.
std::unique_ptr<VertexBuffer> createPositionBuffer(const std::vector<float>& positions);
// Positions and 32-bit indices, uploaded for static drawing; null when either vector is empty.
std::unique_ptr<OglMesh> createPositionMesh(const std::vector<float>& positions, const std::vector<uint32_t>& indices);

// An imported mesh's triangles with position, normal, tangent frame, colour set 0 and texture coordinate sets
// as present; extends the box (minimum x, y, z, then maximum x, y, z) by every position. Faces with fewer than
// three indices (points, lines) are skipped and the index buffer holds what was written; polygons give their
// first triangle; faces naming a vertex the mesh lacks are skipped too. Null for a null mesh or one without a
// triangle.
std::unique_ptr<MeshWithLayout> createImportedMesh(const aiMesh* mesh, std::array<float, 6>& box);

// Buffers created, nothing uploaded.
std::unique_ptr<MeshWithLayout> makeMeshWithLayout(
    const VertexAttributeSet& attributes, uint32_t vertexCount, uint32_t indexCount);
std::unique_ptr<VertexBuffer> makeVertexBuffer(uint32_t vertexCount, const VertexAttributeDesc* layout, int64_t stride);
std::unique_ptr<OglMesh> makeMesh(
    uint32_t vertexCount, const VertexAttributeDesc* layout, int64_t stride, uint32_t indexCount);

} // namespace Qvx::OGLHelpers
