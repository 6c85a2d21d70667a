/*
 * Moves one base point in the plane perpendicular to a chosen world axis by routing mouse events
 * to three handles, two arrows and a corner. A press freezes the base and asks the picked handle
 * to accept; each later move asks that handle for a full displacement from the frozen base, and
 * applyBase stores the result, places the handles again and emits baseChanged. The public setters
 * go through the same Impl_ state, so the handles follow a change whether it comes from the
 * pointer or from the editor. Handles exist only when their meshes load, so code that reaches them
 * directly checks for null.
 */
#include "gizmo/src/AxisManipulator.h"

#include "data/src/DataValueMetaTypes.h"
#include "gizmo/src/BiTranslateHandle3D.h"
#include "gizmo/src/GizmoMeshPair.h"
#include "gizmo/src/HandleFunctions.h"
#include "gizmo/src/Manipulator3DCore.h"
#include "gizmo/src/TranslateHandle3D.h"

#include <Eigen/Geometry>
#include <QMouseEvent>
#include <array>

namespace Qvx {

class AxisManipulator::Impl_ : public Manipulator3DCore
{
public:
    Impl_(AxisManipulator* facade, ecs::World& world)
        : Manipulator3DCore(world)
        , owner(facade)
        , axisLocalMatrices(Qvx::axisLocalMatrices())
    {
        const QUrl arrow(QStringLiteral("qt:///gizmo/gizmo_axis_translate.obj"));
        const QUrl arrowCollision(QStringLiteral("qt:///gizmo/gizmo_axis_collision.obj"));
        const QUrl cornerCollision(QStringLiteral("qt:///gizmo/gizmo_double_axis_collision.obj"));
        const bool arrows = loadGizmoMeshPair(arrowMeshPair, arrow, arrowCollision);
        const bool corner = loadGizmoMeshPair(cornerMeshPairs[0],
                                QUrl(QStringLiteral("qt:///gizmo/gizmo_double_axis_LX.obj")), cornerCollision)
            && loadGizmoMeshPair(
                cornerMeshPairs[1], QUrl(QStringLiteral("qt:///gizmo/gizmo_double_axis_LY.obj")), cornerCollision);
        // Arrows and corner are built independently, so a failed load of one set still leaves the
        // other usable.
        if (arrows) {
            // The two axes of the plane follow the normal cyclically: axis 0 gives 1 and 2, axis 2
            // gives 0 and 1. The same order is used in reaim and for the bar colours of the corner
            // handle.
            const int a1 = int(axis + 1) % 3;
            const int a2 = int(axis + 2) % 3;
            firstArrow = std::make_unique<TranslateHandle3D>(world, arrowMeshPair, axisLocalMatrices[a1], a1);
            secondArrow = std::make_unique<TranslateHandle3D>(world, arrowMeshPair, axisLocalMatrices[a2], a2);
            registerHandle(*firstArrow);
            registerHandle(*secondArrow);
        }
        if (corner) {
            cornerHandle = std::make_unique<BiTranslateHandle3D>(
                world, cornerMeshPairs[0], cornerMeshPairs[1], axisLocalMatrices[axis], int(axis));
            registerHandle(*cornerHandle);
        }
        connectToViewers();
    }

    // Teardown runs from users to owners. The raw pointers in handleByEntity and activeHandle go
    // first, then the handles, and the mesh pairs last, because the corner handle borrows its
    // collision shape from a pair.
    ~Impl_() override
    {
        handleByEntity.clear();
        activeHandle = nullptr;
        cornerHandle.reset();
        secondArrow.reset();
        firstArrow.reset();
        reset(cornerMeshPairs[1]);
        reset(cornerMeshPairs[0]);
        reset(arrowMeshPair);
        hoverCursor.reset();
        followedCamera.reset();
    }

    void updateHandles() override
    {
        // The scale is taken at the base, so it has to be computed again each time the base moves.
        // It multiplies only the 3x3 part, which leaves the translation column free to hold the
        // base itself.
        Eigen::Matrix4f gizmo = Eigen::Matrix4f::Identity();
        gizmo.block<3, 3>(0, 0) *= gizmoScale(base);
        gizmo.block<3, 1>(0, 3) = base;
        pushToHandles(gizmo);
    }

    void applyBase(const Float3& value)
    {
        // An unchanged value stops here, so an editor that writes the base back on baseChanged
        // does not start an endless round of signals.
        if (value == base)
            return;
        base = value;
        updateHandles();
        emit owner->baseChanged(base);
    }

    // Changes which axis each handle serves without redrawing it: the corner's colours and entity
    // transforms stay old until a highlight call and updateHandles follow, as setAxis arranges.
    void reaim()
    {
        const int a1 = int(axis + 1) % 3;
        const int a2 = int(axis + 2) % 3;
        if (firstArrow)
            firstArrow->setAxis(a1, axisLocalMatrices[a1]);
        if (secondArrow)
            secondArrow->setAxis(a2, axisLocalMatrices[a2]);
        if (cornerHandle)
            cornerHandle->setAxis(int(axis), axisLocalMatrices[axis]);
    }

    // The corner handle lights the two arrows with it.
    void setHighlight(Handle3D* handle, int state)
    {
        if (!handle)
            return;
        handle->setHighlight(state);
        if (handle == cornerHandle.get()) {
            if (firstArrow)
                firstArrow->setHighlight(state);
            if (secondArrow)
                secondArrow->setHighlight(state);
        }
    }

    void clearHighlights()
    {
        for (const auto& entry : handleByEntity)
            entry.second->setHighlight(0);
    }

    // The drag starts from the base with world axes, never snapped.
    Transform3D dragStart() const
    {
        Transform3D start;
        // Uses the base saved at the press, not the current one, because handles return the whole
        // displacement since the press. With a base of 0 pressed at 1, pointer positions 3 and
        // then 4 give 2 and then 3; starting from the current base would give 5.
        start.translation = basePressPosition;
        return start;
    }
    static DragContext dragContext() { return DragContext { WorldSpace, 0.f }; }

    void hoverLeave() override
    {
        hoverCursor.reset();
        clearHighlights();
        requestRedraw();
    }

    void hoverMove(QMouseEvent*, const InteractiveHit&, const CollisionSystem::QueryResult& result) override
    {
        hoverCursor = QCursor(Qt::ArrowCursor);
        // Clearing before lighting turns off the handle the pointer has just left, and the arrows
        // that were lit along with the corner.
        clearHighlights();
        setHighlight(handleOf(result), 2);
        requestRedraw();
    }

    bool mousePress(QMouseEvent* event, const InteractiveHit&, const CollisionSystem::QueryResult& result) override
    {
        Handle3D* picked = handleOf(result);
        const ecs::EntityRef* followed = camera();
        if (!picked || !followed || !event)
            return false;
        // Must come before press, since dragStart reads it.
        basePressPosition = base;
        if (!picked->press(event->pos(), *followed, dragStart(), dragContext()))
            return false;
        setHighlight(picked, 2);
        // Set only once the handle has accepted the press, so a refused press does not start a
        // drag.
        activeHandle = picked;
        requestRedraw();
        return true;
    }

    void mouseMove(QMouseEvent* event) override
    {
        const ecs::EntityRef* followed = camera();
        if (!activeHandle || !followed || !event)
            return;
        // A corner drag whose ray misses the plane returns its start, which puts the base back
        // where it was at the press.
        applyBase(activeHandle->drag(event->pos(), *followed, dragStart(), dragContext()).translation);
    }

    void mouseRelease(QMouseEvent*) override
    {
        // The camera may have gone during the drag; the handle is still released, with an empty
        // reference, so that it can drop its press state.
        if (activeHandle)
            activeHandle->release(camera() ? *camera() : ecs::EntityRef(), dragStart(), dragContext());
        activeHandle = nullptr;
    }

    AxisManipulator* owner;
    GizmoMeshPair arrowMeshPair;
    std::array<GizmoMeshPair, 2> cornerMeshPairs;
    std::array<Eigen::Matrix4f, 3> axisLocalMatrices;
    std::unique_ptr<TranslateHandle3D> firstArrow;
    std::unique_ptr<TranslateHandle3D> secondArrow;
    std::unique_ptr<BiTranslateHandle3D> cornerHandle;
    std::uint32_t axis = 0;
    Float3 base = Float3::Zero();
    Float3 basePressPosition = Float3::Zero();
};

AxisManipulator::AxisManipulator(ecs::World& world)
    : impl_(std::make_unique<Impl_>(this, world))
{
    // The signals' argument types under the names they are declared with, for queued connections and spies.
    static const bool registered = [] {
        qRegisterMetaType<Float3>("Float3");
        qRegisterMetaType<std::uint32_t>("std::uint32_t");
        return true;
    }();
    (void)registered;
}

// Defined here because destroying the unique_ptr needs the complete Impl_ type.
AxisManipulator::~AxisManipulator() = default;

std::uint32_t AxisManipulator::axis() const
{
    return impl_->axis;
}

void AxisManipulator::setAxis(std::uint32_t axis)
{
    // The index is unsigned, so a negative number converted to it becomes huge and is refused too.
    if (axis == impl_->axis || axis > 2)
        return;
    impl_->axis = axis;
    // The new axes go in first, then the colours and transforms that depend on them, and listeners
    // are told last, when the gizmo already matches.
    impl_->reaim();
    impl_->clearHighlights();
    impl_->updateHandles();
    emit axisChanged(axis);
}

const Float3& AxisManipulator::base() const
{
    return impl_->base;
}

void AxisManipulator::setBase(const Float3& base)
{
    impl_->applyBase(base);
}

bool AxisManipulator::isEnabled() const
{
    return impl_->enabled;
}

void AxisManipulator::setEnabled(bool enabled)
{
    if (!impl_->storeEnabled(enabled))
        return;
    emit enabledChanged(enabled);
    impl_->updateHandles();
}

float AxisManipulator::screenSize() const
{
    return impl_->screenSize;
}

void AxisManipulator::setScreenSize(float size)
{
    const std::optional<float> stored = impl_->storeScreenSize(size);
    if (!stored)
        return;
    // Reports the stored value, which can differ from the argument: a request for 5 is announced
    // as 1.
    emit screenSizeChanged(*stored);
    impl_->updateHandles();
}

} // namespace Qvx
