#pragma once

// What the plane and axis manipulators share as the private side of their facades: they are the interactive
// object of their handles' entities, follow the camera of the 3D viewer through ViewerAboutToDrawEvent, keep
// their gizmo at a constant size on screen, ask the 3D viewers to redraw, map picked entities to handles and
// show the arrow cursor over a handle. GUI thread only, like the world.

#include "gizmo/src/Handle3D.h"
#include "renderer/src/Events.h"
#include "renderer/src/InteractiveObject.h"
#include "renderer/src/ScopedEventConnection.h"

#include <QCursor>
#include <QObject>
#include <map>
#include <optional>

namespace Qvx {

namespace ecs {
struct World;
}

class Manipulator3DCore : public QObject, public InteractiveObject
{
    Q_OBJECT
    Q_INTERFACES(Qvx::InteractiveObject)

public:
    explicit Manipulator3DCore(ecs::World& world);
    ~Manipulator3DCore() override;

    // A value not above 0.01 (or NaN) gives 0.01, one not below 1 gives 1.
    static float clampScreenSize(float size);
    // What the facades' setters share: store a differing value and say so (the size clamped first), so that
    // the facade emits its signal and then updates the handles.
    bool storeEnabled(bool value);
    std::optional<float> storeScreenSize(float size);

    // Follows the event's camera when it is a 3D viewer's (kind 2) and sees the 3D scene (Scene3D), then
    // updates the handles; ignores every other event.
    void onViewerAboutToDraw(const ViewerAboutToDrawEvent& event);
    // The scale that keeps the unit gizmo at the point screenSize of the view's height (perspective) or width
    // (orthographic); 1 for another projection or without a camera.
    float gizmoScale(const Eigen::Vector3f& point) const;
    // Publishes RedrawEvent for the 3D viewers.
    void requestRedraw();
    // The followed camera while it exists.
    const ecs::EntityRef* camera() const;

    // The handle of a picked entity, or null.
    Handle3D* handleOf(const CollisionSystem::QueryResult& result) const;
    // Enters the handle in the map and routes its entity's input here.
    void registerHandle(Handle3D& handle);

    // Without a followed camera nothing happens; else every handle is enabled or disabled, placed by
    // `gizmo` while enabled, and a redraw asked for.
    void pushToHandles(const Eigen::Matrix4f& gizmo);

    std::optional<QCursor> cursor() override;

    ecs::World& world;
    ecs::ScopedEventConnection connection;
    std::optional<ecs::EntityRef> followedCamera;
    std::optional<QCursor> hoverCursor;
    std::map<ecs::Entity, Handle3D*> handleByEntity;
    Handle3D* activeHandle = nullptr;
    bool enabled = false;
    float screenSize = 0.4f;

protected:
    // Subscribes onViewerAboutToDraw; called last in the manipulator's construction.
    void connectToViewers();
    // Builds the gizmo matrix and calls pushToHandles.
    virtual void updateHandles() = 0;
};

} // namespace Qvx
