#pragma once

// Picking: which entities of a viewport world lie under a ray, a 2D point or a window point. Stateless
// functions on the world's GUI thread; a miss is an empty result and logs nothing.

#include "renderer/src/EntityRef.h"
#include "renderer/src/Ray.h"
#include "renderer/src/SurfaceHit.h"

#include <Eigen/Core>
#include <QPoint>
#include <boost/variant.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Qvx {
namespace ecs {
struct Mask;
struct World;
} // namespace ecs

namespace CollisionSystem {

// Accepts or rejects an entity by its mask; an empty filter accepts every mask.
using MaskFilter = std::function<bool(const ecs::Mask&)>;

struct QueryResult3D
{
    float distance = 0.f; // world distance from the ray origin to the hit
    ecs::EntityRef entity;
    SurfaceHit surface; // as the shape returned it: in the entity's local frame
};

struct QueryResult2D
{
    float distance = 0.f; // the query point's z minus the entity's Transform2D z
    ecs::EntityRef entity;
    PointHit2D hit; // as the shape returned it
};

// Alternative 0: a 2D result, alternative 1: a 3D result.
using QueryResult = boost::variant<QueryResult2D, QueryResult3D>;

// The entities with Mask, Transform and Handle<CollisionShape3D> whose shape the world ray hits, nearest first.
// The ray reaches each shape in the entity's local frame, its direction not renormalised.
std::vector<QueryResult3D> queryRay(ecs::World& world, const Ray& ray, const MaskFilter& filter);
std::optional<QueryResult3D> queryRayNearest(ecs::World& world, const Ray& ray, const MaskFilter& filter);

// The entities with Mask, Transform2D and Handle<CollisionShape2D> whose shape contains the point (world x,
// y), ordered by ascending (point z - entity z): with the viewer's near plane as z, the nearest first.
std::vector<QueryResult2D> queryPoint(ecs::World& world, const Eigen::Vector3f& point, const MaskFilter& filter);
std::optional<QueryResult2D> queryPointNearest(
    ecs::World& world, const Eigen::Vector3f& point, const MaskFilter& filter);

// Picks through a viewer camera (Camera, Mask and a transform): entities sharing a bit with the viewer's own
// mask and one with `bits`. In 2D when the viewer has a Transform2D, else in 3D; nearest first.
std::vector<QueryResult> pickAll(const ecs::EntityRef& viewer, const QPoint& point, std::uint32_t bits);
std::optional<QueryResult> pick(const ecs::EntityRef& viewer, const QPoint& point, std::uint32_t bits);

const ecs::EntityRef& entityOf(const QueryResult& result);

// The enabled cameras sharing a bit with `bits` whose viewport contains the point (edges included),
// larger Camera::order first.
std::vector<ecs::EntityRef> camerasAt(ecs::World& world, const QPoint& point, std::uint32_t bits);

// (m.bits & b) == b: b = 0 accepts every mask.
MaskFilter allBits(std::uint32_t bits);
// (m.bits & b) != 0: b = 0 accepts none.
MaskFilter anyBit(std::uint32_t bits);
// A bit of each set.
MaskFilter anyBitOfBoth(std::uint32_t first, std::uint32_t second);

} // namespace CollisionSystem

// The mutually closest points of two infinite lines, as parameters along each and points.
struct LineClosestPoints
{
    float t1 = 0.f;
    Eigen::Vector3f point1 = Eigen::Vector3f::Zero();
    float t2 = 0.f;
    Eigen::Vector3f point2 = Eigen::Vector3f::Zero();
};

// Lines through o1 along unit d1 and through o2 along unit d2; none when they are parallel or opposite
// (|d1 . d2| at least 1 - 2^-23).
std::optional<LineClosestPoints> closestPointsOfLines(
    const Eigen::Vector3f& o1, const Eigen::Vector3f& d1, const Eigen::Vector3f& o2, const Eigen::Vector3f& d2);

} // namespace Qvx
