/*
 * Holds what a 3D gizmo needs whatever its handles are: the followed camera, the enabled flag, the
 * screen size and the map from entities to handles. Each matching draw event stores its camera and
 * then calls updateHandles, so sizes follow the view being drawn. pushToHandles passes the flag
 * and the gizmo matrix on to the registered handles.
 */
#include "gizmo/src/Manipulator3DCore.h"

#include "renderer/src/Camera.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/World.h"
#include "renderer/src/WorldMatrix.h"

#include <cmath>

namespace Qvx {

Manipulator3DCore::Manipulator3DCore(ecs::World& owner)
    : world(owner)
{
}

Manipulator3DCore::~Manipulator3DCore() = default;

float Manipulator3DCore::clampScreenSize(float size)
{
    // Written as a negated comparison so that NaN also ends up at 0.01.
    if (!(size > 0.01f))
        return 0.01f;
    return size >= 1.f ? 1.f : size;
}

bool Manipulator3DCore::storeEnabled(bool value)
{
    if (value == enabled)
        return false;
    enabled = value;
    return true;
}

std::optional<float> Manipulator3DCore::storeScreenSize(float size)
{
    // Compared after clamping: with 1 stored, a request for 5 changes nothing and returns none.
    const float clamped = clampScreenSize(size);
    if (clamped == screenSize)
        return std::nullopt;
    screenSize = clamped;
    return clamped;
}

void Manipulator3DCore::connectToViewers()
{
    connection.reset();
    connection = ecs::ScopedEventConnection::connect<ViewerAboutToDrawEvent, &Manipulator3DCore::onViewerAboutToDraw>(
        world.dispatcher, this);
}

void Manipulator3DCore::onViewerAboutToDraw(const ViewerAboutToDrawEvent& event)
{
    if (event.viewerKind != ecs::ViewerKind3D || (event.cameraLayers() & ecs::Scene3D) == 0)
        return;
    // Stored before updateHandles, because gizmoScale and pushToHandles both read the camera
    // through camera().
    followedCamera = event.camera;
    updateHandles();
}

const ecs::EntityRef* Manipulator3DCore::camera() const
{
    return followedCamera && followedCamera->valid() ? &*followedCamera : nullptr;
}

float Manipulator3DCore::gizmoScale(const Eigen::Vector3f& point) const
{
    const ecs::EntityRef* followed = camera();
    const ecs::Camera* component = followed ? world.registry.try_get<ecs::Camera>(followed->entity) : nullptr;
    if (!component)
        return 1.f;
    switch (component->kind) {
    case ecs::CameraProjection::Perspective: {
        const Eigen::Vector3f position = ecs::worldMatrix(*followed).block<3, 1>(0, 3);
        return screenSize * screenScale(component->fovY, position, point);
    }
    case ecs::CameraProjection::Orthographic:
        // Depends on the view width alone, not on the point: size 0.2 in a view 10 wide gives 2.
        return screenSize * component->width;
    default:
        return 1.f;
    }
}

void Manipulator3DCore::requestRedraw()
{
    world.dispatcher.trigger<RedrawEvent>(ecs::ViewerKind3D);
}

Handle3D* Manipulator3DCore::handleOf(const CollisionSystem::QueryResult& result) const
{
    const auto found = handleByEntity.find(CollisionSystem::entityOf(result).entity);
    return found == handleByEntity.end() ? nullptr : found->second;
}

void Manipulator3DCore::registerHandle(Handle3D& handle)
{
    // The map keeps a plain pointer, so the handle must outlive its entry and keep the same
    // entity.
    handleByEntity[handle.entity()] = &handle;
    world.registry.emplace_or_replace<ecs::Handle<InteractiveObject>>(
        handle.entity(), ecs::Handle<InteractiveObject>::borrowed(this));
}

void Manipulator3DCore::pushToHandles(const Eigen::Matrix4f& gizmo)
{
    // Until a valid camera is followed nothing is pushed, not even the enabled flag.
    if (!camera())
        return;
    for (const auto& entry : handleByEntity) {
        entry.second->setEnabled(enabled);
        // Disabled handles keep their old matrix and are placed again by the first push after
        // enabling.
        if (enabled)
            entry.second->setGizmoMatrix(gizmo);
    }
    requestRedraw();
}

std::optional<QCursor> Manipulator3DCore::cursor()
{
    return hoverCursor;
}

} // namespace Qvx
