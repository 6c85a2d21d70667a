/*
 * Shows a plane as one arrow handle and lets the mouse slide it, keeping a transform whose
 * translation is a point of the plane and whose third rotation column is its normal. A press saves
 * the transform, each move hands the handle that saved start with the current pointer, and apply
 * stores the outcome, updates the handle and emits planeChanged. Setters for the plane go through
 * the same apply with the facade's signals blocked. If the mesh pair does not load there is no
 * handle, yet the plane can still be set and read.
 */
#include "gizmo/src/PlaneManipulator.h"

#include "gizmo/src/GizmoMeshPair.h"
#include "gizmo/src/Manipulator3DCore.h"
#include "gizmo/src/TranslateHandle3D.h"

#include <Eigen/Geometry>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <cmath>

namespace Qvx {

class PlaneManipulator::Impl_ : public Manipulator3DCore
{
public:
    Impl_(PlaneManipulator* facade, ecs::World& world)
        : Manipulator3DCore(world)
        , owner(facade)
    {
        if (loadGizmoMeshPair(meshPair, QUrl(QStringLiteral("qt:///gizmo/gizmo_axis_symmetry.obj")),
                QUrl(QStringLiteral("qt:///gizmo/gizmo_axis_symmetry_collision.obj")))) {
            // Axis 2 is the gizmo's z, which updateHandles turns onto the plane normal.
            handle = std::make_unique<TranslateHandle3D>(world, meshPair, Eigen::Matrix4f::Identity(), 2);
            registerHandle(*handle);
        }
        connectToViewers();
    }

    ~Impl_() override
    {
        // The handle and its entity before the meshes it draws; the subscription ends with the guard.
        handleByEntity.clear();
        // Points at the object handle owns, so it is cleared before that object goes.
        activeHandle = nullptr;
        handle.reset();
        reset(meshPair);
        hoverCursor.reset();
        followedCamera.reset();
    }

    // Snapping while Shift is held, read from each event.
    DragContext dragContext(const QMouseEvent* event) const
    {
        // A null event counts as Shift not held; the step of 0 then turns snapping off.
        const bool snapping = event && (event->modifiers() & Qt::ShiftModifier);
        return DragContext { ObjectSpace, snapping ? gridStepSize : 0.f };
    }

    void updateHandles() override
    {
        Eigen::Matrix4f gizmo = Eigen::Matrix4f::Identity();
        // The size comes from gizmoScale alone; transform.scale is left out, so it cannot stretch
        // the arrow.
        gizmo.block<3, 3>(0, 0) = transform.rotation * gizmoScale(transform.translation);
        gizmo.block<3, 1>(0, 3) = transform.translation;
        pushToHandles(gizmo);
    }

    void apply(const Transform3D& value)
    {
        // A drag step that returns the same transform emits no planeChanged and asks for no
        // redraw.
        if (value == transform)
            return;
        transform = value;
        updateHandles();
        emit owner->planeChanged();
    }

    void setHighlights(Handle3D* hovered)
    {
        // Back to state 0 first, so that a null argument leaves the handle unlit.
        if (handle)
            handle->setHighlight(0);
        if (hovered)
            hovered->setHighlight(1);
    }

    void hoverLeave() override
    {
        hoverCursor.reset();
        setHighlights(nullptr);
        requestRedraw();
    }

    void hoverMove(QMouseEvent*, const InteractiveHit&, const CollisionSystem::QueryResult& result) override
    {
        hoverCursor = QCursor(Qt::ArrowCursor);
        setHighlights(handleOf(result));
        requestRedraw();
    }

    bool mousePress(QMouseEvent* event, const InteractiveHit&, const CollisionSystem::QueryResult& result) override
    {
        Handle3D* picked = handleOf(result);
        const ecs::EntityRef* followed = camera();
        if (!picked || !followed || !event)
            return false;
        // The start for every move of this drag; it stays fixed while transform itself moves on,
        // so one step's result is not the next step's start.
        pressTransform = transform;
        // Only an accepted press sets activeHandle, and without it mouseMove does nothing.
        if (!picked->press(event->pos(), *followed, pressTransform, dragContext(event)))
            return false;
        picked->setHighlight(2);
        activeHandle = picked;
        requestRedraw();
        return true;
    }

    void mouseMove(QMouseEvent* event) override
    {
        const ecs::EntityRef* followed = camera();
        if (!activeHandle || !followed || !event)
            return;
        apply(activeHandle->drag(event->pos(), *followed, pressTransform, dragContext(event)));
    }

    void mouseRelease(QMouseEvent* event) override
    {
        // The followed camera may be gone by now. The handle still gets its release, with an empty
        // reference, so that its drag can end.
        if (activeHandle)
            activeHandle->release(camera() ? *camera() : ecs::EntityRef(), pressTransform, dragContext(event));
        activeHandle = nullptr;
    }

    PlaneManipulator* owner;
    GizmoMeshPair meshPair;
    std::unique_ptr<TranslateHandle3D> handle;
    Transform3D transform;
    Transform3D pressTransform;
    float gridStepSize = 0.1f;
};

PlaneManipulator::PlaneManipulator(ecs::World& world)
    : impl_(std::make_unique<Impl_>(this, world))
{
}

PlaneManipulator::~PlaneManipulator() = default;

Transform3D PlaneManipulator::transform() const
{
    return impl_->transform;
}

void PlaneManipulator::setTransform(const Transform3D& transform)
{
    // apply emits planeChanged from this object; the blocker silences it and restores the former
    // state on return. An editor that sets the plane in answer to planeChanged therefore starts no
    // loop.
    const QSignalBlocker blocker(this);
    impl_->apply(transform);
}

Eigen::Vector4f PlaneManipulator::plane() const
{
    const Eigen::Vector3f normal = impl_->transform.rotation.col(2);
    // Points x of the plane satisfy n . x = n . t, so w is -n . t: normal +z with translation (0,
    // 0, 3) gives (0, 0, 1, -3).
    return Eigen::Vector4f(normal.x(), normal.y(), normal.z(), -normal.dot(impl_->transform.translation));
}

void PlaneManipulator::setPlane(const Eigen::Vector4f& plane)
{
    const Eigen::Vector3f normal = plane.head<3>();
    const float squared = normal.squaredNorm();
    // Written as a negation so that NaN, which fails every comparison, is caught too; isfinite
    // stops a squared length that overflowed to infinity.
    if (!(squared > 0.f) || !std::isfinite(squared))
        return;
    Transform3D value;
    value.rotation
        = Eigen::Quaternionf::FromTwoVectors(Eigen::Vector3f::UnitZ(), normal.normalized()).toRotationMatrix();
    // For (0, 0, 2, -6) the squared length is 4 and the point is 6 * (0, 0, 2) / 4 = (0, 0, 3);
    // plane() then returns (0, 0, 1, -3), the same plane with a unit normal.
    value.translation = -plane.w() * normal / squared;
    setTransform(value);
}

bool PlaneManipulator::isEnabled() const
{
    return impl_->enabled;
}

void PlaneManipulator::setEnabled(bool enabled)
{
    if (!impl_->storeEnabled(enabled))
        return;
    emit enabledChanged(enabled);
    impl_->updateHandles();
}

float PlaneManipulator::screenSize() const
{
    return impl_->screenSize;
}

void PlaneManipulator::setScreenSize(float size)
{
    const std::optional<float> stored = impl_->storeScreenSize(size);
    if (!stored)
        return;
    emit screenSizeChanged(*stored);
    impl_->updateHandles();
}

float PlaneManipulator::gridStepSize() const
{
    return impl_->gridStepSize;
}

void PlaneManipulator::setGridStepSize(float step)
{
    if (step == impl_->gridStepSize)
        return;
    // No handle update follows: the step is not drawn and only enters through dragContext at the
    // next mouse event.
    impl_->gridStepSize = step;
    emit gridStepSizeChanged(step);
}

} // namespace Qvx
