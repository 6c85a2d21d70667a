#pragma once

// A texture set's mesh on the GPU, as the stamp and UV renderers draw it: one 56-byte vertex per mesh vertex
// ("apos" at 0, "auv" at 12, "anrm" at 20, "atng" at 32, "abit" at 44) and three 32-bit indices per triangle,
// uploaded once. CPU copies of both stay beside the GL buffers, with the box of the positions and a volume
// measure that stays usable for flat meshes.
//
// Engine GL thread only (construction and destruction make and delete GL buffers), except a CPU-only object,
// which touches no GL and can be used anywhere.

#include "oglutils/src/OglMesh.h"
#include "paintengine/src/mirrors/EngineMeshUvRaster.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {
class MeshBuffers;
}

namespace Qvx::PaintEngine {

// Position, UV, normal, tangent, bitangent.
struct EngineMeshVertex
{
    float position[3] = { 0.f, 0.f, 0.f };
    float uv[2] = { 0.f, 0.f };
    float normal[3] = { 0.f, 0.f, 1.f };
    float tangent[3] = { 1.f, 0.f, 0.f };
    float bitangent[3] = { 0.f, 1.f, 0.f };
};
static_assert(sizeof(EngineMeshVertex) == 56, "mesh vertices are 56 bytes");

class EngineMeshBuffers
{
public:
    static constexpr uint32_t kVertexStride = 56;
    enum class Upload
    {
        Gpu,
        CpuOnly, // tools and tests that only read the copies
    };

    // Indices that name no vertex are replaced by 0, so that neither the GPU nor the CPU readers leave the arrays.
    EngineMeshBuffers(
        std::vector<EngineMeshVertex> vertices, std::vector<uint32_t> indices, Upload upload = Upload::Gpu);
    // Both GL buffers are deleted here.
    ~EngineMeshBuffers();
    EngineMeshBuffers(const EngineMeshBuffers&) = delete;
    EngineMeshBuffers& operator=(const EngineMeshBuffers&) = delete;

    // The scene meshes of a texture set in their common numbering; an attribute a mesh lacks stays at its
    // default (UV 0, normal +z, tangent +x, bitangent +y).
    static std::unique_ptr<EngineMeshBuffers> fromMeshes(const MeshBuffers& meshes, Upload upload = Upload::Gpu);

    // The attribute layout of the vertex buffer, ended by semantic 0.
    static const OglUtils::VertexAttributeDesc* layout();

    const std::vector<EngineMeshVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    uint32_t vertexCount() const { return uint32_t(vertices_.size()); }
    uint32_t indexCount() const { return uint32_t(indices_.size()); }
    uint32_t triangleCount() const { return uint32_t(indices_.size() / 3); }
    // Minimum x, y, z then maximum x, y, z; all zero without vertices.
    const std::array<float, 6>& box() const { return box_; }
    // max(ex, q) max(ey, q) max(ez, q) over the box extents, q a quarter of the largest extent.
    float volume() const { return volume_; }
    // Vertex bytes plus index bytes, as the GPU holds them.
    uint64_t byteSize() const { return uint64_t(vertexCount()) * kVertexStride + 4 * uint64_t(indexCount()); }

    // Null for a CPU-only object or an empty mesh.
    const OglUtils::OglMesh* mesh() const { return mesh_.get(); }
    // The record the UV rasters draw from (interleaved: one buffer, with stride and offsets).
    const EngineMeshElements& rasterElements() const { return rasterElements_; }

private:
    std::vector<EngineMeshVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::array<float, 6> box_ {};
    float volume_ = 0.f;
    std::unique_ptr<OglUtils::OglMesh> mesh_;
    EngineMeshElements rasterElements_;
};

} // namespace Qvx::PaintEngine
