/*
 * Holds the geometry that decal hits share: it walks a surface point and its normal from one
 * symmetry copy to the next and finds the triangle under each by ray casting. Derived hits supply
 * the start triangle and its weights. The two transform helpers also serve hits that move a ray
 * instead of a surface point.
 */
#include "paintengine/src/actions/EngineDecalHitBase.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/tiles/EngineDecalRenderer.h"
#include "resources/src/MeshFace.h"

#include <Eigen/Geometry>
#include <assimp/mesh.h>
#include <cmath>

namespace Qvx::PaintEngine {

namespace {

Eigen::Vector3f toEigen(const Vec3& v)
{
    return { v[0], v[1], v[2] };
}

} // namespace

EngineDecalHitBase::EngineDecalHitBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineObjectBase(owner, copy)
{
}

void EngineDecalHitBase::onUnhandledChange(const EngineChangeSet*)
{
    pushChange(MemberChange(0, -1, this));
}

const PaintData::DataDecalHitBase& EngineDecalHitBase::copy() const
{
    return static_cast<const PaintData::DataDecalHitBase&>(*snapshot());
}

uint32_t EngineDecalHitBase::hitCount() const
{
    return copy().duplicateCount + 1u;
}

Eigen::Vector3f EngineDecalHitBase::transformPoint(const Eigen::Matrix4f& m, const Eigen::Vector3f& p)
{
    const Eigen::Vector4f h = m * Eigen::Vector4f(p.x(), p.y(), p.z(), 1.f);
    return h.head<3>() / h.w();
}

Eigen::Vector3f EngineDecalHitBase::transformDirection(const Eigen::Matrix4f& m, const Eigen::Vector3f& d)
{
    // The translation column is left out because a direction has no position, and normalising
    // removes any scale in the matrix.
    return (m.topLeftCorner<3, 3>() * d).normalized();
}

void EngineDecalHitBase::emitDuplicateHits(EngineTextureSetContext& context, uint32_t triangle,
    const Eigen::Vector3f& weights, uint32_t n, const Eigen::Matrix4f& duplicate, EngineDecalConsumerBase& consumer)
{
    if (n < 2 || triangle >= context.meshes().faceCount())
        return;
    const MeshFace face = context.meshes().face(triangle);
    if (!face.mesh)
        return;
    const Vec3 w { weights.x(), weights.y(), weights.z() };
    const Eigen::Vector3f v0 = toEigen(face.vertexIndex(0).position());
    const Eigen::Vector3f v1 = toEigen(face.vertexIndex(1).position());
    const Eigen::Vector3f v2 = toEigen(face.vertexIndex(2).position());
    const Eigen::Vector3f cross = (v1 - v0).cross(v2 - v0);
    Eigen::Vector3f point = toEigen(face.interpolatedPosition(w));
    // A mesh without vertex normals follows the face's own normal.
    Eigen::Vector3f normal = face.mesh->HasNormals() ? toEigen(face.interpolatedNormal(w)) : cross.normalized();
    // The cross product's length is twice the triangle's area. Right-angled legs of 2 and 4 give a
    // length of 8, an area of 4 and s = 2, so the ray's start distance follows the size of the
    // triangle.
    const float s = std::sqrt(cross.norm() * 0.5f);
    for (uint32_t i = 1; i < n; ++i) {
        point = transformPoint(duplicate, point);
        normal = transformDirection(duplicate, normal);
        // A miss emits nothing, and a hit does not correct the point, so each later duplicate
        // depends on the matrix alone.
        if (const std::optional<FaceHit> hit = context.castRay(point + s * normal, -normal)) {
            const uint32_t picked = hit->faceIndex;
            consumer.consume(&picked, 1);
        }
    }
}

} // namespace Qvx::PaintEngine
