/*
 * Picks faces of one material by ray or by UV point. A query on the prebuilt collision data yields
 * a triangle number and corner weights; these are resolved to a mesh face, whose attributes are
 * blended into the surface that is returned. Without collision data both tests miss.
 */
#include "renderer/src/CollisionShapeMesh.h"

#include "renderer/src/MeshQueries.h"
#include "resources/src/MeshBuffers.h"

#include <assimp/mesh.h>

namespace Qvx {

namespace {
Eigen::Vector3f toEigen(const Vec3& v)
{
    return Eigen::Vector3f(v[0], v[1], v[2]);
}
} // namespace

CollisionShapeMesh::CollisionShapeMesh(const MaterialInfo& material, const MeshOptStruct* collisionData)
    : material_(material)
    , collisionData_(collisionData)
{
}

CollisionSystem::SurfaceHit CollisionShapeMesh::surfaceAt(const MeshFace& face, float w0, float w1, float w2)
{
    CollisionSystem::SurfaceHit hit;
    hit.normal = Eigen::Vector3f(0, 0, 1);
    hit.tangent = Eigen::Vector3f(1, 0, 0);
    hit.bitangent = Eigen::Vector3f(0, 1, 0);
    // A face that resolves to no mesh or lies out of range keeps the axis-aligned frame set above
    // instead of reading beyond the mesh.
    if (!face.mesh || face.face >= face.mesh->mNumFaces || face.mesh->mNumVertices == 0)
        return hit;
    const Vec3 w { w0, w1, w2 };
    hit.position = toEigen(face.interpolatedPosition(w));
    hit.normal = toEigen(face.normalAt(w));
    hit.tangent = toEigen(face.tangentAt(w));
    hit.bitangent = toEigen(face.bitangentAt(w));
    const Vec2 uv = face.uvAt(w, 0);
    hit.uv = Eigen::Vector2f(uv[0], uv[1]);
    return hit;
}

CollisionSystem::SurfaceHit CollisionShapeMesh::surfaceOf(std::uint32_t triangle, float w0, float w1, float w2) const
{
    // The lookup costs one entry per mesh; made per call so the shape stays free of mutable state.
    MeshBuffers lookup;
    // The triangle number counts across all meshes of the material, so they must be added in the
    // same order as when CollisionMesh built the tree; another order would resolve to the wrong
    // face.
    for (const aiMesh* mesh : material_.meshes)
        lookup.addMesh(mesh);
    const MeshFace face = lookup.face(triangle);
    // surfaceAt knows only the face, so the material and the triangle with its weights are filled
    // in here.
    CollisionSystem::SurfaceHit hit = surfaceAt(face, w0, w1, w2);
    hit.materialUid = material_.uid;
    hit.face = FaceDetail { triangle, w0, w1, w2, face };
    return hit;
}

std::optional<CollisionSystem::SurfaceHit> CollisionShapeMesh::intersect(const Ray& ray) const
{
    if (!collisionData_)
        return std::nullopt;
    MeshRayQuery query(*collisionData_);
    const std::optional<FaceHit> hit = query.query(ray.origin, ray.direction);
    if (!hit)
        return std::nullopt;
    return surfaceOf(hit->faceIndex, hit->w0, hit->w1, hit->w2);
}

std::optional<CollisionSystem::PointHit2D> CollisionShapeMesh::intersect(const Eigen::Vector2f& point) const
{
    if (!collisionData_)
        return std::nullopt;
    MeshUvPointQuery query(*collisionData_);
    const MeshUvPointQuery::Records records = query.query(point);
    if (records.empty())
        return std::nullopt;
    // Several UV triangles may overlap at a point; only the first record is used.
    const FaceHit hit = MeshUvPointQuery::toFaceHit(records[0]);
    CollisionSystem::PointHit2D result;
    result.point = point;
    result.surface = surfaceOf(hit.faceIndex, hit.w0, hit.w1, hit.w2);
    return result;
}

} // namespace Qvx
