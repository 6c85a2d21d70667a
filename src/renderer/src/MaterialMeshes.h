#pragma once

#include "renderer/src/MeshOptStruct.h"
#include "renderer/src/SurfaceHit.h"

#include <cstdint>
#include <vector>

struct aiMesh;

namespace Qvx {

// The imported meshes of one material taken in order, their triangles numbered across all of them: the
// lookup from a material-wide triangle index to the mesh and its own triangle, the geometry the collision
// trees are built from, and the surface at a point of a triangle. Faces that are not triangles (points,
// lines) keep their place as degenerate triangles, so numbering stays aligned with the meshes' faces.
class MaterialMeshes
{
public:
    explicit MaterialMeshes(std::vector<const aiMesh*> meshes);

    const std::vector<const aiMesh*>& meshes() const { return meshes_; }
    std::uint32_t triangleCount() const { return triangleCount_; }
    std::uint32_t vertexCount() const { return vertexCount_; }
    // True when every mesh has texture coordinates of `set` (true for no meshes).
    bool hasTextureCoords(unsigned set) const;

    // The mesh holding the triangle (the last whose first triangle is not after it) and the local index.
    ImportedMeshFace face(std::uint32_t triangle) const;

    // Triangles with indices into the concatenated vertices, positions, and UV set 0 laid flat when present.
    MaterialGeometry geometry() const;

    // The surface at weights (w0, w1, w2) of the face's corners: blended positions always; normals, or
    // (0, 0, 1) without them; tangents and bitangents when the mesh has both, else (1, 0, 0) and (0, 1, 0);
    // UV set 0, else (0, 0). Nothing is renormalised. `face` and `materialUid` are left to the caller.
    static CollisionSystem::SurfaceHit surfaceAt(const ImportedMeshFace& face, float w0, float w1, float w2);

private:
    std::vector<const aiMesh*> meshes_;
    std::vector<std::uint32_t> firstTriangles_;
    std::uint32_t triangleCount_ = 0;
    std::uint32_t vertexCount_ = 0;
};

} // namespace Qvx
