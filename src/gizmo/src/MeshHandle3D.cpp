/*
 * Gives a gizmo handle its body: one entity that borrows the handle's own drawable mesh and the
 * pair's collision shape, so what is drawn and what is picked hang on the same transform. Colour
 * and placement arrive separately, through setHighlight and setGizmoMatrix, which read the axis
 * and the local matrix stored at that moment.
 */
#include "gizmo/src/MeshHandle3D.h"

#include "gizmo/src/GizmoMeshPair.h"
#include "gizmo/src/HandleFunctions.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/World.h"

namespace Qvx {

namespace {

Eigen::Vector4f handleColor(int state, int axis)
{
    // Axis 2 takes axisColor(state, 2); the -1 that PlaceOnMesh passes falls to the neutral
    // colours.
    return axis >= 0 && axis <= 2 ? axisColor(state, axis) : neutralColor(state);
}

} // namespace

MeshHandle3D::MeshHandle3D(ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local, int axis)
    : handleEntity_(world)
    , mesh_(pair.oglMesh(), bounds(pair))
    , local_(local)
    , axis_(axis)
{
    initHandleEntity(handleEntity_);
    ecs::Registry& registry = world.registry;
    // Borrowed because mesh_ is a member of this handle: the registry holds its address, so the
    // handle must stay where it is in memory.
    registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
        handleEntity_.entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(&mesh_));
    registry.emplace<ecs::Handle<CollisionShape3D>>(
        handleEntity_.entity(), ecs::Handle<CollisionShape3D>::borrowed(pair.collisionShape.get()));
    mesh_.setColor(handleColor(0, axis_));
}

MeshHandle3D::~MeshHandle3D() = default;

void MeshHandle3D::setAxis(int axis, const Eigen::Matrix4f& local)
{
    axis_ = axis;
    local_ = local;
}

void MeshHandle3D::setEnabled(bool enabled)
{
    handleEntity_.world()->registry.get<ecs::Mask>(handleEntity_.entity()).enabled = enabled;
}

ecs::Entity MeshHandle3D::entity() const
{
    return handleEntity_.entity();
}

void MeshHandle3D::setHighlight(int state)
{
    mesh_.setColor(handleColor(state, axis_));
}

void MeshHandle3D::setGizmoMatrix(const Eigen::Matrix4f& gizmo)
{
    // local_ acts first, within the gizmo's frame; the gizmo matrix then scales, turns and places
    // the result.
    handleEntity_.world()->registry.get<ecs::Transform<>>(handleEntity_.entity()).local = gizmo * local_;
}

} // namespace Qvx
