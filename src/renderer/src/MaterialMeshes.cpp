/*
 * Joins several assimp meshes into one triangle and vertex numbering. The constructor stores the
 * running triangle count at which each mesh starts, face() searches those starts to get back to a
 * mesh and its own face, and geometry() walks the meshes in the same order, so both agree on the
 * numbering. surfaceAt() takes such a face and blends the mesh's attributes. The meshes are
 * borrowed, so they must stay alive while geometry() or a returned face is used.
 */
#include "renderer/src/MaterialMeshes.h"

#include <algorithm>
#include <assimp/mesh.h>

namespace Qvx {

namespace {

Eigen::Vector3f blend(const aiVector3D* values, const unsigned (&corner)[3], float w0, float w1, float w2)
{
    const aiVector3D v = values[corner[0]] * w0 + values[corner[1]] * w1 + values[corner[2]] * w2;
    return Eigen::Vector3f(v.x, v.y, v.z);
}

// The corners of a face; a face that is not a triangle repeats its first corner.
void cornersOf(const aiFace& face, unsigned (&corner)[3])
{
    // A face without indices falls back to vertex 0; a line with indices 4 and 7 becomes 4, 4, 4.
    for (unsigned k = 0; k < 3; ++k)
        corner[k] = face.mNumIndices == 0 ? 0 : face.mIndices[face.mNumIndices == 3 ? k : 0];
}

} // namespace

MaterialMeshes::MaterialMeshes(std::vector<const aiMesh*> meshes)
    : meshes_(std::move(meshes))
{
    firstTriangles_.reserve(meshes_.size());
    for (const aiMesh* mesh : meshes_) {
        // Stored before the count grows: meshes of 10, 0 and 5 faces start at 0, 10 and 10.
        firstTriangles_.push_back(triangleCount_);
        triangleCount_ += mesh->mNumFaces;
        vertexCount_ += mesh->mNumVertices;
    }
}

bool MaterialMeshes::hasTextureCoords(unsigned set) const
{
    return std::all_of(
        meshes_.begin(), meshes_.end(), [set](const aiMesh* mesh) { return mesh->HasTextureCoords(set); });
}

ImportedMeshFace MaterialMeshes::face(std::uint32_t triangle) const
{
    // Finds the first start beyond the triangle; the mesh just before it is the holder. With
    // starts 0, 10, 10, triangle 10 reaches the end and picks the third mesh, local face 0,
    // passing over the empty second one.
    const auto after = std::upper_bound(firstTriangles_.begin(), firstTriangles_.end(), triangle);
    if (after == firstTriangles_.begin())
        return ImportedMeshFace();
    const std::size_t mesh = std::size_t(after - firstTriangles_.begin()) - 1;
    return ImportedMeshFace { meshes_[mesh], triangle - firstTriangles_[mesh] };
}

MaterialGeometry MaterialMeshes::geometry() const
{
    MaterialGeometry geometry;
    // All or nothing: one mesh without UVs drops them for the whole material, so uvs is either
    // empty or parallel to positions.
    geometry.hasUv = hasTextureCoords(0);
    geometry.triangles.reserve(triangleCount_);
    geometry.positions.reserve(vertexCount_);
    if (geometry.hasUv)
        geometry.uvs.reserve(vertexCount_);
    std::uint32_t base = 0;
    for (const aiMesh* mesh : meshes_) {
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            unsigned corner[3];
            cornersOf(mesh->mFaces[f], corner);
            geometry.triangles.push_back(
                Opcode::IndexedTriangle { { base + corner[0], base + corner[1], base + corner[2] } });
        }
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D& p = mesh->mVertices[v];
            geometry.positions.push_back(Opcode::Point { p.x, p.y, p.z });
            if (geometry.hasUv)
                geometry.uvs.push_back(
                    Opcode::Point { mesh->mTextureCoords[0][v].x, mesh->mTextureCoords[0][v].y, 0.f });
        }
        // Raised only after the mesh's own faces are written: behind a mesh of 100 vertices, local
        // corner 3 becomes 103.
        base += mesh->mNumVertices;
    }
    return geometry;
}

CollisionSystem::SurfaceHit MaterialMeshes::surfaceAt(const ImportedMeshFace& face, float w0, float w1, float w2)
{
    CollisionSystem::SurfaceHit hit;
    hit.normal = Eigen::Vector3f(0, 0, 1);
    hit.tangent = Eigen::Vector3f(1, 0, 0);
    hit.bitangent = Eigen::Vector3f(0, 1, 0);
    const aiMesh* mesh = face.mesh;
    // The vertex test also covers the fallback to vertex 0 in cornersOf(), which needs at least
    // one vertex.
    if (!mesh || face.face >= mesh->mNumFaces || mesh->mNumVertices == 0)
        return hit;
    unsigned corner[3];
    cornersOf(mesh->mFaces[face.face], corner);
    hit.position = blend(mesh->mVertices, corner, w0, w1, w2);
    if (mesh->HasNormals())
        hit.normal = blend(mesh->mNormals, corner, w0, w1, w2);
    if (mesh->HasTangentsAndBitangents()) {
        hit.tangent = blend(mesh->mTangents, corner, w0, w1, w2);
        hit.bitangent = blend(mesh->mBitangents, corner, w0, w1, w2);
    }
    if (mesh->HasTextureCoords(0))
        hit.uv = blend(mesh->mTextureCoords[0], corner, w0, w1, w2).head<2>();
    return hit;
}

} // namespace Qvx
