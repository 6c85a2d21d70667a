#include "renderer/src/CollisionShapeMesh.h"

#include "renderer/src/MeshQueries.h"

namespace Qvx {

CollisionShapeMesh::CollisionShapeMesh(
    std::uint64_t materialUid, std::vector<const aiMesh*> meshes, const MeshOptStruct* collisionData)
    : materialUid_(materialUid)
    , meshes_(std::move(meshes))
    , collisionData_(collisionData)
{
}

CollisionSystem::SurfaceHit CollisionShapeMesh::surfaceOf(std::uint32_t triangle, float w0, float w1, float w2) const
{
    // The lookup costs one entry per mesh; made per call so the shape stays free of mutable state.
    const MaterialMeshes lookup(meshes_);
    const ImportedMeshFace face = lookup.face(triangle);
    CollisionSystem::SurfaceHit hit = MaterialMeshes::surfaceAt(face, w0, w1, w2);
    hit.materialUid = materialUid_;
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
    const FaceHit hit = MeshUvPointQuery::toFaceHit(records[0]);
    CollisionSystem::PointHit2D result;
    result.point = point;
    result.surface = surfaceOf(hit.faceIndex, hit.w0, hit.w1, hit.w2);
    return result;
}

} // namespace Qvx
