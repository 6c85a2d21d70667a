/*
 * Lets the user place a fill's 3D projection in the viewport with a manipulator, wire previews and
 * a tool bar. The fill holds the current transform: drags and buttons write to it through
 * pushTransform(), and the watchers call update(), which reads the fill again and sets the
 * manipulator, the previews and the tool bar to match. EditedActionChangedEvent tells which fill
 * is edited, while the edition target decides whether it can be edited and which undo stack takes
 * the commands. The outer class sets up the manipulator's signals and otherwise forwards to Impl_.
 */
#include "viewporteditors/src/Projection3DEditor.h"

#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/ObjectWatcher.h"
#include "gizmo/src/Transform3D.h"
#include "gizmo/src/Transform3DManipulator.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7settings/src/ShortcutSettings.h"
#include "k7widgets/src/OpacityBehavior.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/ToolButtonMenu.h"
// The data enumerations behind the events are beyond moc's parser.
#ifndef Q_MOC_RUN
#include "painteditor/src/EditionEvents.h"
#endif
#include "platform/src/SystemTime.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "viewporteditors/src/EditionTargetWatcher.h"
#include "viewporteditors/src/MirrorInWorldSpace.h"
#include "viewporteditors/src/RenderablePreviewLines.h"
#include "viewporteditors/src/SetActionFill3DTransform.h"
#include "viewporteditors/src/ViewportEditorResources.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QUndoStack>
#include <algorithm>
#include <array>

namespace Qvx {

namespace {

// Values of the fill's "projection" entry. With 0 the manipulator, the previews and the tool bar
// all stay hidden.
constexpr int kUvProjection = 0;
constexpr int kPlanarProjection = 1;
// Bounds for each axis, applied on both sides of zero by the constraint set in the constructor.
constexpr float kPositionLimit = 10000.f;
constexpr float kSizeLimit = 1000.f;

// One wire preview of the projection volume, in the volume's own frame.
ecs::ScopedEntity makePreview(ecs::World& world, std::unique_ptr<RenderablePreviewLines> lines)
{
    // The entity gets an owned handle, so the lines live and die with it and the caller keeps no
    // pointer to them.
    ecs::ScopedEntity entity(world);
    ecs::Registry& registry = world.registry;
    registry.emplace<ecs::Mask>(entity.entity(), ecs::Scene3D);
    registry.emplace<ecs::Transform<>>(entity.entity());
    registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
        entity.entity(), ecs::Handle<K7Renderer::Renderable>::owned(std::move(lines)));
    return entity;
}

// Exactly a fill: a class derived from it has projections of its own.
bool isExactlyFill(const Object& action)
{
    return action.isValid() && action.typeName() == "DataActionFill";
}

int uiMode()
{
    // Without the GUI application (the editor alone) edition is the only mode.
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    return gui ? int(gui->uiMode()) : int(K7MainWindow::EDITION_MODE);
}

QFrame* separator(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("painteditor_toolbar_separator"));
    frame->setVisible(true);
    return frame;
}

} // namespace

// Holds the editor's state, signals and slots. As a Q_OBJECT class defined in a source file it
// needs the moc output included at the end.
class Projection3DEditor::Impl_ : public QObject
{
    Q_OBJECT

public:
    // One entity for each wire shape. They are built once and then only switched on and off
    // through their masks.
    struct Preview
    {
        ecs::ScopedEntity box;
        ecs::ScopedEntity plane;
        ecs::ScopedEntity sphere;
    };

    explicit Impl_(ecs::World& w)
        : world(&w)
        , manipulator(w)
        , preview { makePreview(w, makeBoxPreviewLines()), makePreview(w, makeSquarePreviewLines()),
            makePreview(w, makeSpherePreviewLines()) }
        , editionTargetWatcher(w)
    {
        registerViewportEditorResources();
        editedActionConnection
            = ecs::ScopedEventConnection::connect<EditedActionChangedEvent, &Impl_::onEditedActionChanged>(
                w.dispatcher, this);
        // The watcher is enabled when built, but its layer watch is wanted only while a fill is
        // edited. Target changes still come through and reach update().
        editionTargetWatcher.stop();
        connect(&editionTargetWatcher, &EditionTargetWatcher::dataChanged, this, &Impl_::update);
    }

    // The order matters: isPreviewVisible() uses its enum value as an index into this array.
    std::array<const ecs::ScopedEntity*, 3> previews() const
    {
        return { &preview.box, &preview.plane, &preview.sphere };
    }
    ecs::Mask& maskOf(const ecs::ScopedEntity& entity) const { return world->registry.get<ecs::Mask>(entity.entity()); }

    // Held, and still part of a document.
    bool isFillValid() const { return fillAction.isValid() && EditionTargetPresenter(fillAction).isValid(); }

    // A plain fill is held and watched. Anything else, an invalid action included, lets go of the
    // fill and ends both the fill watch and the layer watch.
    void onEditedActionChanged(const EditedActionChangedEvent& event)
    {
        if (isExactlyFill(event.action)) {
            fillAction = event.action;
            fillWatcher = std::make_unique<ObjectWatcher>(fillAction, true);
            // The watcher is its own context object, so replacing or resetting it also ends this
            // connection.
            connect(
                fillWatcher.get(), &ObjectWatcher::dataChanged, fillWatcher.get(), [this] { update(); },
                Qt::DirectConnection);
            editionTargetWatcher.start();
        } else {
            fillAction = Object();
            fillWatcher.reset();
            editionTargetWatcher.stop();
        }
        // Runs in both cases, so that losing the fill hides the controls at once.
        update();
    }

    // Asks about the edition target, not about the fill itself. A target that is missing or
    // disabled anywhere up its hierarchy hides both the manipulator and the tool bar.
    bool isTargetEditable() const
    {
        const EditionTargetPresenter presenter(editionTargetWatcher.editionTarget());
        return presenter.isValid() && presenter.isEnabledInHierarchy();
    }

    // Brings everything in line with the fill. The signal goes out on each call, even when the
    // visibility stays the same, because the tool bar's handler also follows the kind of
    // projection.
    void update()
    {
        updateManipulator();
        if (!isFillValid())
            emit toolbarVisibilityChanged(false);
        else
            emit toolbarVisibilityChanged(fillAction.getIntValue("projection") != kUvProjection
                && uiMode() == K7MainWindow::EDITION_MODE && isTargetEditable());
        world->dispatcher.trigger<RedrawEvent>(ecs::ViewerKind3D);
    }

    // Sets the manipulator and the previews from the fill. The UI mode plays no part here; only
    // the tool bar depends on it.
    void updateManipulator()
    {
        if (!isFillValid()) {
            manipulator.setEnabled(false);
            for (const ecs::ScopedEntity* entity : previews())
                maskOf(*entity).enabled = false;
            return;
        }
        const int projection = fillAction.getIntValue("projection");
        // Read from the fill each time, so a change made by undo or redo moves the manipulator as
        // well.
        const Transform3D t = currentTransform();
        const bool show = manipulatorVisible && projection != kUvProjection && isTargetEditable();
        // Set even while hidden, so the manipulator is already in place when it is next shown.
        manipulator.setTransform(t);
        manipulator.setEnabled(show);
        // All three previews take the same matrix, and the projection decides below which of them
        // are seen.
        const Eigen::Matrix4f matrix = toMatrix(t);
        for (const ecs::ScopedEntity* entity : previews())
            world->registry.get<ecs::Transform<>>(entity->entity()).local = matrix;
        // All start as false, so a hidden manipulator or an unlisted projection shows no wire. A
        // planar projection shows its plane, plus the box when depthCulling is on; a spherical one
        // shows the sphere alone.
        bool box = false, plane = false, sphere = false;
        if (show) {
            switch (projection) {
            case kPlanarProjection:
                plane = true;
                box = fillAction.getBool("depthCulling");
                break;
            case 2: // cube
            case 4: // cylindrical
            case 5: // cylindrical with caps
                box = true;
                break;
            case 3: // spherical
                sphere = true;
                break;
            default:
                break;
            }
        }
        maskOf(preview.box).enabled = box;
        maskOf(preview.plane).enabled = plane;
        maskOf(preview.sphere).enabled = sphere;
    }

    // With no fill held this is a default transform, so callers need no check of their own just to
    // read it.
    Transform3D currentTransform() const
    {
        return isExactlyFill(fillAction) ? SetActionFill3DTransform::readTransform(fillAction) : Transform3D();
    }

    // Drags, mirrors and the reset all write to the fill through here. The steps of one drag share
    // a key, while each button press brings a key of its own. Callers check isFillValid() first.
    void pushTransform(const Transform3D& value, const QString& text, qint64 key)
    {
        auto command = std::make_unique<SetActionFill3DTransform>(fillAction, value, text, key);
        if (QUndoStack* stack = editionTargetWatcher.undoStack()) {
            // The stack takes ownership of the command and runs its redo() while pushing.
            stack->push(command.release());
        } else {
            // Without a stack the change is applied directly and the command is freed on return,
            // so there is nothing left to undo it with.
            command->redo();
        }
    }

    void restore()
    {
        // The tool bar hides once the fill is gone, but a click may come first.
        if (!isFillValid())
            return;
        pushTransform(Transform3D(), tr("Reset projection"), systemTime100ns());
    }

    // Reflects the volume about a plane through its centre. The axis is 0, 1 or 2, and the
    // manipulation space decides whether it means an axis of the volume or of the world.
    void mirror(int axis)
    {
        if (!isFillValid())
            return;
        // The strings are only marked for translation here and looked up by tr() below. The
        // context has to spell this class's full name, or the lookup finds nothing.
        static const char* const texts[]
            = { QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Mirror transformation in X"),
                  QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Mirror transformation in Y"),
                  QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Mirror transformation in Z") };
        Transform3D t = currentTransform();
        switch (manipulator.manipulationSpace()) {
        case ObjectSpace:
            // In the volume's own frame a change of sign is enough: for axis 0, sizes (2, 3, 4)
            // become (-2, 3, 4) and the rotation stays.
            t.scale[axis] = -t.scale[axis];
            break;
        case WorldSpace: {
            // For axis 1 the factors are (1, -1, 1). Reflecting a rotated volume about a world
            // plane can change its rotation as well as a sign, so the whole transform is replaced.
            Eigen::Vector3f factors = Eigen::Vector3f::Ones();
            factors[axis] = -1.f;
            t = mirrorInWorldSpace(t, factors);
            break;
        }
        default:
            break;
        }
        pushTransform(t, tr(texts[axis]), systemTime100ns());
    }

    std::unique_ptr<QWidget> createToolBar();

signals:
    void toolbarVisibilityChanged(bool visible);
    void toggleManipulatorVisibility();
    void increaseManipulatorSize();
    void decreaseManipulatorSize();

public slots:
    // Leaves the visibility of the tool bar alone, so the manipulator can be switched on again
    // from there.
    void setManipulatorVisibility(bool visible)
    {
        manipulatorVisible = visible;
        updateManipulator();
    }

public:
    ecs::World* world;
    Transform3DManipulator manipulator;
    Preview preview;
    // Read from the clock when a drag starts and used for each update of that drag.
    qint64 mergeKey = 0;
    // Empty while the edited action is not a plain fill. It can also outlive its place in the
    // document, which is why users of it go through isFillValid().
    Object fillAction;
    std::unique_ptr<ObjectWatcher> fillWatcher;
    ecs::ScopedEventConnection editedActionConnection;
    bool manipulatorVisible = true;
    EditionTargetWatcher editionTargetWatcher;
};

// Builds the bar and wires it both ways: the controls call the manipulator, and the manipulator's
// signals update the controls, so changes made elsewhere show up too. The widgets belong to the
// bar and go with it. Their handlers keep a plain pointer to the manipulator, so the bar must not
// be used once this object is gone.
std::unique_ptr<QWidget> Projection3DEditor::Impl_::createToolBar()
{
    auto bar = std::make_unique<QWidget>();
    QWidget* toolbar = bar.get();
    Transform3DManipulator* gizmo = &manipulator;

    // Manipulation space.
    auto* space = new ToolButtonMenu(toolbar);
    // The enum value in each row travels as the action's data and comes back through triggered().
    const struct
    {
        const char* name;
        const char* text;
        const char* icon;
        int data;
        const char* tip;
    } spaces[] = {
        { "ManipulateObjectSpace", QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Object space"),
            "style:viewporteditors/icons/icon_objectspace.svg", ObjectSpace,
            QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Transformations applied in object space") },
        { "ManipulateObjectWorld", QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "World space"),
            "style:viewporteditors/icons/icon_worldspace.svg", WorldSpace,
            QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Transformations applied in world space") },
    };
    for (const auto& s : spaces) {
        auto* action = new QAction(QIcon(QString::fromLatin1(s.icon)), tr(s.text), space);
        action->setObjectName(QString::fromLatin1(s.name));
        action->setData(s.data);
        action->setToolTip(tr(s.tip));
        space->addAction(action);
    }
    space->setToolTip(tr("Change manipulation space"));
    connect(space, &ToolButtonMenu::triggered, this,
        [gizmo](const QVariant& data) { gizmo->setManipulationSpace(ManipulationSpace(data.toInt())); });
    // The other direction: a space set on the manipulator by other means is selected in the menu.
    connect(gizmo, &Transform3DManipulator::manipulationSpaceChanged, space,
        [space](ManipulationSpace s) { space->selectActionByData(int(s)); });

    auto* cycle = new QAction(tr("Cycle through manipulation spaces"), space);
    cycle->setToolTip(cycle->text());
    cycle->setObjectName(QStringLiteral("cycle_manip_space"));
    connect(cycle, &QAction::triggered, space, [space] {
        // Data 1 goes to 0 and anything else to 1, so repeated presses of the shortcut switch back
        // and forth.
        const int d = space->currentData().toInt();
        space->selectActionByData(d == 1 ? 0 : 1);
    });
    registerShortcutAction(cycle, QKeySequence(Qt::Key_T), QString(), 0);
    space->selectActionByData(int(gizmo->manipulationSpace()));
    toolbar->addAction(cycle);

    // While the Surface tool is active both the menu and the shortcut action are disabled, so
    // neither can change the space.
    const auto spaceRule = [space, cycle](HandleAction tool) {
        const bool enabled = tool != Surface;
        space->setEnabled(enabled);
        cycle->setEnabled(enabled);
    };
    connect(gizmo, &Transform3DManipulator::toolActionChanged, space, spaceRule);
    // The signal reports later changes only, so the rule is applied once by hand for the current
    // tool.
    spaceRule(gizmo->toolAction());

    // Show / hide.
    auto* showHide = new QToolButton(toolbar);
    showHide->setObjectName(QStringLiteral("show_hide_manipulator"));
    auto* showHideAction
        = new QAction(QIcon(QStringLiteral("style:viewporteditors/icons/icon_gizmo_3d.svg")), QString(), showHide);
    showHideAction->setCheckable(true);
    // Set before toggled is connected, so the initial state does not call the slot.
    showHideAction->setChecked(manipulatorVisible);
    showHideAction->setText(tr("Show/Hide Projection Manipulator"));
    showHideAction->setToolTip(showHideAction->text());
    showHideAction->setObjectName(QStringLiteral("show_hide_manipulator_action"));
    showHide->setDefaultAction(showHideAction);
    connect(showHideAction, &QAction::toggled, this, &Impl_::setManipulatorVisibility);
    // Goes through the action, so the request takes the same path as a click and the button's
    // checked state follows. While the bar is hidden the request is ignored.
    connect(this, &Impl_::toggleManipulatorVisibility, showHideAction, [toolbar, showHideAction] {
        if (toolbar->isVisible())
            showHideAction->toggle();
    });
    Style::installOpacityBehavior(showHide);

    // Size on screen.
    auto* size = new Slider(toolbar);
    size->setText(QStringLiteral("Manipulator Size"));
    // The limits come from the manipulator. They and the value are set before the connections
    // below, so filling in the slider does not write back to the manipulator.
    const auto range = Transform3DManipulator::screenSizeRange();
    size->setMin(double(range.first));
    size->setMax(double(range.second));
    size->setEditorMin(double(range.first));
    size->setEditorMax(double(range.second));
    size->setValue(double(gizmo->screenSize()));
    connect(size, qOverload<double>(&Slider::valueChanged), size,
        [gizmo](double value) { gizmo->setScreenSize(float(value)); });
    connect(gizmo, &Transform3DManipulator::screenSizeChanged, size, [size](float s) { size->setValue(double(s)); });
    // The factors 1.25 and 0.8 are reciprocals, so within the size range a step up and a step down
    // cancel out: 100 goes to 125 and back to 100.
    connect(this, &Impl_::increaseManipulatorSize, toolbar, [toolbar, gizmo] {
        if (toolbar->isVisible())
            gizmo->setScreenSize(gizmo->screenSize() * 1.25f);
    });
    connect(this, &Impl_::decreaseManipulatorSize, toolbar, [toolbar, gizmo] {
        if (toolbar->isVisible())
            gizmo->setScreenSize(gizmo->screenSize() * 0.8f);
    });

    // Tools.
    auto* tools = new QActionGroup(toolbar);
    tools->setExclusive(true);
    // The rows have to follow the values of HandleAction: checkRule compares the row index with
    // the tool's value, and row 3 is taken further down as the Surface button.
    const struct
    {
        const char* name;
        const char* text;
        const char* icon;
        HandleAction tool;
        int key;
    } toolRows[] = {
        { "translate_mode", QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Translate tool"),
            "style:viewporteditors/icons/icon_move.svg", Translate, Qt::Key_W },
        { "rotate_mode", QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Rotate tool"),
            "style:viewporteditors/icons/icon_rotate.svg", Rotate, Qt::Key_E },
        { "scale_mode", QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Scale tool"),
            "style:viewporteditors/icons/icon_scale.svg", Scale, Qt::Key_R },
        { "surface_mode", QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Surface tool"),
            "style:viewporteditors/icons/icon_gizmo_planar.svg", Surface, int(Qt::SHIFT) | Qt::Key_W },
    };
    std::array<QToolButton*, 4> toolButtons {};
    std::array<QAction*, 4> toolActions {};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& row = toolRows[i];
        auto* button = new QToolButton(toolbar);
        auto* action = new QAction(QIcon(QString::fromLatin1(row.icon)), tr(row.text), button);
        action->setToolTip(action->text());
        action->setObjectName(QString::fromLatin1(row.name));
        action->setCheckable(true);
        tools->addAction(action);
        button->setDefaultAction(action);
        Style::installOpacityBehavior(button);
        // Copied out of the row, because the handler outlives this local table.
        const HandleAction tool = row.tool;
        // triggered comes from activating the action, not from setChecked(), so checkRule can move
        // the check mark without setting the tool a second time.
        connect(action, &QAction::triggered, action, [gizmo, tool] { gizmo->setToolAction(tool); });
        toolButtons[i] = button;
        toolActions[i] = action;
    }
    for (std::size_t i = 0; i < 4; ++i)
        registerShortcutAction(toolActions[i], QKeySequence(toolRows[i].key), QString(), 0);
    const auto checkRule = [toolActions](HandleAction tool) {
        for (std::size_t i = 0; i < 4; ++i)
            toolActions[i]->setChecked(int(i) == int(tool));
    };
    connect(gizmo, &Transform3DManipulator::toolActionChanged, toolbar, checkRule);
    checkRule(gizmo->toolAction());

    // Restore and mirrors.
    auto* restoreButton = new QToolButton(toolbar);
    restoreButton->setObjectName(QStringLiteral("restore_xform"));
    restoreButton->setIcon(QIcon(QStringLiteral("style:ImagesGUI/icon_reset.svg")));
    restoreButton->setToolTip(tr("Restore the transformation"));
    Style::installOpacityBehavior(restoreButton);
    connect(restoreButton, &QToolButton::clicked, this, [this] { restore(); });
    const struct
    {
        const char* name;
        const char* icon;
        const char* tip;
    } mirrors[] = {
        { "mirrorx", "style:viewporteditors/icons/icon_mirror_x.svg",
            QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Mirror transformation in X") },
        { "mirrory", "style:viewporteditors/icons/icon_mirror_y.svg",
            QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Mirror transformation in Y") },
        { "mirrorz", "style:viewporteditors/icons/icon_mirror_z.svg",
            QT_TRANSLATE_NOOP("Qvx::Projection3DEditor::Impl_", "Mirror transformation in Z") },
    };
    std::array<QToolButton*, 3> mirrorButtons {};
    for (int axis = 0; axis < 3; ++axis) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QString::fromLatin1(mirrors[axis].name));
        button->setIcon(QIcon(QString::fromLatin1(mirrors[axis].icon)));
        button->setToolTip(tr(mirrors[axis].tip));
        Style::installOpacityBehavior(button);
        // The row index is passed on as the axis, so the rows have to stay in X, Y, Z order.
        connect(button, &QToolButton::clicked, this, [this, axis] { mirror(axis); });
        mirrorButtons[size_t(axis)] = button;
    }

    // Snapping steps.
    auto* grid = new Slider(toolbar);
    grid->setText(QStringLiteral("Grid steps"));
    grid->setContentsMargins(5, 0, 0, 0);
    grid->setMin(0.0);
    grid->setMax(1.0);
    grid->setEditorMin(0.0);
    grid->setEditorMax(1.0);
    grid->setValue(double(gizmo->gridStepSize()));
    connect(grid, qOverload<double>(&Slider::valueChanged), grid,
        [gizmo](double value) { gizmo->setGridStepSize(float(value)); });
    // Works in whole degrees: a step of 1 and no decimals go with the integer overload of
    // valueChanged connected below.
    auto* angle = new Slider(toolbar);
    angle->setText(QStringLiteral("Angle steps"));
    angle->setStep(1.0);
    angle->setPrecision(0);
    angle->setMin(0.0);
    angle->setMax(180.0);
    angle->setEditorMin(0.0);
    angle->setEditorMax(180.0);
    angle->setValue(double(gizmo->angleStepSize()));
    connect(angle, qOverload<int>(&Slider::valueChanged), angle,
        [gizmo](int degrees) { gizmo->setAngleStepSize(degrees); });
    // At most one of the two is shown: grid steps for Translate and Scale, angle steps for Rotate,
    // and neither for Surface.
    const auto sliderRule = [grid, angle](HandleAction tool) {
        grid->setVisible(tool == Translate || tool == Scale);
        angle->setVisible(tool == Rotate);
    };
    connect(gizmo, &Transform3DManipulator::toolActionChanged, toolbar, sliderRule);
    sliderRule(gizmo->toolAction());

    // Layout.
    auto* outer = new QHBoxLayout(toolbar);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    // Holds everything except the show/hide button. Adding the widgets to its layout also makes it
    // their parent, so disabling the container disables them all.
    auto* container = new QWidget(toolbar);
    outer->addWidget(showHide);
    outer->addWidget(container);
    auto* inner = new QHBoxLayout(container);
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(separator(container));
    inner->addWidget(size);
    inner->addWidget(separator(container));
    for (QToolButton* button : toolButtons)
        inner->addWidget(button);
    inner->addWidget(grid);
    inner->addWidget(angle);
    inner->addWidget(separator(container));
    inner->addWidget(space);
    inner->addWidget(separator(container));
    for (QToolButton* button : mirrorButtons)
        inner->addWidget(button);
    inner->addWidget(separator(container));
    inner->addWidget(restoreButton);

    // Stays hidden until an update() sends toolbarVisibilityChanged(true).
    toolbar->hide();
    QToolButton* surface = toolButtons[3];
    // The Surface tool is offered for planar projections only. Changing the projection from 1 to 3
    // while it is active switches to Translate, since the tool would otherwise stay active with
    // its button hidden. Changing to 0 leaves the tool as it is.
    connect(this, &Impl_::toolbarVisibilityChanged, toolbar, [this, toolbar, surface, gizmo](bool visible) {
        toolbar->setVisible(visible);
        // With no valid fill there is no projection to read, and the bar has just been hidden.
        if (!isFillValid())
            return;
        const int projection = fillAction.getIntValue("projection");
        surface->setVisible(projection == kPlanarProjection);
        surface->setEnabled(projection == kPlanarProjection);
        if (projection > kPlanarProjection && surface->defaultAction()->isChecked())
            gizmo->setToolAction(Translate);
    });
    // The show/hide button sits outside the container, so it still responds after it has disabled
    // the rest.
    connect(showHideAction, &QAction::toggled, container, &QWidget::setEnabled);
    return bar;
}

// Ties the manipulator to the fill: the start of a drag picks the key, and each reported transform
// becomes a command under that key. Direct connections make both handlers run inside the
// manipulator's own call, so the key is in place as soon as the start is signalled.
Projection3DEditor::Projection3DEditor(ecs::World& world)
    : impl_(std::make_unique<Impl_>(world))
{
    Impl_* d = impl_.get();
    // Changes the transform in place. Clamping keeps the sign of a mirrored size, so -1500 becomes
    // -1000.
    d->manipulator.setTransformConstraint([](Transform3D& t) {
        for (int i = 0; i < 3; ++i) {
            t.translation[i] = std::clamp(t.translation[i], -kPositionLimit, kPositionLimit);
            t.scale[i] = std::clamp(t.scale[i], -kSizeLimit, kSizeLimit);
        }
    });
    connect(
        &d->manipulator, &Transform3DManipulator::manipulationStarted, &d->manipulator,
        [d] { d->mergeKey = systemTime100ns(); }, Qt::DirectConnection);
    connect(
        &d->manipulator, &Transform3DManipulator::transformUpdated, &d->manipulator,
        [d] {
            // The fill can leave the document while the manipulator is in use, and then the update
            // is dropped.
            if (d->isFillValid())
                d->pushTransform(d->manipulator.transform(),
                    Impl_::tr("Update Fill Transform, Projection3D Projection"), d->mergeKey);
        },
        Qt::DirectConnection);
    // Without the GUI application there are no mode changes to follow, and uiMode() answers with
    // edition.
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        connect(gui, &K7GuiApplication_::uiModeChanged, d, &Impl_::update);
    // No fill is held yet, so this starts with the manipulator and all previews off.
    d->update();
}

// Defined here because unique_ptr needs the complete Impl_ to delete it.
Projection3DEditor::~Projection3DEditor() = default;

std::unique_ptr<QWidget> Projection3DEditor::createToolBarWidget()
{
    return impl_->createToolBar();
}

// The manipulator is a member of Impl_, so the reference is good only as long as this editor
// lives.
Transform3DManipulator& Projection3DEditor::manipulator() const
{
    return impl_->manipulator;
}

bool Projection3DEditor::isPreviewVisible(Preview preview) const
{
    // Reads the mask left by the last updateManipulator(), so each preview answers false while no
    // valid fill is edited.
    const ecs::ScopedEntity* entity = impl_->previews()[std::size_t(preview)];
    return impl_->maskOf(*entity).enabled;
}

// Only sends a signal, which the tool bar answers if it exists and is visible. The two size
// methods below work the same way.
void Projection3DEditor::toggleManipulatorVisibility()
{
    emit impl_->toggleManipulatorVisibility();
}

void Projection3DEditor::increaseManipulatorSize()
{
    emit impl_->increaseManipulatorSize();
}

void Projection3DEditor::decreaseManipulatorSize()
{
    emit impl_->decreaseManipulatorSize();
}

} // namespace Qvx

#include "Projection3DEditor.moc"
