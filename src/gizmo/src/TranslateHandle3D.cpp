#include "gizmo/src/TranslateHandle3D.h"

#include "gizmo/src/GizmoMeshPair.h"
#include "gizmo/src/HandleFunctions.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/World.h"

namespace Qvx {

TranslateHandle3D::TranslateHandle3D(
    ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local, int axis)
    : handleEntity_(world)
    , mesh_(pair.oglMesh(), bounds(pair))
    , local_(local)
    , axis_(axis)
{
    initHandleEntity(handleEntity_);
    ecs::Registry& registry = world.registry;
    registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
        handleEntity_.entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(&mesh_));
    registry.emplace<ecs::Handle<CollisionShape3D>>(
        handleEntity_.entity(), ecs::Handle<CollisionShape3D>::borrowed(pair.collisionShape.get()));
    mesh_.setColor(axisColor(0, axis_));
}

TranslateHandle3D::~TranslateHandle3D() = default;

void TranslateHandle3D::setAxis(int axis, const Eigen::Matrix4f& local)
{
    axis_ = axis;
    local_ = local;
}

void TranslateHandle3D::setEnabled(bool enabled)
{
    handleEntity_.world()->registry.get<ecs::Mask>(handleEntity_.entity()).enabled = enabled;
}

ecs::Entity TranslateHandle3D::entity() const
{
    return handleEntity_.entity();
}

void TranslateHandle3D::setHighlight(int state)
{
    mesh_.setColor(axisColor(state, axis_));
}

HandleAction TranslateHandle3D::action() const
{
    return Translate;
}

void TranslateHandle3D::setGizmoMatrix(const Eigen::Matrix4f& gizmo)
{
    handleEntity_.world()->registry.get<ecs::Transform<>>(handleEntity_.entity()).local = gizmo * local_;
}

std::optional<float> TranslateHandle3D::axisParameter(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) const
{
    const Eigen::Vector3f direction = axisDirection(context.space, start, axis_);
    if (direction.isZero())
        return std::nullopt;
    const Ray ray = ecs::cameraRay(mouse, camera);
    const std::optional<LineClosestPoints> closest
        = closestPointsOfLines(start.translation, direction, ray.origin, ray.direction);
    if (!closest)
        return std::nullopt;
    return closest->t1;
}

bool TranslateHandle3D::press(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    pressParameter_ = axisParameter(mouse, camera, start, context);
    return pressParameter_.has_value();
}

Transform3D TranslateHandle3D::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    const std::optional<float> t = axisParameter(mouse, camera, start, context);
    if (!t)
        return start;
    const float offset = *t - pressParameter_.value_or(0.f);
    Transform3D moved = start;
    moved.translation += axisDirection(context.space, start, axis_) * snapToStep(offset, context.step);
    return moved;
}

void TranslateHandle3D::release(const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    pressParameter_.reset();
}

} // namespace Qvx
