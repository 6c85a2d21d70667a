#include "gizmo/src/RotateHandle3D.h"

#include "gizmo/src/GizmoMeshPair.h"
#include "gizmo/src/HandleFunctions.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RayGeometry.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/World.h"

#include <Eigen/Geometry>

namespace Qvx {

namespace {

// Copy k of the quarter-ring turned by k quarter turns about y, the angle accumulated in single precision.
std::array<Eigen::Matrix4f, 4> quarterTurns()
{
    std::array<Eigen::Matrix4f, 4> turns;
    float angle = 0.f;
    for (Eigen::Matrix4f& turn : turns) {
        turn = Eigen::Matrix4f::Identity();
        turn.block<3, 3>(0, 0) = Eigen::AngleAxisf(angle, Eigen::Vector3f::UnitY()).toRotationMatrix();
        angle += 1.5707964f;
    }
    return turns;
}

} // namespace

RotateHandle3D::RotateHandle3D(ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local, int axis)
    : pickEntity_(world)
    , ringEntities_ { ecs::ScopedEntity(world), ecs::ScopedEntity(world), ecs::ScopedEntity(world),
        ecs::ScopedEntity(world) }
    , mesh_(pair.oglMesh(), bounds(pair))
    , local_(local)
    , axis_(axis)
{
    ecs::Registry& registry = world.registry;
    for (ecs::ScopedEntity& ring : ringEntities_) {
        initHandleEntity(ring);
        registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            ring.entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(&mesh_));
    }
    initHandleEntity(pickEntity_);
    registry.emplace<ecs::Handle<CollisionShape3D>>(
        pickEntity_.entity(), ecs::Handle<CollisionShape3D>::borrowed(pair.collisionShape.get()));
    mesh_.setColor(axisColor(0, axis_));
}

RotateHandle3D::~RotateHandle3D() = default;

void RotateHandle3D::setEnabled(bool enabled)
{
    ecs::Registry& registry = pickEntity_.world()->registry;
    registry.get<ecs::Mask>(pickEntity_.entity()).enabled = enabled;
    for (const ecs::ScopedEntity& ring : ringEntities_)
        registry.get<ecs::Mask>(ring.entity()).enabled = enabled;
}

ecs::Entity RotateHandle3D::entity() const
{
    return pickEntity_.entity();
}

void RotateHandle3D::setHighlight(int state)
{
    mesh_.setColor(axisColor(state, axis_));
}

HandleAction RotateHandle3D::action() const
{
    return Rotate;
}

void RotateHandle3D::setGizmoMatrix(const Eigen::Matrix4f& gizmo)
{
    ecs::Registry& registry = pickEntity_.world()->registry;
    const Eigen::Matrix4f placed = gizmo * local_;
    registry.get<ecs::Transform<>>(pickEntity_.entity()).local = placed;
    static const std::array<Eigen::Matrix4f, 4> turns = quarterTurns();
    for (size_t k = 0; k < ringEntities_.size(); ++k)
        registry.get<ecs::Transform<>>(ringEntities_[k].entity()).local = placed * turns[k];
}

bool RotateHandle3D::press(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    pressFrame_.reset();
    if (axis_ < 0 || axis_ > 2)
        return false;
    const Eigen::Vector3f normal = frameRotation(context.space, start).col(axis_);
    const Ray ray = ecs::cameraRay(mouse, camera);
    const auto hit = intersectRayPlane(start.translation, normal, ray.origin, ray.direction);
    if (!hit)
        return false;
    const Eigen::Vector3f r = hit->second - start.translation;
    if (r.squaredNorm() < 1e-6f)
        return false;
    pressFrame_ = PressFrame { hit->second, normal.cross(r).normalized() };
    return true;
}

Transform3D RotateHandle3D::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    if (!pressFrame_ || axis_ < 0 || axis_ > 2)
        return start;
    const Eigen::Vector3f normal = frameRotation(context.space, start).col(axis_);
    const std::optional<float> t = rayLineParameter(mouse, camera, pressFrame_->point, pressFrame_->tangent);
    if (!t)
        return start;
    return rotateAboutAxis(start, normal, snapToStep(*t, context.step));
}

void RotateHandle3D::release(const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    pressFrame_.reset();
}

} // namespace Qvx
