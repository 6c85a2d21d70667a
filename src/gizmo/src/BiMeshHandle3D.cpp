/*
 * Keeps three entities in step for one handle: one that is picked and two that are drawn. Enabling
 * and placement go through forEachEntity, so the pickable shape stays where the bars are seen.
 * Colour belongs to the bars alone, and derived classes add the press and drag behaviour.
 */
#include "gizmo/src/BiMeshHandle3D.h"

#include "gizmo/src/GizmoMeshPair.h"
#include "gizmo/src/HandleFunctions.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/World.h"

namespace Qvx {

BiMeshHandle3D::BiMeshHandle3D(
    ecs::World& world, const GizmoMeshPair& first, const GizmoMeshPair& second, const Eigen::Matrix4f& local, int axis)
    : pickEntity_(world)
    , barEntities_ { ecs::ScopedEntity(world), ecs::ScopedEntity(world) }
    , bars_ { RenderableMesh(first.oglMesh(), bounds(first)), RenderableMesh(second.oglMesh(), bounds(second)) }
    , local_(local)
    , axis_(axis)
{
    ecs::Registry& registry = world.registry;
    initHandleEntity(pickEntity_);
    // Borrowed, not owned: the shape stays the property of the first mesh pair.
    registry.emplace<ecs::Handle<CollisionShape3D>>(
        pickEntity_.entity(), ecs::Handle<CollisionShape3D>::borrowed(first.collisionShape.get()));
    for (size_t i = 0; i < 2; ++i) {
        initHandleEntity(barEntities_[i]);
        // The registry keeps the address of the bar inside this object, so the handle must not be
        // moved in memory while its entities exist.
        registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            barEntities_[i].entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(&bars_[i]));
    }
    setHighlight(0);
}

BiMeshHandle3D::~BiMeshHandle3D() = default;

template <typename Function> void BiMeshHandle3D::forEachEntity(Function function)
{
    ecs::Registry& registry = pickEntity_.world()->registry;
    for (const ecs::ScopedEntity* entity : { &pickEntity_, &barEntities_[0], &barEntities_[1] })
        function(registry, entity->entity());
}

void BiMeshHandle3D::setAxis(int axis, const Eigen::Matrix4f& local)
{
    axis_ = axis;
    local_ = local;
}

void BiMeshHandle3D::setEnabled(bool enabled)
{
    forEachEntity([enabled](ecs::Registry& registry, ecs::Entity e) { registry.get<ecs::Mask>(e).enabled = enabled; });
}

ecs::Entity BiMeshHandle3D::entity() const
{
    return pickEntity_.entity();
}

void BiMeshHandle3D::setHighlight(int state)
{
    // For axis 1, bar 0 takes the colour of axis 2 and bar 1 that of axis 0. The colours are
    // computed only here, so a new axis shows after the next call.
    bars_[0].setColor(axisColor(state, (axis_ + 1) % 3));
    bars_[1].setColor(axisColor(state, (axis_ + 2) % 3));
}

void BiMeshHandle3D::setGizmoMatrix(const Eigen::Matrix4f& gizmo)
{
    // The local matrix acts first, orienting the mesh for its axis; the gizmo matrix then scales
    // and positions it.
    const Eigen::Matrix4f placed = gizmo * local_;
    forEachEntity(
        [&placed](ecs::Registry& registry, ecs::Entity e) { registry.get<ecs::Transform<>>(e).local = placed; });
}

} // namespace Qvx
