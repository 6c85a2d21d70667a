/*
 * Answers ray, UV point, UV rectangle, plane-set and box queries against one material's collision
 * trees. Each context keeps a pointer to the material, which must outlive it, converts the
 * caller's Eigen values to the collision library's types and runs its collider on the 3D or the UV
 * model. The ray query returns its hit by value; the others return views into a container the
 * context owns and reuses, so the next query on the same context overwrites them.
 */
#include "renderer/src/MeshQueries.h"

#include <algorithm>

namespace Qvx {

namespace {

TriangleRange rangeOf(const Opcode::Container& container)
{
    return TriangleRange { container.entries(), container.entries() + container.size() };
}

} // namespace

MeshRayQuery::MeshRayQuery(const MeshOptStruct& material)
    : material_(&material)
{
}

std::optional<FaceHit> MeshRayQuery::query(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction)
{
    const Opcode::Point o { origin.x(), origin.y(), origin.z() };
    const Opcode::Point d { direction.x(), direction.y(), direction.z() };
    if (!collider_.collide(o, d, &material_->space3D.model) || !collider_.contactFound())
        return std::nullopt;
    const Opcode::CollisionFace& face = collider_.stabbedFace();
    // The collider gives the weights of the second and third corners and the first takes the rest:
    // u = 0.25 and v = 0.5 give weights 0.25, 0.25 and 0.5.
    return FaceHit { face.faceIndex, 1.f - face.u - face.v, face.u, face.v, face.distance };
}

MeshUvPointQuery::Record MeshUvPointQuery::Records::operator[](std::size_t index) const
{
    // A record is four words, so with first_ = 2, index 1 reads words 12 to 15. There is no range
    // check: index must be below size().
    const std::uint32_t first = std::uint32_t((first_ + index) * 4);
    return Record { container_->entry(first), container_->entry(first + 1), container_->entryAsFloat(first + 2),
        container_->entryAsFloat(first + 3) };
}

MeshUvPointQuery::MeshUvPointQuery(const MeshOptStruct& material)
    : material_(&material)
{
    query_.setPrimitiveTests(true);
    query_.setTouchedPrimitives(&touched_);
}

MeshUvPointQuery::Records MeshUvPointQuery::query(const Eigen::Vector2f& point)
{
    touched_.reset();
    query_.run(point.x(), point.y(), &material_->spaceUV.model);
    return Records(&touched_);
}

MeshUvPointQuery::BatchRecords MeshUvPointQuery::query(const Eigen::Vector2f* points, std::uint32_t count)
{
    static_assert(sizeof(Eigen::Vector2f) == 2 * sizeof(float), "points are read as x, y pairs");
    touched_.reset();
    // Holds running totals, not counts per point: ends 2, 2, 5 give the first point records 0 and
    // 1, the second none and the third records 2 to 4.
    ends_.resize(count);
    // Returns before points[0] is read, since an empty batch may come without an array.
    if (count == 0)
        return BatchRecords(&touched_, ends_.data(), 0);
    if (!query_.run(points[0].data(), count, &material_->spaceUV.model, ends_.data()))
        std::fill(ends_.begin(), ends_.end(), 0u); // no UV layout: nothing under any point
    return BatchRecords(&touched_, ends_.data(), count);
}

FaceHit MeshUvPointQuery::toFaceHit(const Record& record)
{
    return FaceHit { record.faceIndex, 1.f - record.u - record.v, record.u, record.v, 0.f };
}

MeshUvRectQuery::MeshUvRectQuery(const MeshOptStruct& material)
    : material_(&material)
{
    query_.setPrimitiveTests(true);
}

TriangleRange MeshUvRectQuery::query(float xmin, float ymin, float xmax, float ymax)
{
    touched_.reset();
    // The tree query takes a centre and half sizes: x from 0.2 to 0.6 becomes centre 0.4 and half
    // width 0.2.
    query_.run(&touched_, (xmin + xmax) / 2.f, (ymin + ymax) / 2.f, (xmax - xmin) / 2.f, (ymax - ymin) / 2.f,
        &material_->spaceUV.model);
    return rangeOf(touched_);
}

MeshPlanesQuery::MeshPlanesQuery(const MeshOptStruct& material)
    : material_(&material)
{
    collider_.setPrimitiveTests(true);
}

TriangleRange MeshPlanesQuery::query(const Plane* planes, std::uint32_t count)
{
    planes_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        planes_[i] = Opcode::Plane { { planes[i].x(), planes[i].y(), planes[i].z() }, planes[i].w() };
    cache_.touched.reset();
    collider_.collide(cache_, planes_.data(), count, &material_->space3D.model);
    return rangeOf(cache_.touched);
}

TriangleRange MeshPlanesQuery::queryNormalized(const Plane* planes, std::uint32_t count)
{
    std::vector<Plane> normalized(planes, planes + count);
    for (Plane& plane : normalized)
        plane = normalizePlane(plane);
    return query(normalized.data(), count);
}

MeshPlanesQuery::Plane MeshPlanesQuery::normalizePlane(const Plane& plane)
{
    // d is divided along with the normal, which keeps the plane where it is: (0, 0, 2, -4) becomes
    // (0, 0, 1, -2). The normal must not be zero.
    return plane / plane.head<3>().norm();
}

MeshBoxQuery::MeshBoxQuery(const MeshOptStruct& material)
    : material_(&material)
{
    cache_.fatCoefficient = 1.1f;
    collider_.setPrimitiveTests(false);
}

TriangleRange MeshBoxQuery::query(const Eigen::Vector3f& min, const Eigen::Vector3f& max)
{
    const Eigen::Vector3f center = (min + max) / 2.f;
    const Eigen::Vector3f extents = (max - min) / 2.f;
    Opcode::CollisionAABB box;
    box.center = Opcode::Point { center.x(), center.y(), center.z() };
    box.extents = Opcode::Point { extents.x(), extents.y(), extents.z() };
    // On failure the list is emptied, so the caller gets an empty range and not triangles left by
    // an earlier box.
    if (!collider_.collide(cache_, box, &material_->space3D.model))
        cache_.touched.reset();
    return rangeOf(cache_.touched);
}

} // namespace Qvx
