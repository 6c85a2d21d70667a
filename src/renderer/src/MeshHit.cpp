/*
 * Turns collision query results into MeshHit values for the viewport tools. pickMesh() runs the
 * results of pickAll() through the ToMeshHit visitor, which has one branch for 3D and one for 2D
 * results and leaves the hit invalid when there is no mesh face. uvToWorldScale() later needs just
 * the triangle and barycentric weights stored in the hit, so it does not go back to the world.
 */
#include "renderer/src/MeshHit.h"

#include "renderer/src/CollisionSystem.h"
#include "renderer/src/WorldMatrix.h"

#include <Eigen/Geometry>
#include <Eigen/LU>

namespace Qvx {

namespace {

Eigen::Vector3f toEigen(const Vec3& v)
{
    return Eigen::Vector3f(v[0], v[1], v[2]);
}

// The mesh corners of the face, placed by `placement` (the 2D view keeps the mesh frame: identity).
void fillTriangle(MeshHit& hit, const FaceDetail& face, const Eigen::Matrix4f& placement)
{
    for (std::uint32_t corner = 0; corner < 3; ++corner) {
        // A corner that resolves to no mesh keeps the zero position and UV it was made with.
        const MeshVertex vertex = face.meshFace.vertexIndex(corner);
        if (!vertex.mesh)
            continue;
        hit.triangle[corner].position = (placement * toEigen(vertex.position()).homogeneous()).head<3>();
        const Vec3 uv = vertex.uv(0);
        hit.triangle[corner].uv = Eigen::Vector2f(uv[0], uv[1]);
    }
    hit.barycentric = Eigen::Vector3f(face.w0, face.w1, face.w2);
}

void fillSurface(MeshHit& hit, const CollisionSystem::SurfaceHit& surface)
{
    hit.u = surface.uv.x();
    hit.v = surface.uv.y();
    hit.sceneMaterialUid = surface.materialUid;
}

struct ToMeshHit : boost::static_visitor<MeshHit>
{
    MeshHit operator()(const CollisionSystem::QueryResult3D& result) const
    {
        MeshHit hit;
        if (!result.surface.face)
            return hit;
        const Eigen::Matrix4f placement = ecs::worldMatrix(result.entity);
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale:
        // scale (2, 1, 1) turns the normal (1, 1, 0) into (0.5, 1, 0) before normalising. Tangents
        // and bitangents lie in the surface, so they take the plain 3×3 part.
        const Eigen::Matrix3f normals = placement.topLeftCorner<3, 3>().inverse().transpose();
        hit.valid = true;
        hit.position = (placement * result.surface.position.homogeneous()).head<3>();
        hit.normal = (normals * result.surface.normal).normalized();
        hit.tangent = (placement.topLeftCorner<3, 3>() * result.surface.tangent).normalized();
        hit.bitangent = (placement.topLeftCorner<3, 3>() * result.surface.bitangent).normalized();
        fillSurface(hit, result.surface);
        fillTriangle(hit, *result.surface.face, placement);
        return hit;
    }
    MeshHit operator()(const CollisionSystem::QueryResult2D& result) const
    {
        MeshHit hit;
        if (!result.hit.surface || !result.hit.surface->face)
            return hit;
        const CollisionSystem::SurfaceHit& surface = *result.hit.surface;
        hit.valid = true;
        // The 2D hit point lies in the entity's z = 0 plane and is placed by the entity's matrix.
        hit.position
            = (ecs::worldMatrix(result.entity) * Eigen::Vector4f(result.hit.point.x(), result.hit.point.y(), 0.f, 1.f))
                  .head<3>();
        // These directions stay in the mesh's own frame, like the triangle below, and are only
        // brought to unit length.
        hit.normal = surface.normal.normalized();
        hit.tangent = surface.tangent.normalized();
        hit.bitangent = surface.bitangent.normalized();
        fillSurface(hit, surface);
        fillTriangle(hit, *surface.face, Eigen::Matrix4f::Identity());
        return hit;
    }
};

} // namespace

float MeshHit::uvToWorldScale(float& scaleCache) const
{
    if (!valid)
        return scaleCache;
    float scale = 0.f;
    float weights = 0.f;
    for (int i = 0; i < 3; ++i) {
        const Vertex& a = triangle[size_t(i)];
        const Vertex& b = triangle[size_t((i + 1) % 3)];
        const float uvLength = (a.uv - b.uv).norm();
        // The negated comparison skips a NaN length as well as zero.
        if (!(uvLength > 0.f))
            continue; // a collapsed UV edge has no ratio
        // Edge ratios 4, 4 and 2 with weights 0.5, 0.25 and 0.25 add up to 3.5 world units per UV
        // unit.
        scale += barycentric[i] * (a.position - b.position).norm() / uvLength;
        weights += barycentric[i];
    }
    // The sum can be zero even when some edges have UV length: at barycentric (1, 0, 0) with the
    // first edge collapsed, the other two weigh nothing.
    if (!(weights > 0.f))
        return scaleCache;
    scaleCache = scale / weights;
    return scaleCache;
}

MeshHit pickMesh(const ecs::EntityRef& camera, const QPoint& pixel, int mask)
{
    if (!camera.valid())
        return {};
    // Nearest first: the first mesh face wins over planes and rectangles in front of it.
    for (const CollisionSystem::QueryResult& result : CollisionSystem::pickAll(camera, pixel, std::uint32_t(mask))) {
        MeshHit hit = boost::apply_visitor(ToMeshHit(), result);
        if (hit.valid)
            return hit;
    }
    return {};
}

} // namespace Qvx
