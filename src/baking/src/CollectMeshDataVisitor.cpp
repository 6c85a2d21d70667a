/*
 * Merges the visited meshes into one vertex and triangle list for curvature work. Each visit
 * copies the mesh's positions and normals into scratch streams, applies the mesh's transform
 * there, appends the result to the shared data and empties the scratch. The mesh itself is only
 * read. The three steps depend on their order, because appending takes positions and normals from
 * the scratch streams but indices and UVs straight from the mesh.
 */
#include "baking/src/CollectMeshDataVisitor.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/NormalMatrix.h"
#include "baking/src/SceneMesh.h"

#include <cmath>

namespace Qvx::Baking {

CollectMeshDataVisitor::CollectMeshDataVisitor(int uvSet)
    : SceneVisitor(2, uvSet)
{
}

void CollectMeshDataVisitor::visit(const SceneMesh& mesh)
{
    transformStreams(mesh);
    appendMesh(mesh);
    clearStreams();
}

void CollectMeshDataVisitor::transformStreams(const SceneMesh& mesh)
{
    const std::array<float, 16>& m = mesh.transform();
    const std::size_t count = mesh.vertexCount();
    if (const float* source = mesh.attributeData(Position)) {
        const auto stride = std::size_t(mesh.attributeComponents(Position));
        positions_.assign(source, source + count * stride);
        // With fewer than three components the copy stays untransformed, and appendMesh then
        // ignores it.
        for (std::size_t i = 0; stride >= 3 && i < count; ++i) {
            float* p = &positions_[i * stride];
            // Copied out first, since the loop overwrites p while later rows still need the old
            // values. The matrix is column-major, with the translation in elements 12 to 14.
            const float x = p[0], y = p[1], z = p[2];
            for (int r = 0; r < 3; ++r)
                p[r] = m[std::size_t(r)] * x + m[std::size_t(4 + r)] * y + m[std::size_t(8 + r)] * z
                    + m[std::size_t(12 + r)];
        }
    }
    if (const float* source = mesh.attributeData(Normal)) {
        const auto stride = std::size_t(mesh.attributeComponents(Normal));
        normals_.assign(source, source + count * stride);
        const std::array<float, 9> n = normalMatrix(m);
        for (std::size_t i = 0; stride >= 3 && i < count; ++i) {
            float* p = &normals_[i * stride];
            const std::array<float, 3> t = transformed(n, p);
            p[0] = t[0];
            p[1] = t[1];
            p[2] = t[2];
            // A zero normal stays zero; only a clearly unnormalised one is divided.
            const float squared = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
            // A squared length of 4 is divided by 2; 1.00005 is close enough to 1 to be left
            // alone.
            if (squared > 1e-5f && std::fabs(squared - 1.0f) > 1e-4f) {
                const float length = std::sqrt(squared);
                p[0] /= length;
                p[1] /= length;
                p[2] /= length;
            }
        }
    }
}

// Without this, a following mesh that lacks a stream could pick up the previous mesh's values.
void CollectMeshDataVisitor::clearStreams()
{
    positions_.clear();
    normals_.clear();
}

void CollectMeshDataVisitor::appendMesh(const SceneMesh& mesh)
{
    // Taken before this mesh's vertices are added: after 100 earlier vertices, its index 0 becomes
    // 100.
    const auto base = std::uint32_t(data_.vertices.size());
    const std::uint32_t* indices = mesh.indexData();
    // Whole triangles only: 7 indices give 2, and the last index is dropped.
    const std::uint32_t triangles = indices ? mesh.indexCount() / 3 : 0;
    data_.triangles.reserve(data_.triangles.size() + triangles);
    for (std::uint32_t t = 0; t < triangles; ++t)
        data_.triangles.push_back({ indices[3 * t] + base, indices[3 * t + 1] + base, indices[3 * t + 2] + base });
    const std::size_t count = mesh.vertexCount();
    // A negative component count would turn into a huge size_t, hence the floor at 0.
    const auto positionStride = std::size_t(std::max(mesh.attributeComponents(Position), 0));
    const int normalComponents = mesh.attributeComponents(Normal);
    const std::size_t normalStride = normalComponents > 0 ? std::size_t(normalComponents) : positionStride;
    const AttributeSlot uv = uvSlot(uvSet());
    const float* uvs = mesh.attributeData(uv);
    const auto uvStride = std::size_t(std::max(mesh.attributeComponents(uv), 0));
    const bool hasPositions = positions_.size() >= count * positionStride && positionStride >= 3;
    const bool hasNormals = !normals_.empty() && normals_.size() >= count * normalStride && normalStride >= 3;
    data_.vertices.reserve(data_.vertices.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        // Fields without a usable stream keep these defaults. The vertex is appended regardless,
        // because skipping one would shift the indices stored above.
        CurvatureVertex v { 0, 0, 0, 1, 0, 0, 0, 0 };
        if (hasPositions) {
            const float* p = &positions_[i * positionStride];
            v.x = p[0];
            v.y = p[1];
            v.z = p[2];
        }
        if (hasNormals) {
            const float* n = &normals_[i * normalStride];
            v.nx = n[0];
            v.ny = n[1];
            v.nz = n[2];
        }
        if (uvs && uvStride >= 2) {
            v.u = uvs[i * uvStride];
            v.v = uvs[i * uvStride + 1];
        }
        data_.vertices.push_back(v);
    }
    // Vertices without indices do not count as content.
    if (mesh.indexCount() != 0)
        empty_ = false;
}

} // namespace Qvx::Baking
