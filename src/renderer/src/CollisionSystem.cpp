/*
 * Finds the entities under a ray or a point and the cameras under a pixel. A pick turns the
 * viewer's pixel into a world ray, or into a world point for a 2D viewer, and tests every accepted
 * entity's shape in that shape's own frame. Hits are sorted by distance, so the single-result
 * variants run the full query and take the front. The file also supplies the mask filters and a
 * closest-points calculation for two lines.
 */
#include "renderer/src/CollisionSystem.h"

#include "renderer/src/Camera.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CollisionShape2D.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"

#include <Eigen/LU>
#include <algorithm>
#include <cmath>

namespace Qvx {
namespace CollisionSystem {

namespace {

// A disabled mask is refused before the filter is asked; an empty filter accepts any enabled mask.
bool accepted(const ecs::Mask& mask, const MaskFilter& filter)
{
    return mask.enabled && (!filter || filter(mask));
}

// Sorts by ascending distance through a key array, so each (large) result is moved once.
template <typename Result> void sortByDistance(std::vector<Result>& results)
{
    if (results.size() < 2)
        return;
    std::vector<std::pair<float, std::uint32_t>> keys(results.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        keys[i] = { results[i].distance, static_cast<std::uint32_t>(i) };
    // Only the small keys are swapped during the sort. Results at equal distance may come out in
    // either order.
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Result> sorted;
    sorted.reserve(results.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(results[key.second]));
    results.swap(sorted);
}

// Means the nearest only if the results are already sorted. Taking the vector by value lets the
// front be moved out.
template <typename Result> std::optional<Result> first(std::vector<Result> results)
{
    if (results.empty())
        return std::nullopt;
    return std::move(results.front());
}

template <typename Result> std::vector<QueryResult> wrap(std::vector<Result> results)
{
    std::vector<QueryResult> wrapped;
    wrapped.reserve(results.size());
    for (Result& result : results)
        wrapped.emplace_back(std::move(result));
    return wrapped;
}

// Returns a reference into the visited result, so no EntityRef is copied and the result must
// outlive its use.
struct EntityOf : boost::static_visitor<const ecs::EntityRef&>
{
    const ecs::EntityRef& operator()(const QueryResult2D& result) const { return result.entity; }
    const ecs::EntityRef& operator()(const QueryResult3D& result) const { return result.entity; }
};

} // namespace

std::vector<QueryResult3D> queryRay(ecs::World& world, const Ray& ray, const MaskFilter& filter)
{
    std::vector<QueryResult3D> results;
    world.registry.view<ecs::Mask, ecs::Transform<>, ecs::Handle<CollisionShape3D>>().each(
        [&](ecs::Entity entity, const ecs::Mask& mask, const ecs::Transform<>& transform,
            const ecs::Handle<CollisionShape3D>& shape) {
            // An entity may carry an empty handle, e.g. a gizmo handle whose mesh failed to load.
            if (!shape || !accepted(mask, filter))
                return;
            const Eigen::Matrix4f w = transform.world();
            const Eigen::Matrix4f inverse = w.inverse();
            Ray local;
            // Taking the first three components without dividing by w assumes an affine transform.
            local.origin = (inverse * ray.origin.homogeneous()).head<3>();
            // A direction ignores translation, hence the 3x3 part. It is left unnormalised: under
            // a scale of 2 a unit direction has local length 0.5, and a ray parameter means the
            // same point in both frames.
            local.direction = inverse.topLeftCorner<3, 3>() * ray.direction;
            std::optional<SurfaceHit> hit = shape->intersect(local);
            if (!hit)
                return;
            // Distances are measured in the world so that entities of different scale compare
            // correctly. With scale 2, a ray from z 10 down to local z 1 hits at world z 2, a
            // distance of 8, where the local frame would say 4. The SurfaceHit itself stays in the
            // shape's local frame.
            const Eigen::Vector3f worldHit = (w * hit->position.homogeneous()).head<3>();
            results.push_back(
                QueryResult3D { (worldHit - ray.origin).norm(), ecs::EntityRef { &world, entity }, std::move(*hit) });
        });
    sortByDistance(results);
    return results;
}

std::optional<QueryResult3D> queryRayNearest(ecs::World& world, const Ray& ray, const MaskFilter& filter)
{
    return first(queryRay(world, ray, filter));
}

std::vector<QueryResult2D> queryPoint(ecs::World& world, const Eigen::Vector3f& point, const MaskFilter& filter)
{
    std::vector<QueryResult2D> results;
    world.registry.view<ecs::Mask, ecs::Transform2D, ecs::Handle<CollisionShape2D>>().each(
        [&](ecs::Entity entity, const ecs::Mask& mask, const ecs::Transform2D& transform,
            const ecs::Handle<CollisionShape2D>& shape) {
            if (!shape || !accepted(mask, filter))
                return;
            // The 2D world matrix is 3x3, so the third coordinate of 1 applies its translation;
            // the point's own z takes no part in the shape test.
            const Eigen::Vector3f local = transform.world().inverse() * Eigen::Vector3f(point.x(), point.y(), 1.f);
            std::optional<PointHit2D> hit = shape->intersect(local.head<2>());
            if (!hit)
                return;
            results.push_back(
                QueryResult2D { point.z() - transform.z, ecs::EntityRef { &world, entity }, std::move(*hit) });
        });
    sortByDistance(results);
    return results;
}

std::optional<QueryResult2D> queryPointNearest(
    ecs::World& world, const Eigen::Vector3f& point, const MaskFilter& filter)
{
    return first(queryPoint(world, point, filter));
}

// viewer.world must not be null, and the viewer needs a Camera besides its transform. Entities are
// kept only if they share a bit with the viewer's mask and also one with `bits`.
std::vector<QueryResult> pickAll(const ecs::EntityRef& viewer, const QPoint& point, std::uint32_t bits)
{
    ecs::World& world = *viewer.world;
    const ecs::Mask* viewerMask = world.registry.try_get<ecs::Mask>(viewer.entity);
    if (!viewerMask)
        return {}; // a viewer without a mask shares no bit with anything
    const MaskFilter filter = anyBitOfBoth(viewerMask->bits, bits);
    if (world.registry.has<ecs::Transform2D>(viewer.entity)) {
        // Depth 0 places the point on the camera's near plane, whose z is what queryPoint measures
        // layers from.
        const Eigen::Vector4f q = ecs::unproject(point, 0.f, viewer);
        return wrap(queryPoint(world, q.head<3>() / q.w(), filter));
    }
    return wrap(queryRay(world, ecs::cameraRay(point, viewer), filter));
}

std::optional<QueryResult> pick(const ecs::EntityRef& viewer, const QPoint& point, std::uint32_t bits)
{
    return first(pickAll(viewer, point, bits));
}

const ecs::EntityRef& entityOf(const QueryResult& result)
{
    // The reference points into `result`, so it must not be kept when a temporary is passed.
    return boost::apply_visitor(EntityOf(), result);
}

std::vector<ecs::EntityRef> camerasAt(ecs::World& world, const QPoint& point, std::uint32_t bits)
{
    std::vector<std::pair<std::int32_t, ecs::EntityRef>> found;
    world.registry.view<ecs::Mask, ecs::Camera>().each(
        [&](ecs::Entity entity, const ecs::Mask& mask, const ecs::Camera& camera) {
            if (mask.enabled && (mask.bits & bits) != 0 && camera.viewportContains(point.x(), point.y()))
                found.emplace_back(camera.order, ecs::EntityRef { &world, entity });
        });
    // Highest order first, the reverse of the drawing order in renderCameras, so the camera drawn
    // last is tried first. Equal orders have no fixed sequence.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<ecs::EntityRef> result;
    result.reserve(found.size());
    for (const auto& entry : found)
        result.push_back(entry.second);
    return result;
}

// Every requested bit must be present: 0b110 accepts 0b111 but not 0b100. With bits 0 each mask
// passes.
MaskFilter allBits(std::uint32_t bits)
{
    return [bits](const ecs::Mask& mask) { return (mask.bits & bits) == bits; };
}

// With bits 0 no mask passes, the opposite of allBits.
MaskFilter anyBit(std::uint32_t bits)
{
    return [bits](const ecs::Mask& mask) { return (mask.bits & bits) != 0; };
}

MaskFilter anyBitOfBoth(std::uint32_t first, std::uint32_t second)
{
    // The two overlaps may come from different bits: a mask of 0b11 passes for 0b01 and 0b10.
    return [first, second](const ecs::Mask& mask) { return (mask.bits & first) != 0 && (mask.bits & second) != 0; };
}

} // namespace CollisionSystem

// Solves for the points whose connecting segment is perpendicular to both lines. d1 and d2 must be
// unit vectors, since the formulas take their squared lengths as 1. For the x axis and a line
// through (2, -3, 1) along y, h is 0, e is -2 and f is -3, so t1 = 2 and t2 = 3, giving (2, 0, 0)
// and (2, 0, 1). The parameters may be negative, as these are lines and not rays.
std::optional<LineClosestPoints> closestPointsOfLines(
    const Eigen::Vector3f& o1, const Eigen::Vector3f& d1, const Eigen::Vector3f& o2, const Eigen::Vector3f& d2)
{
    const Eigen::Vector3f w = o1 - o2;
    const float h = -d1.dot(d2);
    // Near-parallel lines have no unique closest pair and would bring the divisor 1 - h * h to
    // zero. The negated form also rejects NaN.
    if (!(std::abs(h) < 0.99999988f))
        return std::nullopt;
    const float e = d1.dot(w);
    const float f = -d2.dot(w);
    const float den = 1.f - h * h;
    LineClosestPoints result;
    result.t1 = (f * h - e) / den;
    result.point1 = o1 + d1 * result.t1;
    result.t2 = (e * h - f) / den;
    result.point2 = o2 + d2 * result.t2;
    return result;
}

} // namespace Qvx
