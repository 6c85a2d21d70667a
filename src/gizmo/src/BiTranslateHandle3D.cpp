#include "gizmo/src/BiTranslateHandle3D.h"

#include "gizmo/src/GizmoMeshPair.h"
#include "gizmo/src/HandleFunctions.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RayGeometry.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/World.h"

namespace Qvx {

BiTranslateHandle3D::BiTranslateHandle3D(
    ecs::World& world, const GizmoMeshPair& first, const GizmoMeshPair& second, const Eigen::Matrix4f& local, int axis)
    : pickEntity_(world)
    , barEntities_ { ecs::ScopedEntity(world), ecs::ScopedEntity(world) }
    , bars_ { RenderableMesh(first.oglMesh(), bounds(first)), RenderableMesh(second.oglMesh(), bounds(second)) }
    , local_(local)
    , axis_(axis)
{
    ecs::Registry& registry = world.registry;
    initHandleEntity(pickEntity_);
    registry.emplace<ecs::Handle<CollisionShape3D>>(
        pickEntity_.entity(), ecs::Handle<CollisionShape3D>::borrowed(first.collisionShape.get()));
    for (size_t i = 0; i < 2; ++i) {
        initHandleEntity(barEntities_[i]);
        registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            barEntities_[i].entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(&bars_[i]));
    }
    bars_[0].setColor(axisColor(0, (axis_ + 1) % 3));
    bars_[1].setColor(axisColor(0, (axis_ + 2) % 3));
}

BiTranslateHandle3D::~BiTranslateHandle3D() = default;

template <typename Function> void BiTranslateHandle3D::forEachEntity(Function function)
{
    ecs::Registry& registry = pickEntity_.world()->registry;
    for (const ecs::ScopedEntity* entity : { &pickEntity_, &barEntities_[0], &barEntities_[1] })
        function(registry, entity->entity());
}

void BiTranslateHandle3D::setAxis(int axis, const Eigen::Matrix4f& local)
{
    axis_ = axis;
    local_ = local;
}

void BiTranslateHandle3D::setEnabled(bool enabled)
{
    forEachEntity([enabled](ecs::Registry& registry, ecs::Entity e) { registry.get<ecs::Mask>(e).enabled = enabled; });
}

ecs::Entity BiTranslateHandle3D::entity() const
{
    return pickEntity_.entity();
}

void BiTranslateHandle3D::setHighlight(int state)
{
    bars_[0].setColor(axisColor(state, (axis_ + 1) % 3));
    bars_[1].setColor(axisColor(state, (axis_ + 2) % 3));
}

HandleAction BiTranslateHandle3D::action() const
{
    return Translate;
}

void BiTranslateHandle3D::setGizmoMatrix(const Eigen::Matrix4f& gizmo)
{
    const Eigen::Matrix4f placed = gizmo * local_;
    forEachEntity(
        [&placed](ecs::Registry& registry, ecs::Entity e) { registry.get<ecs::Transform<>>(e).local = placed; });
}

std::optional<Eigen::Vector3f> BiTranslateHandle3D::planeHit(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) const
{
    const Eigen::Vector3f normal = axisDirection(context.space, start, axis_);
    const Ray ray = ecs::cameraRay(mouse, camera);
    const auto hit = intersectRayPlane(start.translation, normal, ray.origin, ray.direction);
    if (!hit)
        return std::nullopt;
    return hit->second;
}

bool BiTranslateHandle3D::press(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    pressPoint_ = planeHit(mouse, camera, start, context);
    return pressPoint_.has_value();
}

Transform3D BiTranslateHandle3D::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    const std::optional<Eigen::Vector3f> hit = planeHit(mouse, camera, start, context);
    if (!hit)
        return start;
    const Eigen::Vector3f u = axisDirection(context.space, start, (axis_ + 1) % 3);
    const Eigen::Vector3f v = axisDirection(context.space, start, (axis_ + 2) % 3);
    const Eigen::Vector3f delta = *hit - pressPoint_.value_or(*hit);
    Transform3D moved = start;
    moved.translation += u * snapToStep(delta.dot(u), context.step) + v * snapToStep(delta.dot(v), context.step);
    return moved;
}

void BiTranslateHandle3D::release(const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    pressPoint_.reset();
}

} // namespace Qvx
