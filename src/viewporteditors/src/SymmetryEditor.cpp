/*
 * Connects the symmetry settings of a DuplicationController to a toolbar, two 3D gizmos and the
 * guides drawn in the scene. World events, toolbar signals and gizmo drags arrive in Impl_, which
 * writes settings mostly through edit() and then calls update() to read the controller back and
 * place, show or hide everything. Visibility combines the controller's validity and mode, the
 * edited tool, and toggles kept in the toolbar. The toolbar is created separately by
 * createToolBarWidget() and may be absent, so the code using it tests for it.
 */
#include "viewporteditors/src/SymmetryEditor.h"

#include "datautils/src/DataModifier.h"
#include "datautils/src/ToolPresenter.h"
#include "gizmo/src/AxisManipulator.h"
#include "gizmo/src/PlaneManipulator.h"
#include "gizmo/src/Transform3D.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "paintedition/src/DuplicationController.h"
#include "painteditor/src/EditionEvents.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceScene.h"
#include "viewporteditors/src/DuplicationPreview.h"
#include "viewporteditors/src/RenderableAxis.h"
#include "viewporteditors/src/RenderableAxisIntersection.h"
#include "viewporteditors/src/RenderablePlane.h"
#include "viewporteditors/src/RenderablePlaneIntersection.h"
#include "viewporteditors/src/SymmetryToolbar.h"
#include "viewporteditors/src/ViewportEditorResources.h"

#include <Eigen/Geometry>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalBlocker>
#include <cmath>

namespace Qvx {

namespace {

using PaintData::Float3;

// One entity drawing one renderable of a guide, hidden until told otherwise.
template <typename R> struct GuideEntity
{
    // The extra arguments go to the renderable's constructor as lvalues; the world is used for the
    // entity, so a renderable that needs it too must be given it a second time.
    template <typename... Args>
    explicit GuideEntity(ecs::World& world, Args&... args)
        : entity(world)
        , renderable(std::make_unique<R>(args...))
    {
        ecs::Registry& registry = world.registry;
        ecs::Mask& mask = registry.emplace<ecs::Mask>(entity.entity(), ecs::Scene3D);
        mask.enabled = false;
        registry.emplace<ecs::Transform<>>(entity.entity());
        // The registry borrows the renderable while this object owns it, so the component has to
        // go before the renderable does.
        registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            entity.entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(renderable.get()));
    }
    // Removing the handle first leaves no moment when the registry refers to a destroyed
    // renderable. The entity itself goes last, being a member.
    ~GuideEntity()
    {
        entity.world()->registry.remove<ecs::Handle<K7Renderer::Renderable>>(entity.entity());
        renderable.reset();
    }

    // Looked up at each call instead of keeping a reference into the registry's storage.
    ecs::Mask& mask() const { return entity.world()->registry.get<ecs::Mask>(entity.entity()); }
    Eigen::Matrix4f& transform() const { return entity.world()->registry.get<ecs::Transform<>>(entity.entity()).local; }
    void setVisible(bool visible) const { mask().enabled = visible; }
    bool isVisible() const { return mask().enabled; }

    ecs::ScopedEntity entity;
    std::unique_ptr<R> renderable;
};

// The guides: one entity each, shown and placed by the editor.
class MirrorPlaneIntersectionGuide : public GuideEntity<RenderablePlaneIntersection>
{
public:
    // The first `world` creates the entity, the second is passed to the renderable.
    explicit MirrorPlaneIntersectionGuide(ecs::World& world)
        : GuideEntity(world, world)
    {
    }
    // The chosen colour fills the inner part of the band; the outer colour is black.
    void setColor(const Float3& color) const { renderable->setColors(color, Float3::Zero()); }
    void setPlane(const PaintData::Float4& plane) const { renderable->setPlaneEquation(plane); }
};

class RadialAxisGuide : public GuideEntity<RenderableAxis>
{
public:
    explicit RadialAxisGuide(ecs::World& world)
        : GuideEntity(world)
    {
    }
    void setColor(const Float3& color) const { renderable->setColor(color); }
    // The shortest turn of +X onto the direction, then the point.
    void setAxis(const Float3& direction, const Float3& point) const
    {
        const Eigen::Vector3f d = direction.normalized();
        Eigen::Quaternionf turn;
        // Opposite vectors leave the turning axis undefined, so within about a quarter of a degree
        // of -X a half turn about Z is used, which takes +X exactly to -X.
        if (Eigen::Vector3f::UnitX().dot(d) < -0.99999f)
            turn = Eigen::AngleAxisf(float(M_PI), Eigen::Vector3f::UnitZ());
        else
            turn = Eigen::Quaternionf::FromTwoVectors(Eigen::Vector3f::UnitX(), d);
        // For direction +Y and point (0, 2, 0) the turn is 90 degrees about Z: the origin goes to
        // (0, 2, 0) and (1, 0, 0) to (0, 3, 0).
        Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
        m.topLeftCorner<3, 3>() = turn.toRotationMatrix();
        m.block<3, 1>(0, 3) = point;
        transform() = m;
    }
};

class RadialAxisIntersectionGuide : public GuideEntity<RenderableAxisIntersection>
{
public:
    explicit RadialAxisIntersectionGuide(ecs::World& world)
        : GuideEntity(world, world)
    {
        renderable->setWidth(16.f);
    }
    void setColor(const Float3& color) const { renderable->setColors(color, Float3::Zero()); }
    void setLine(const Float3& point, const Float3& direction) const { renderable->setLine(point, direction); }
};

// Margin that makes the displayed plane reach 20 % past the scene's largest half extent.
constexpr float kPlaneScaleFactor = 1.2f;

// Returned as an int so that it can be compared with K7MainWindow::EDITION_MODE.
int uiMode()
{
    // Without the GUI application (the editor alone) edition is the only mode.
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    return gui ? int(gui->uiMode()) : int(K7MainWindow::EDITION_MODE);
}

} // namespace

// The context of the editor's connections; its edit names are translated in its own context.
class SymmetryEditor::Impl_ : public QObject
{
public:
    static QString tr(const char* text) { return QCoreApplication::translate("Qvx::SymmetryEditor::Impl_", text); }

    explicit Impl_(ecs::World& w)
        : controller(Object())
        , world(&w)
        , planeEntity(w)
        , planeManipulator(w)
        , axisManipulator(w)
        , cursorPreview(std::make_unique<DuplicationPreview>(w))
        , planeIntersectionGuide(std::make_unique<MirrorPlaneIntersectionGuide>(w))
        , radialAxisGuide(std::make_unique<RadialAxisGuide>(w))
        , radialAxisIntersectionGuide(std::make_unique<RadialAxisIntersectionGuide>(w))
    {
        registerViewportEditorResources();
        ecs::Registry& registry = w.registry;
        // `plane` is a member of this object, so the registry borrows it and the destructor has to
        // withdraw the handle.
        registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            planeEntity.entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(&plane));
        // Whether the plane shows is left to the update() that ends this constructor.
        registry.emplace<ecs::Mask>(planeEntity.entity(), ecs::Scene3D);
        registry.emplace<ecs::Transform<>>(planeEntity.entity());

        ecs::Dispatcher& dispatcher = w.dispatcher;
        // The scoped connections are members, so the handlers stay connected for the lifetime of
        // this object without explicit disconnection.
        editedActionConnection
            = ecs::ScopedEventConnection::connect<EditedActionChangedEvent, &Impl_::onEditedActionChanged>(
                dispatcher, this);
        editionStateConnection
            = ecs::ScopedEventConnection::connect<EditionStateChanged, &Impl_::onEditionStateChanged>(dispatcher, this);
        aboutToDrawConnection
            = ecs::ScopedEventConnection::connect<ViewerAboutToDrawEvent, &Impl_::onAboutToDraw>(dispatcher, this);
        duplicationSettingsConnection
            = ecs::ScopedEventConnection::connect<DuplicationSettingsChanged, &Impl_::onDuplicationSettingsChanged>(
                dispatcher, this);

        plane.setFilled(1);

        // Direct, so the settings are written and the gizmo placed again before the emitting call
        // returns.
        connect(
            &planeManipulator, &PlaneManipulator::planeChanged, &planeManipulator, [this] { onPlaneDragged(); },
            Qt::DirectConnection);
        connect(
            &planeManipulator, &PlaneManipulator::screenSizeChanged, &planeManipulator,
            [this](float size) {
                // Shown only: the slider's echo would size both gizmos again, to the slider's clamped value.
                if (toolbar) {
                    const QSignalBlocker quiet(toolbar.data());
                    toolbar->setManipulatorSize(size);
                }
            },
            Qt::DirectConnection);
        // The position handler is shared with the toolbar and does not write back to it, so a drag
        // of the gizmo has to refresh the toolbar itself.
        connect(&axisManipulator, &AxisManipulator::baseChanged, this, [this](Float3 base) {
            onRadialPositionChanged(base);
            syncToolBar();
        });
        // Puts the guides and gizmos in a consistent state before the first event arrives.
        update(true);
    }

    ~Impl_() override
    {
        // The guides and the preview go before the entities and connections they stand on.
        radialAxisIntersectionGuide.reset();
        radialAxisGuide.reset();
        planeIntersectionGuide.reset();
        cursorPreview.reset();
        // Members are destroyed in reverse order, `plane` before `planeEntity`, so without this
        // the entity would briefly hold a handle to a destroyed renderable.
        world->registry.remove<ecs::Handle<K7Renderer::Renderable>>(planeEntity.entity());
    }

    // Event handlers.
    void onEditedActionChanged(const EditedActionChangedEvent& event)
    {
        // An invalid action counts as an invalid tool; the presenter is built just for a valid
        // one.
        const ToolPresenter::ToolType type
            = event.action.isValid() ? ToolPresenter(event.action).toolType() : ToolPresenter::InvalidTool;
        // An inclusive range test, which relies on the order of the enumerators from Eraser to
        // Decal.
        symmetryApplicable = type >= ToolPresenter::Eraser && type <= ToolPresenter::Decal;
        update(true);
    }

    void onEditionStateChanged(const EditionStateChanged& event)
    {
        // A half extent of 5 gives a scale of 6; without a scene the scale is 1.2.
        const float scale = kPlaneScaleFactor * (event.scene ? event.scene->halfLargestExtent() : 1.f);
        if (scale != planeScale)
            planeScale = scale;
        update(true);
    }

    void onDuplicationSettingsChanged(const DuplicationSettingsChanged& event)
    {
        // Invalid settings are replaced by an empty object, which detaches the controller from the
        // previous ones.
        controller = DuplicationController(event.settings.isValid() ? event.settings : Object());
        update(true);
    }

    void onAboutToDraw(const ViewerAboutToDrawEvent& event)
    {
        // Without settings the preview is still updated, with a count of zero and the identity, so
        // it does not keep the duplicates of the last settings.
        if (controller.isValid())
            cursorPreview->update(controller.duplicateCount(), controller.duplicateMatrix(), event);
        else
            cursorPreview->update(0, Eigen::Matrix4f::Identity(), event);
    }

    void redraw() { world->dispatcher.trigger<RedrawEvent>(ecs::ViewerKind3D); }

    DuplicationController::Type type() const { return controller.type(); }

    // Rereads the controller and applies it to the scene. `synchronise` says whether the toolbar
    // is rewritten too; handlers that pass false leave its widgets as the user set them.
    void update(bool synchronise)
    {
        // Without valid settings nothing may be read from the controller, so the gizmos, guides
        // and plane are switched off and the method ends here.
        if (!controller.isValid()) {
            planeManipulator.setEnabled(false);
            axisManipulator.setEnabled(false);
            planeMask().enabled = false;
            planeIntersectionGuide->setVisible(false);
            radialAxisGuide->setVisible(false);
            radialAxisIntersectionGuide->setVisible(false);
            if (synchronise)
                updateToolBarVisibility();
            redraw();
            return;
        }
        const unsigned axis = controller.radialAxis();
        const Float3 point = controller.radialPoint();
        if (synchronise)
            syncToolBar();
        const Eigen::Matrix4f frame = controller.mirrorPlaneFrame();
        // The scale multiplies the rotation part alone, so the plane grows about its own origin.
        // The gizmo below receives the unscaled frame, since its size is set separately in screen
        // terms.
        Eigen::Matrix4f scaled = frame;
        scaled.topLeftCorner<3, 3>() *= planeScale;
        planeTransform() = scaled;
        const DuplicationController::Type mode = type();
        planeManipulator.setTransform(Transform3D(frame));
        // The tool must support symmetry, the mode must match and the user must have asked for
        // gizmos. As the mode is either Mirror or Radial in these tests, at most one gizmo is
        // enabled.
        planeManipulator.setEnabled(symmetryApplicable && mode == DuplicationController::Mirror && manipulatorVisible);
        planeIntersectionGuide->setPlane(controller.mirrorPlane());
        radialAxisGuide->setAxis(DuplicationController::axisVector(axis), point);
        axisManipulator.setAxis(axis);
        axisManipulator.setBase(point);
        axisManipulator.setEnabled(symmetryApplicable && mode == DuplicationController::Radial && manipulatorVisible);
        radialAxisIntersectionGuide->setLine(point, controller.radialAxisVector());
        updatePlaneIntersectionVisibility();
        updateRadialAxisVisibility();
        updatePlaneVisibility();
        // The guides and the gizmos may have moved: nothing else repaints the 3D views for a settings edit.
        redraw();
    }

    void syncToolBar()
    {
        if (!toolbar)
            return;
        // The settings are copied before the first setter runs, so a signal raised by one setter
        // cannot change what the following ones receive.
        const unsigned mirrorAxis = controller.mirrorAxis();
        const Float3 offsets = controller.mirrorOffsets();
        const unsigned radialAxis = controller.radialAxis();
        const Float3 point = controller.radialPoint();
        const unsigned count = controller.radialDuplicationCount();
        const float span = controller.radialAngleSpan();
        toolbar->setSymmetryMode(int(type()));
        toolbar->setMirrorAxis(SymmetryToolbar::Axis(mirrorAxis));
        toolbar->setMirrorOffsets(offsets);
        toolbar->setRadialAxis(SymmetryToolbar::Axis(radialAxis));
        toolbar->setRadialPoint(point);
        toolbar->setRadialDuplicationCount(count);
        toolbar->setRadialAngleSpan(double(span));
        toolbar->setManipulatorVisible(manipulatorVisible);
        toolbar->setManipulatorSize(planeManipulator.screenSize());
        updateToolBarVisibility();
    }

    // The toggle lives in the toolbar, so without one the guide stays hidden. No repaint is
    // requested here; the caller does that where it is needed.
    void updatePlaneIntersectionVisibility()
    {
        planeIntersectionGuide->setVisible(symmetryApplicable && controller.isValid()
            && type() == DuplicationController::Mirror && toolbar && toolbar->isMirrorPlaneIntersectionVisible());
    }

    // The axis and its band on the surfaces share the radial condition but have separate toggles.
    void updateRadialAxisVisibility()
    {
        const bool radial = symmetryApplicable && controller.isValid() && type() == DuplicationController::Radial;
        radialAxisGuide->setVisible(radial && toolbar && toolbar->isRadialAxisVisible());
        radialAxisIntersectionGuide->setVisible(radial && toolbar && toolbar->isRadialAxisIntersectionVisible());
    }

    // Run again when the mode of the application changes, as the toolbar belongs to edition mode
    // alone.
    void updateToolBarVisibility()
    {
        if (toolbar)
            toolbar->setVisible(controller.isValid() && symmetryApplicable && uiMode() == K7MainWindow::EDITION_MODE);
    }

    ecs::Mask& planeMask() const { return world->registry.get<ecs::Mask>(planeEntity.entity()); }
    Eigen::Matrix4f& planeTransform() const
    {
        return world->registry.get<ecs::Transform<>>(planeEntity.entity()).local;
    }

    // Settings edits: one macro each, applied at once and kept out of every undo stack.
    template <typename Write> bool edit(const QString& name, Write write)
    {
        // On false `write` has not run, and callers use the result to skip their update().
        if (!controller.isValid())
            return false;
        DataModifier modifier;
        modifier.startMacro(name);
        // Several setters called by one `write` fall between the start and the end, and so form a
        // single macro.
        write(modifier);
        modifier.endMacro();
        return true;
    }

    // Reduces a free gizmo placement to an axis and an offset. A normal of (0.1, -0.9, 0.4) has
    // its largest magnitude in y, so axis 1 is chosen and offset 1 takes the gizmo's y; the other
    // two offsets are kept. The update() that follows puts the gizmo back on the frame the
    // controller derives from these settings.
    void onPlaneDragged()
    {
        const Transform3D current = planeManipulator.transform();
        // Column 2 is the gizmo's local Z axis, taken as the plane's normal.
        const Eigen::Vector3f normal = current.rotation.col(2);
        const Eigen::Vector3f a = normal.cwiseAbs();
        // The sign is dropped beforehand, so both directions along an axis count alike. On a tie x
        // wins over y, and either wins over z.
        const unsigned dominant = a.z() > std::max(a.x(), a.y()) ? 2u : a.y() > a.x() ? 1u : 0u;
        Float3 offsets = controller.mirrorOffsets();
        offsets[dominant] = current.translation[dominant];
        if (edit(tr("Edit symmetry plane"), [&](DataModifier& m) {
                controller.setMirrorOffsets(m, offsets.x(), offsets.y(), offsets.z());
                controller.setMirrorAxis(m, dominant);
            }))
            update(true);
    }

    // Ignored unless the toolbar is on screen with its gizmo toggle on. Each gizmo is scaled from
    // its own size, so a difference between the two is kept in proportion.
    void resizeManipulators(float factor)
    {
        if (!toolbar || !toolbar->isVisible() || !toolbar->isManipulatorVisible())
            return;
        planeManipulator.setScreenSize(planeManipulator.screenSize() * factor);
        axisManipulator.setScreenSize(axisManipulator.screenSize() * factor);
    }

    // Expects `toolbar` to be set. Connections to member handlers use this object as context, so
    // they end with it even if the toolbar lives longer.
    void connectToolBar()
    {
        SymmetryToolbar* bar = toolbar;
        if (K7GuiApplication_* gui = K7GuiApplication_::instance())
            connect(gui, &K7GuiApplication_::uiModeChanged, this, [this] { updateToolBarVisibility(); });
        // The mode is set on the controller directly instead of through edit(), which is why
        // validity is tested here.
        connect(bar, &SymmetryToolbar::symmetryModeChanged, this, [this](DuplicationController::Type mode) {
            if (!controller.isValid())
                return;
            controller.setType(mode);
            update(true);
        });
        connect(bar, &SymmetryToolbar::cursorModeChanged, this,
            [this](DuplicationPreviewMode mode) { cursorPreview->setMode(mode); });
        connect(bar, &SymmetryToolbar::feedbackColorChanged, this, &Impl_::onFeedbackColorChanged);
        // The flag is stored first because update() reads it to enable the gizmos.
        connect(bar, &SymmetryToolbar::manipulatorChanged, this, [this](bool show) {
            manipulatorVisible = show;
            update(true);
        });
        // One slider value is applied to both gizmos, which makes their sizes equal again.
        connect(bar, &SymmetryToolbar::manipulatorSizeChanged, this, [this](float size) {
            planeManipulator.setScreenSize(size);
            axisManipulator.setScreenSize(size);
        });
        connect(bar, &SymmetryToolbar::mirrorAxisChanged, this, &Impl_::onMirrorAxisSelected);
        connect(bar, &SymmetryToolbar::mirrorOffsetChanged, this, &Impl_::onMirrorOffsetChanged);
        connect(bar, &SymmetryToolbar::mirrorResetTriggered, this, &Impl_::onMirrorOffsetReset);
        connect(bar, &SymmetryToolbar::mirrorPlaneChanged, this, &Impl_::updatePlaneVisibility);
        connect(bar, &SymmetryToolbar::mirrorPlaneIntersectionChanged, this, [this] {
            updatePlaneIntersectionVisibility();
            redraw();
        });
        connect(bar, &SymmetryToolbar::radialAxisChanged, this, &Impl_::onRadialAxisSelected);
        connect(bar, &SymmetryToolbar::radialPositionChanged, this, &Impl_::onRadialPositionChanged);
        connect(bar, &SymmetryToolbar::radialResetTriggered, this, &Impl_::onRadialReset);
        // A negative count is raised to 0 before the conversion; -1 would otherwise become
        // 4294967295.
        connect(bar, &SymmetryToolbar::radialCountChanged, this,
            [this](int count) { onRadialCountChanged(unsigned(std::max(count, 0))); });
        connect(bar, &SymmetryToolbar::radialAngleSpanChanged, this, &Impl_::onRadialAngleSpanChanged);
        for (auto signal :
            { &SymmetryToolbar::radialAxisPreviewChanged, &SymmetryToolbar::radialAxisIntersectionChanged })
            connect(bar, signal, this, [this] {
                // Both signals lead here, and both radial guides are evaluated again whichever
                // toggle changed.
                updateRadialAxisVisibility();
                redraw();
            });
    }

    // Requests its own repaint, and does so just when the state changes, so it can be connected
    // straight to the toolbar's toggle.
    void updatePlaneVisibility()
    {
        const bool visible = controller.isValid() && type() == DuplicationController::Mirror && symmetryApplicable
            && toolbar && toolbar->isMirrorPlaneVisible();
        ecs::Mask& mask = planeMask();
        if (mask.enabled == visible)
            return;
        mask.enabled = visible;
        redraw();
    }

    // Gives the plane, the guides and the cursor preview one common colour. The two gizmos are not
    // affected.
    void onFeedbackColorChanged(Float3 color)
    {
        plane.setColor(color);
        planeIntersectionGuide->setColor(color);
        radialAxisGuide->setColor(color);
        radialAxisIntersectionGuide->setColor(color);
        cursorPreview->setColor(color);
        if (toolbar)
            toolbar->setFeedbackColor(color);
        redraw();
    }

    void onMirrorAxisSelected(SymmetryToolbar::Axis axis)
    {
        if (edit(tr("Symmetry plane axis selected"), [&](DataModifier& m) { controller.setMirrorAxis(m, axis); }))
            update(false);
    }

    void onMirrorOffsetChanged(float offset)
    {
        Float3 offsets = controller.mirrorOffsets();
        // Replaces the offset of the current axis and writes the others back unchanged: with axis
        // 1, offsets (1, 2, 3) and a new value of 5 the result is (1, 5, 3). The remainder keeps
        // the index inside the three components.
        offsets[controller.mirrorAxis() % 3] = offset;
        if (edit(tr("Edit symmetry offset"),
                [&](DataModifier& m) { controller.setMirrorOffsets(m, offsets.x(), offsets.y(), offsets.z()); }))
            update(false);
    }

    // Clears the offsets of all three axes, not just the selected one, and leaves the axis itself
    // alone.
    void onMirrorOffsetReset()
    {
        if (edit(QStringLiteral("Reset symmetry offsets"),
                [&](DataModifier& m) { controller.setMirrorOffsets(m, 0.f, 0.f, 0.f); }))
            update(false);
    }

    void onRadialAxisSelected(SymmetryToolbar::Axis axis)
    {
        if (edit(QStringLiteral("Radial symmetry axis"), [&](DataModifier& m) { controller.setRadialAxis(m, axis); }))
            update(false);
    }

    // Serves the toolbar and the axis gizmo alike. It leaves the toolbar untouched, so the gizmo's
    // handler synchronises it afterwards.
    void onRadialPositionChanged(Float3 p)
    {
        if (edit(QStringLiteral("Radial position"),
                [&](DataModifier& m) { controller.setRadialPoint(m, p.x(), p.y(), p.z()); }))
            update(false);
    }

    void onRadialCountChanged(unsigned count)
    {
        if (edit(QStringLiteral("Radial count"),
                [&](DataModifier& m) { controller.setRadialDuplicationCount(m, count); }))
            update(false);
    }

    void onRadialAngleSpanChanged(float angle)
    {
        if (edit(
                QStringLiteral("Radial angle span"), [&](DataModifier& m) { controller.setRadialAngleSpan(m, angle); }))
            update(false);
    }

    // Resets the point, a full turn in radians and a count of 5 in one macro. The toolbar is
    // synchronised because its count and span change along with the position.
    void onRadialReset()
    {
        if (edit(QStringLiteral("Reset radial position"), [&](DataModifier& m) {
                controller.setRadialPoint(m, 0.f, 0.f, 0.f);
                controller.setRadialAngleSpan(m, 6.2831855f);
                controller.setRadialDuplicationCount(m, 5);
            }))
            update(true);
    }

public:
    DuplicationController controller;
    // The toolbar is owned by whoever called createToolBarWidget(); this pointer becomes null when
    // it is destroyed.
    QPointer<SymmetryToolbar> toolbar;
    // Kept apart from the plane's matrix because update() rebuilds that matrix from the
    // controller's frame each time.
    float planeScale = kPlaneScaleFactor;
    ecs::World* world;
    // Declared before the plane and the gizmos, so it is destroyed after them.
    ecs::ScopedEntity planeEntity;
    ecs::ScopedEventConnection editedActionConnection;
    ecs::ScopedEventConnection editionStateConnection;
    ecs::ScopedEventConnection duplicationSettingsConnection;
    ecs::ScopedEventConnection aboutToDrawConnection;
    RenderablePlane plane;
    PlaneManipulator planeManipulator;
    AxisManipulator axisManipulator;
    std::unique_ptr<DuplicationPreview> cursorPreview;
    std::unique_ptr<MirrorPlaneIntersectionGuide> planeIntersectionGuide;
    std::unique_ptr<RadialAxisGuide> radialAxisGuide;
    std::unique_ptr<RadialAxisIntersectionGuide> radialAxisIntersectionGuide;
    // Common to both gizmos, and off until the toolbar or toggleManipulatorVisibility() turns it
    // on.
    bool manipulatorVisible = false;
    // Stays false until an edited action with a suitable tool is announced, which keeps the guides
    // and gizmos hidden until then.
    bool symmetryApplicable = false;
};

SymmetryEditor::SymmetryEditor(ecs::World& world)
    : impl_(std::make_unique<Impl_>(world))
{
}

SymmetryEditor::~SymmetryEditor() = default;

// The pointer has to be set first, since connectToolBar() reads it. The signals are connected
// before the setters run, so changes they announce reach the editor. Ownership goes to the caller.
std::unique_ptr<QWidget> SymmetryEditor::createToolBarWidget()
{
    Impl_& d = *impl_;
    auto bar = std::make_unique<SymmetryToolbar>();
    d.toolbar = bar.get();
    d.connectToolBar();
    bar->setManipulatorVisible(d.manipulatorVisible);
    bar->setManipulatorSize(d.planeManipulator.screenSize());
    bar->setMirrorAxis(SymmetryToolbar::X);
    if (d.controller.isValid()) {
        bar->setSymmetryMode(int(d.type()));
        d.updatePlaneIntersectionVisibility();
        d.updateRadialAxisVisibility();
        d.updatePlaneVisibility();
    } else {
        // Without settings there is no mode to show, so the toolbar gets mode 0 and the plane and
        // guides are hidden directly.
        bar->setSymmetryMode(0);
        d.planeMask().enabled = false;
        d.planeIntersectionGuide->setVisible(false);
        d.radialAxisGuide->setVisible(false);
        d.radialAxisIntersectionGuide->setVisible(false);
    }
    return bar;
}

// Null before createToolBarWidget() is called and again once the widget has been destroyed.
SymmetryToolbar* SymmetryEditor::toolBar() const
{
    return impl_->toolbar;
}

PlaneManipulator& SymmetryEditor::planeManipulator() const
{
    return impl_->planeManipulator;
}

AxisManipulator& SymmetryEditor::axisManipulator() const
{
    return impl_->axisManipulator;
}

DuplicationPreview& SymmetryEditor::cursorPreview() const
{
    return *impl_->cursorPreview;
}

// Returns a copy, so changing the result does not move the plane.
Eigen::Matrix4f SymmetryEditor::planeTransform() const
{
    return impl_->planeTransform();
}

bool SymmetryEditor::isPlaneVisible() const
{
    return impl_->planeMask().enabled;
}

bool SymmetryEditor::isGuideVisible(Guide guide) const
{
    switch (guide) {
    case PlaneIntersection:
        return impl_->planeIntersectionGuide->isVisible();
    case RadialAxis:
        return impl_->radialAxisGuide->isVisible();
    case RadialAxisIntersection:
        return impl_->radialAxisIntersectionGuide->isVisible();
    }
    return false;
}

// Just the radial axis guide is placed through its transform. The two intersection guides receive
// a plane or a line in their renderable, so their matrices stay as they were created.
Eigen::Matrix4f SymmetryEditor::guideTransform(Guide guide) const
{
    switch (guide) {
    case PlaneIntersection:
        return impl_->planeIntersectionGuide->transform();
    case RadialAxis:
        return impl_->radialAxisGuide->transform();
    case RadialAxisIntersection:
        return impl_->radialAxisIntersectionGuide->transform();
    }
    return Eigen::Matrix4f::Identity();
}

float SymmetryEditor::planeScale() const
{
    return impl_->planeScale;
}

// Does nothing while the toolbar is absent or hidden. The synchronising update() carries the new
// state to the toolbar's own toggle as well as to the gizmos.
void SymmetryEditor::toggleManipulatorVisibility()
{
    Impl_& d = *impl_;
    if (!d.toolbar || !d.toolbar->isVisible())
        return;
    d.manipulatorVisible = !d.manipulatorVisible;
    d.update(true);
}

// The factor is the reciprocal of the one used to shrink, so a step up and a step down cancel out:
// 100 becomes 120, then about 100 again.
void SymmetryEditor::increaseManipulatorSize()
{
    impl_->resizeManipulators(1.2f);
}

void SymmetryEditor::decreaseManipulatorSize()
{
    impl_->resizeManipulators(0.8333333f);
}

} // namespace Qvx
