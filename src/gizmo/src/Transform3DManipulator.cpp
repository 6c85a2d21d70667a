/*
 * Builds the gizmo's handles from bundled meshes and runs them as one tool around a single
 * transform. A press stores the transform and picks the active handle; each move asks that handle
 * for a proposal based on the stored transform; the proposal passes the constraint, is compared
 * with the current value, and only a change moves the handles and is signalled. The public setters
 * store a value, signal it and, where the look depends on it, place the handles again. Everything
 * they share lives in the private implementation, which emits through its owner.
 */
#include "gizmo/src/Transform3DManipulator.h"

#include "gizmo/src/BiScaleHandle3D.h"
#include "gizmo/src/BiTranslateHandle3D.h"
#include "gizmo/src/CentralRotate3D.h"
#include "gizmo/src/CentreHandles.h"
#include "gizmo/src/GizmoMeshPair.h"
#include "gizmo/src/HandleFunctions.h"
#include "gizmo/src/Manipulator3DCore.h"
#include "gizmo/src/PlaceOnMesh.h"
#include "gizmo/src/RotateHandle3D.h"
#include "gizmo/src/ScaleHandle3D.h"
#include "gizmo/src/TranslateHandle3D.h"

#include <Eigen/Geometry>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <array>
#include <map>
#include <vector>

namespace Qvx {

namespace {

QUrl gizmoUrl(const char* name)
{
    return QUrl(QStringLiteral("qt:///gizmo/") + QLatin1String(name));
}

} // namespace

// Owns the handles and the meshes they draw. handleByEntity and linkedHandles hold plain pointers
// into handles, so they must not outlive its entries.
class Transform3DManipulator::Impl_ : public Manipulator3DCore
{
public:
    Impl_(Transform3DManipulator* facade, ecs::World& world)
        : Manipulator3DCore(world)
        , owner(facade)
        , axisLocalMatrices(Qvx::axisLocalMatrices())
    {
        // Start as null and stay so when a mesh pair fails to load. link() skips null targets, so
        // a missing mesh costs only its own handles and the rest of the gizmo still works.
        std::array<Handle3D*, 3> arrows {};
        std::array<Handle3D*, 3> rings {};
        std::array<Handle3D*, 3> scalers {};
        std::array<Handle3D*, 3> planeMovers {};
        std::array<Handle3D*, 3> planeScalers {};
        if (loadGizmoMeshPair(
                translateMeshes, gizmoUrl("gizmo_axis_translate.obj"), gizmoUrl("gizmo_axis_collision.obj"))) {
            for (int i = 0; i < 3; ++i)
                arrows[size_t(i)] = add<TranslateHandle3D>(translateMeshes, axisLocalMatrices[size_t(i)], i);
        }
        if (loadGizmoMeshPair(
                rotateMeshes, gizmoUrl("gizmo_axis_rotate_quarter.obj"), gizmoUrl("gizmo_axis_rotate_collision.obj"))) {
            for (int i = 0; i < 3; ++i)
                rings[size_t(i)] = add<RotateHandle3D>(rotateMeshes, axisLocalMatrices[size_t(i)], i);
        }
        if (loadGizmoMeshPair(scaleMeshes, gizmoUrl("gizmo_axis_scale.obj"), gizmoUrl("gizmo_axis_collision.obj"))) {
            for (int i = 0; i < 3; ++i)
                scalers[size_t(i)] = add<ScaleHandle3D>(scaleMeshes, axisLocalMatrices[size_t(i)], i);
        }
        const QUrl plateCollision = gizmoUrl("gizmo_double_axis_collision.obj");
        // Each plane handle draws both bars, so either both pairs load or no plane handle is made.
        // The two pairs use the same plate as their collision shape.
        const bool bars = loadGizmoMeshPair(biAxisMeshes[0], gizmoUrl("gizmo_double_axis_LX.obj"), plateCollision)
            && loadGizmoMeshPair(biAxisMeshes[1], gizmoUrl("gizmo_double_axis_LY.obj"), plateCollision);
        if (bars) {
            for (int i = 0; i < 3; ++i) {
                planeMovers[size_t(i)]
                    = add<BiTranslateHandle3D>(biAxisMeshes[0], biAxisMeshes[1], axisLocalMatrices[size_t(i)], i);
                // The plane handle of axis i spans the other two axes and lights up their arrows
                // with it: i = 0 links arrows 1 and 2, i = 2 links 0 and 1.
                link(planeMovers[size_t(i)], { arrows[size_t((i + 1) % 3)], arrows[size_t((i + 2) % 3)] });
            }
            for (int i = 0; i < 3; ++i) {
                planeScalers[size_t(i)]
                    = add<BiScaleHandle3D>(biAxisMeshes[0], biAxisMeshes[1], axisLocalMatrices[size_t(i)], i);
                link(planeScalers[size_t(i)], { scalers[size_t((i + 1) % 3)], scalers[size_t((i + 2) % 3)] });
            }
        }
        if (loadGizmoMesh(centerMeshes, gizmoUrl("gizmo_axis_center.obj"))) {
            Handle3D* uniform = add<UniformScaleHandle>(centerMeshes);
            // Plane scalers are listed beside the axis scalers because highlighting follows a link
            // one step only and would not reach them through another handle.
            link(uniform, { scalers[0], scalers[1], scalers[2], planeScalers[0], planeScalers[1], planeScalers[2] });
            Handle3D* mover = add<CameraTranslateHandle>(centerMeshes);
            link(mover, { arrows[0], arrows[1], arrows[2], planeMovers[0], planeMovers[1], planeMovers[2] });
        }
        // Takes no mesh from here, so it is created whatever failed to load above.
        Handle3D* trackball = add<CentralRotate3D>();
        link(trackball, { rings[0], rings[1], rings[2] });
        if (loadGizmoMeshPair(surfaceMeshes, gizmoUrl("gizmo_projection_surface.obj"),
                gizmoUrl("gizmo_projection_surface_collision.obj")))
            add<PlaceOnMesh>(surfaceMeshes, axisLocalMatrices[2]);
        // In ascending entity order, as the map holds them.
        for (const auto& entry : handleByEntity)
            registerHandle(*entry.second);
        connectToViewers();
    }

    ~Impl_() override
    {
        // Links and handles (with their entities) before the meshes they draw; the subscription goes last.
        linkedHandles.clear();
        // These maps point at handles that are about to be destroyed, so they are emptied before
        // the owning vector.
        handleByEntity.clear();
        activeHandle = nullptr;
        handles.clear();
        for (GizmoMeshPair* pair : { &surfaceMeshes, &centerMeshes, &scaleMeshes, &rotateMeshes, &biAxisMeshes[1],
                 &biAxisMeshes[0], &translateMeshes })
            reset(*pair);
        constraint = nullptr;
        followedCamera.reset();
    }

    // Creates a handle of type T with the world as its first argument and files it under its
    // entity, which is how a hit is traced back to it. The returned pointer stays valid while the
    // vector grows, since the vector holds unique_ptrs and not the handles themselves.
    template <typename T, typename... Args> Handle3D* add(Args&&... args)
    {
        handles.push_back(std::make_unique<T>(world, std::forward<Args>(args)...));
        Handle3D* handle = handles.back().get();
        handleByEntity[handle->entity()] = handle;
        return handle;
    }

    // Only handles that exist become link targets.
    void link(Handle3D* key, std::initializer_list<Handle3D*> targets)
    {
        for (Handle3D* target : targets) {
            if (target)
                linkedHandles.emplace(key, target);
        }
    }

    // Gives a handle and its direct link targets one highlight state: 0 is none, 1 hovered, 2
    // pressed. Links run one way, so hovering an arrow does not light the plane mover that links
    // to it. A null handle is ignored.
    void setHighlightLinked(Handle3D* handle, int state)
    {
        if (!handle)
            return;
        handle->setHighlight(state);
        const auto range = linkedHandles.equal_range(handle);
        for (auto it = range.first; it != range.second; ++it)
            it->second->setHighlight(state);
    }

    void clearHighlights()
    {
        for (const auto& handle : handles)
            handle->setHighlight(0);
    }

    DragContext dragContext(const Handle3D& handle, const QMouseEvent* event) const
    {
        // Read from the event at hand, so pressing or letting go of Shift in the middle of a drag
        // switches snapping at once. Without an event, or for an action outside the table, the
        // step is 0.
        const bool snapping = event && (event->modifiers() & Qt::ShiftModifier);
        const int action = handle.action();
        const float step = action >= 0 && action < int(stepTable.size()) ? stepTable[size_t(action)] : 0.f;
        return DragContext { space, snapping ? step : 0.f };
    }

    // Places and shows the handles from the current transform, tool action, space and size, so it
    // has to run after a change to one of these. Without a camera it returns early and leaves the
    // handles as they were.
    void updateHandles() override
    {
        if (!camera())
            return;
        const float s = gizmoScale(transform.translation);
        Eigen::Matrix4f worldFrame = Eigen::Matrix4f::Identity();
        // The frame holds the on-screen size and the position but not the object's own scale, so
        // the gizmo does not stretch with the object.
        worldFrame.block<3, 3>(0, 0) *= s;
        worldFrame.block<3, 1>(0, 3) = transform.translation;
        Eigen::Matrix4f objectFrame = worldFrame;
        objectFrame.block<3, 3>(0, 0) = transform.rotation * s;
        for (const auto& handle : handles) {
            const HandleAction action = handle->action();
            // Hidden handles keep an outdated matrix. That does no harm because changing the tool
            // action runs this method again and places the handles it reveals.
            const bool visible = enabled && action == toolAction;
            handle->setEnabled(visible);
            // Surface handles follow the object's rotation even when world space is chosen.
            if (visible)
                handle->setGizmoMatrix(action == Surface || space == ObjectSpace ? objectFrame : worldFrame);
        }
        requestRedraw();
    }

    // The one way to a new transform, for drags and for setTransform() alike. The constraint edits
    // a copy, so a proposal it turns back into the current value causes no redraw and no signal. A
    // transform with a NaN differs even from itself and passes the comparison every time.
    void apply(const Transform3D& proposed)
    {
        Transform3D candidate = proposed;
        if (constraint)
            constraint(candidate);
        if (candidate == transform)
            return;
        transform = candidate;
        // The handles move before the signal goes out, so a slot finds the gizmo already at the
        // new transform.
        updateHandles();
        emit owner->transformUpdated();
    }

    void hoverLeave() override
    {
        clearHighlights();
        requestRedraw();
    }

    void hoverMove(QMouseEvent*, const InteractiveHit&, const CollisionSystem::QueryResult& result) override
    {
        // Everything is cleared first, because the handle left behind may have lit others that the
        // new one does not link to.
        clearHighlights();
        setHighlightLinked(handleOf(result), 1);
        requestRedraw();
    }

    bool mousePress(QMouseEvent* event, const InteractiveHit&, const CollisionSystem::QueryResult& result) override
    {
        Handle3D* picked = handleOf(result);
        const ecs::EntityRef* followed = camera();
        // Without a followed camera there is no ray to press with.
        if (!picked || !followed || !event)
            return false;
        // The base for the whole drag. Each move starts again from it and not from the last
        // result, so rounding and snapping do not add up from event to event.
        pressTransform = transform;
        // A handle can refuse, as an arrow does when the pointer ray runs along its axis. Then no
        // drag begins and nothing is highlighted or signalled.
        if (!picked->press(event->pos(), *followed, pressTransform, dragContext(*picked, event)))
            return false;
        setHighlightLinked(picked, 2);
        activeHandle = picked;
        requestRedraw();
        // Sent once the active handle is set and before any move has changed the transform, so a
        // slot can still read the value from before the drag.
        emit owner->manipulationStarted();
        return true;
    }

    void mouseMove(QMouseEvent* event) override
    {
        const ecs::EntityRef* followed = camera();
        if (!activeHandle || !followed || !event)
            return;
        apply(activeHandle->drag(event->pos(), *followed, pressTransform, dragContext(*activeHandle, event)));
    }

    void mouseRelease(QMouseEvent* event) override
    {
        if (activeHandle)
            activeHandle->release(
                camera() ? *camera() : ecs::EntityRef(), pressTransform, dragContext(*activeHandle, event));
        activeHandle = nullptr;
    }

    Transform3DManipulator* owner;
    Transform3D transform;
    HandleAction toolAction = Translate;
    ManipulationSpace space = ObjectSpace;
    Transform3D pressTransform;
    std::function<void(Transform3D&)> constraint;
    std::array<Eigen::Matrix4f, 3> axisLocalMatrices;
    GizmoMeshPair translateMeshes;
    // Entry 0 is the LX bar and entry 1 the LY bar, shared by plane movers and plane scalers.
    std::array<GizmoMeshPair, 2> biAxisMeshes;
    GizmoMeshPair rotateMeshes;
    GizmoMeshPair scaleMeshes;
    GizmoMeshPair centerMeshes;
    GizmoMeshPair surfaceMeshes;
    std::vector<std::unique_ptr<Handle3D>> handles;
    // From a handle to the others that light up with it, with one entry for each target.
    std::multimap<Handle3D*, Handle3D*> linkedHandles;
    // Indexed by HandleAction; entry 4 serves a handle of no action.
    std::array<float, 5> stepTable { 0.1f, 0.7853982f, 0.1f, 0.f, 0.f };
};

Transform3DManipulator::Transform3DManipulator(ecs::World& world)
    : impl_(std::make_unique<Impl_>(this, world))
{
    // The signals' argument types under the names they are declared with, for queued connections and spies.
    static const bool registered = [] {
        qRegisterMetaType<ManipulationSpace>("Qvx::ManipulationSpace");
        qRegisterMetaType<HandleAction>("Qvx::HandleAction");
        return true;
    }();
    (void)registered;
}

// Defined here because unique_ptr needs the complete Impl_ to destroy it, and the header only
// declares that class.
Transform3DManipulator::~Transform3DManipulator() = default;

const Transform3D& Transform3DManipulator::transform() const
{
    return impl_->transform;
}

void Transform3DManipulator::setTransform(const Transform3D& transform)
{
    // apply() emits on this same object, so its signals are held back for the length of the call.
    // The handles are still moved.
    const QSignalBlocker blocker(this);
    impl_->apply(transform);
}

void Transform3DManipulator::setTransformConstraint(std::function<void(Transform3D&)> constraint)
{
    impl_->constraint = std::move(constraint);
}

bool Transform3DManipulator::isEnabled() const
{
    return impl_->enabled;
}

void Transform3DManipulator::setEnabled(bool enabled)
{
    if (!impl_->storeEnabled(enabled))
        return;
    emit enabledChanged(enabled);
    impl_->updateHandles();
}

float Transform3DManipulator::screenSize() const
{
    return impl_->screenSize;
}

void Transform3DManipulator::setScreenSize(float size)
{
    // An empty result means there is nothing to signal. Otherwise the signal carries the stored
    // value, which clamping can make different from the argument.
    const std::optional<float> stored = impl_->storeScreenSize(size);
    if (!stored)
        return;
    emit screenSizeChanged(*stored);
    impl_->updateHandles();
}

std::pair<float, float> Transform3DManipulator::screenSizeRange()
{
    return { 0.01f, 1.f };
}

ManipulationSpace Transform3DManipulator::manipulationSpace() const
{
    return impl_->space;
}

void Transform3DManipulator::setManipulationSpace(ManipulationSpace space)
{
    if (space == impl_->space)
        return;
    impl_->space = space;
    // The new space is stored before the signal, so a slot reads it back, but the handles are
    // placed only after the slots have run.
    emit manipulationSpaceChanged(space);
    impl_->updateHandles();
}

ManipulationSpace Transform3DManipulator::nextManipulationSpace(ManipulationSpace current)
{
    return current == ObjectSpace ? WorldSpace : ObjectSpace;
}

HandleAction Transform3DManipulator::toolAction() const
{
    return impl_->toolAction;
}

void Transform3DManipulator::setToolAction(HandleAction action)
{
    if (action == impl_->toolAction)
        return;
    impl_->toolAction = action;
    emit toolActionChanged(action);
    impl_->updateHandles();
}

float Transform3DManipulator::gridStepSize() const
{
    return impl_->stepTable[Translate];
}

void Transform3DManipulator::setGridStepSize(float step)
{
    // NaN compares unequal, so it is stored and signalled.
    if (step == impl_->stepTable[Translate])
        return;
    // One grid step serves both moving and scaling. The handles need no update, since the step is
    // first read when a drag context is made.
    impl_->stepTable[Scale] = step;
    impl_->stepTable[Translate] = step;
    emit gridStepSizeChanged(step);
}

int Transform3DManipulator::angleStepSize() const
{
    // The initial step of 0.7853982 radians reads as 45.
    return int(impl_->stepTable[Rotate] * 57.29578f);
}

void Transform3DManipulator::setAngleStepSize(int degrees)
{
    const float radians = float(degrees) * 0.017453292f;
    // Compared in radians, as stored, while the signal passes on the degrees the caller gave.
    if (radians == impl_->stepTable[Rotate])
        return;
    impl_->stepTable[Rotate] = radians;
    emit angleStepSizeChanged(degrees);
}

} // namespace Qvx
