// The 3D projection editor on a viewer-shaped world (the 3D viewer's cameras, input routed to the gizmo) over a
// small paint document with a real tool bar: a drag of the real gizmo as one undo step that undo reverses
// with the gizmo following silently, edits made elsewhere moving the gizmo, the previews per projection, the
// mirrors (object space twice back to the start, world space against a reference polar decomposition), the
// tool bar's controls, and the buttons doing nothing once the fill has left the document.

#include "viewporteditors/src/Projection3DEditor.h"

#include "datautils/tests/ToolDocument.h"
#include "gizmo/src/Transform3DManipulator.h"
#include "gizmo/tests/ManipulatorTestSupport.h"
#include "k7widgets/src/Slider.h"
#include "painteditor/src/EditionEvents.h"
#include "shaders/src/TextureCache.h"
#include "viewporteditors/src/FillProjectionAngles.h"
#include "viewporteditors/src/MirrorInWorldSpace.h"
#include "viewporteditors/src/SetActionFill3DTransform.h"

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using DataUtilsTest::ToolDocument;
using PaintData::Float3;

// The fixture joins three parts: a paint document whose first fill carries the projection, the
// editor listening on the world, and the editor's tool bar in a shown window. Tests select the
// fill with edit(), then act through the gizmo, the tool bar or the document and check that the
// other sides follow. Changes made by gizmo and buttons go through the undo stack, while
// setTransform() writes to the document directly.
class Projection3DEditorOnWorld : public GizmoTest::ManipulatorFixture
{
protected:
    void SetUp() override
    {
        ManipulatorFixture::SetUp();
        // Lets paths with the "style:" prefix resolve in the Qt resources; set before the tool bar
        // is built.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        fill = doc.fill(0);
        // Fill and layer are both enabled explicitly, since a disabled layer hides the gizmo and
        // the tool bar.
        fill.setPrimitive("enabled", Primitive(true));
        doc.layer(0).setPrimitive("enabled", Primitive(true));
        setTransform({ 0, 0, 0 }, { 0, 0, 0 }, { 1, 1, 1 });
        // Projection 2 is the tri-planar one, which shows the gizmo and the box preview but does
        // not offer the surface tool.
        fill.setPrimitive("projection", Primitive(PaintData::EnumBase(2)));
        editor = std::make_unique<Projection3DEditor>(world);
        std::unique_ptr<QWidget> widget = editor->createToolBarWidget();
        bar = widget.get();
        new QVBoxLayout(&host);
        // The layout reparents the tool bar to the host, which owns it from here on; bar is a
        // borrowed pointer for lookups.
        host.layout()->addWidget(widget.release());
        // A child widget counts as visible in Qt only while its window is shown, so the
        // isVisible() checks on the tool bar need this.
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override
    {
        // The editor was built on the base fixture's world, so it goes before the base tears down,
        // and the texture cache is released after the editor that may use it.
        editor.reset();
        OGLHelpers::releaseTextureCache();
        ManipulatorFixture::TearDown();
    }

    // Two events go out as a pair: the first brings the undo stack that commands are pushed to,
    // the second names the action being edited. A null action stands for no selection.
    void edit(const Object& action)
    {
        world.dispatcher.trigger<EditionTargetChangedEvent>(action, &stack);
        world.dispatcher.publish(EditedActionChangedEvent { action });
    }
    // Three separate writes without a command, so the editor sees them as edits made elsewhere and
    // the undo count does not move.
    void setTransform(const Float3& position, const Float3& angles, const Float3& size)
    {
        fill.setPrimitive("dddPosition", Primitive(position));
        fill.setPrimitive("dddEulerAngles", Primitive(angles));
        fill.setPrimitive("dddSize", Primitive(size));
    }
    Float3 member(const char* name) const { return fill.getFloat3Member(name); }
    template <typename T> T* child(const char* name) const
    {
        T* found = bar->findChild<T*>(QString::fromLatin1(name));
        // A soft check, because gtest's fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The gizmo's world size at the origin for the camera at distance 3.
    float gizmoScale() const { return editor->manipulator().screenSize() * 3.f * 2.f * std::tan(float(M_PI / 8)); }

    ToolDocument doc;
    Object fill;
    QUndoStack stack;
    std::unique_ptr<Projection3DEditor> editor;
    QWidget host;
    QWidget* bar = nullptr;
};

TEST_F(Projection3DEditorOnWorld, ADragOfTheGizmoIsOneUndoStepThatUndoReverses)
{
    edit(fill);
    ASSERT_TRUE(editor->manipulator().isEnabled());
    // Stands for a drawn frame before the input; the second drag repeats it after the gizmo has
    // moved.
    aboutToDraw();
    QSignalSpy updates(&editor->manipulator(), &Transform3DManipulator::transformUpdated);
    // The y arrow runs to the right on screen.
    const QPoint onArrow = pixelOf(Eigen::Vector3f(0.f, 0.42f * gizmoScale(), 0.f));
    hover(onArrow);
    ASSERT_TRUE(press(onArrow));
    for (int dx : { 5, 10, 15, 20 })
        drag(onArrow + QPoint(dx, 0));
    // Released where the last drag step ended, so the release adds no further movement.
    release(onArrow + QPoint(20, 0));
    // Several updates were reported, so the single undo step below is the result of merging and
    // not of a single push.
    EXPECT_GE(updates.count(), 2);

    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Update Fill Transform, Projection3D Projection"));
    const Float3 dragged = member("dddPosition");
    EXPECT_GT(dragged.y(), 0.05f);
    // The y arrow confines the movement to its axis, so the other two coordinates stay exactly
    // zero.
    EXPECT_EQ(dragged.x(), 0.f);
    EXPECT_EQ(dragged.z(), 0.f);
    EXPECT_TRUE(editor->manipulator().transform().translation.isApprox(dragged));

    // Taken before the undo: if the gizmo reported the value it picks up from the document, that
    // would come back as a new command and break the undo history.
    const int before = updates.count();
    stack.undo();
    EXPECT_EQ(member("dddPosition"), Float3(0, 0, 0));
    EXPECT_EQ(editor->manipulator().transform().translation, Eigen::Vector3f::Zero()) << "the gizmo follows";
    EXPECT_EQ(updates.count(), before) << "following the document is not reported as a drag";
    // QUndoStack::count() includes undone steps, so 1 means the step is still there for redo and
    // nothing was pushed on top.
    EXPECT_EQ(stack.count(), 1);
    stack.redo();
    EXPECT_TRUE(member("dddPosition").isApprox(dragged));

    // A second drag is a second step.
    aboutToDraw();
    // The arrow has moved along with the gizmo, so the grab point is shifted by the distance of
    // the first drag.
    const QPoint again = pixelOf(Eigen::Vector3f(0.f, dragged.y() + 0.42f * gizmoScale(), 0.f));
    hover(again);
    ASSERT_TRUE(press(again));
    drag(again + QPoint(8, 0));
    release(again + QPoint(8, 0));
    EXPECT_EQ(stack.count(), 2);
}

TEST_F(Projection3DEditorOnWorld, AnEditMadeElsewhereMovesTheGizmoAndItsPreview)
{
    edit(fill);
    setTransform({ 1, 2, 3 }, { 0.3f, 0.2f, 0.1f }, { 2, 3, 4 });
    const Transform3D& shown = editor->manipulator().transform();
    EXPECT_EQ(shown.translation, Eigen::Vector3f(1, 2, 3));
    EXPECT_TRUE(shown.rotation.isApprox(rotationFromEulerAnglesXYZ({ 0.3f, 0.2f, 0.1f }), 1e-6f));
    EXPECT_EQ(shown.scale, Eigen::Vector3f(2, 3, 4));

    // Beyond the gizmo's range the document keeps its value and the gizmo shows the bound.
    setTransform({ 20000, 0, 0 }, { 0, 0, 0 }, { 5000, -1, 1 });
    // The gizmo limits what it shows: 20000 becomes 10000 for the position and 5000 becomes 1000
    // for the scale.
    EXPECT_EQ(editor->manipulator().transform().translation.x(), 10000.f);
    EXPECT_EQ(editor->manipulator().transform().scale.x(), 1000.f);
    EXPECT_EQ(member("dddSize").x(), 5000.f);
    // The limited values are not written back; doing so would alter the document merely by
    // displaying it.
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(Projection3DEditorOnWorld, EachProjectionShowsItsPreviewAndTheToolBar)
{
    const struct
    {
        const char* name;
        int projection;
        bool depthCulling, gizmo, toolbar, box, plane, sphere;
    } rows[] = {
        { "uv", 0, false, false, false, false, false, false },
        { "planar", 1, false, true, true, false, true, false },
        { "planar with depth culling", 1, true, true, true, true, true, false },
        { "tri-planar", 2, false, true, true, true, false, false },
        { "spherical", 3, false, true, true, false, false, true },
        { "cylindrical", 4, false, true, true, true, false, false },
        { "cylindrical with caps", 5, false, true, true, true, false, false },
        { "identity", 6, false, true, true, false, false, false },
    };
    // The fill is selected once. The rows then change just its members, so each result comes from
    // the editor reacting to the document.
    edit(fill);
    for (const auto& row : rows) {
        // Written in every row so that nothing carries over from the one before. In the table
        // depth culling makes a difference for the planar projection, where it adds the box to the
        // plane.
        fill.setPrimitive("depthCulling", Primitive(row.depthCulling));
        fill.setPrimitive("projection", Primitive(PaintData::EnumBase(row.projection)));
        EXPECT_EQ(editor->manipulator().isEnabled(), row.gizmo) << row.name;
        EXPECT_EQ(bar->isVisible(), row.toolbar) << row.name;
        EXPECT_EQ(editor->isPreviewVisible(Projection3DEditor::BoxPreview), row.box) << row.name;
        EXPECT_EQ(editor->isPreviewVisible(Projection3DEditor::PlanePreview), row.plane) << row.name;
        EXPECT_EQ(editor->isPreviewVisible(Projection3DEditor::SpherePreview), row.sphere) << row.name;
    }

    // A disabled layer, no edited action, or another action: everything hides.
    fill.setPrimitive("projection", Primitive(PaintData::EnumBase(2)));
    // The layer holding the fill is switched off, not the fill itself, so the editor has to take
    // notice of changes above the edited action.
    doc.layer(0).setPrimitive("enabled", Primitive(false));
    EXPECT_FALSE(editor->manipulator().isEnabled());
    EXPECT_FALSE(bar->isVisible());
    doc.layer(0).setPrimitive("enabled", Primitive(true));
    EXPECT_TRUE(editor->manipulator().isEnabled());
    EXPECT_TRUE(editor->isPreviewVisible(Projection3DEditor::BoxPreview));
    // A null object and a layer: the second is a valid object but not a fill, and must hide the
    // editor just the same.
    for (const Object& other : { Object(), doc.layer(1) }) {
        edit(other);
        EXPECT_FALSE(editor->manipulator().isEnabled());
        EXPECT_FALSE(bar->isVisible());
        EXPECT_FALSE(editor->isPreviewVisible(Projection3DEditor::BoxPreview));
    }

    // Hiding the gizmo keeps the tool bar, greys the rest of it and hides the preview.
    edit(fill);
    QAction* showHide = child<QAction>("show_hide_manipulator_action");
    showHide->trigger();
    EXPECT_FALSE(editor->manipulator().isEnabled());
    EXPECT_FALSE(editor->isPreviewVisible(Projection3DEditor::BoxPreview));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(child<QToolButton>("mirrorx")->isEnabled());
    // Switched back through the editor's method rather than the action, to show that the action's
    // check mark stays in step with it.
    editor->toggleManipulatorVisibility();
    EXPECT_TRUE(showHide->isChecked());
    EXPECT_TRUE(editor->manipulator().isEnabled());
}

TEST_F(Projection3DEditorOnWorld, TwoObjectSpaceMirrorsComeBackToTheStartInTwoSteps)
{
    setTransform({ 1, 2, 3 }, { 0.3f, 0.2f, 0.1f }, { 2, 3, 4 });
    edit(fill);
    // In object space a mirror flips the sign of one scale component and leaves position and
    // rotation alone, so two of them cancel: 2, -2, 2.
    ASSERT_EQ(editor->manipulator().manipulationSpace(), ObjectSpace);
    QToolButton* mirror = child<QToolButton>("mirrorx");
    mirror->click();
    EXPECT_EQ(member("dddSize"), Float3(-2, 3, 4));
    EXPECT_EQ(member("dddPosition"), Float3(1, 2, 3));
    EXPECT_EQ(stack.undoText(), QStringLiteral("Mirror transformation in X"));
    mirror->click();
    EXPECT_EQ(member("dddSize"), Float3(2, 3, 4));
    // Both clicks change the same fill one after the other, which would merge under a shared key
    // and leave a step that does nothing.
    EXPECT_EQ(stack.count(), 2) << "each mirror takes a key of its own";
    child<QToolButton>("mirrorz")->click();
    EXPECT_EQ(stack.undoText(), QStringLiteral("Mirror transformation in Z"));
    EXPECT_EQ(member("dddSize"), Float3(2, 3, -4));
    // The first undo takes back the Z mirror and the second the second X mirror, which leaves the
    // state after the first click, -2 in x.
    stack.undo();
    stack.undo();
    EXPECT_EQ(member("dddSize"), Float3(-2, 3, 4));
    stack.undo();
    EXPECT_EQ(member("dddSize"), Float3(2, 3, 4));

    // Restore writes the default transform in a step of its own.
    child<QToolButton>("restore_xform")->click();
    // The steps undone above are discarded by this push, as QUndoStack does with any push after an
    // undo.
    EXPECT_EQ(stack.undoText(), QStringLiteral("Reset projection"));
    EXPECT_EQ(member("dddPosition"), Float3(0, 0, 0));
    EXPECT_EQ(member("dddEulerAngles"), Float3(0, 0, 0));
    EXPECT_EQ(member("dddSize"), Float3(1, 1, 1));
}

TEST_F(Projection3DEditorOnWorld, AWorldSpaceMirrorReflectsTheVolumeAboutItsCentre)
{
    setTransform({ 1, 2, 3 }, { 0.3f, 0.2f, 0.1f }, { 2, 3, 4 });
    edit(fill);
    // One step of the cycle leads from object space to world space.
    child<QAction>("cycle_manip_space")->trigger();
    ASSERT_EQ(editor->manipulator().manipulationSpace(), WorldSpace);
    // Compared as matrices, because a reflected volume can be split into rotation and signed scale
    // in more than one way and the members alone would not decide.
    const Eigen::Matrix4f before = toMatrix(SetActionFill3DTransform::readTransform(fill));
    child<QToolButton>("mirrory")->click();
    const Eigen::Matrix4f after = toMatrix(SetActionFill3DTransform::readTransform(fill));
    Eigen::Matrix4f expected = before;
    // Negating row 1 reflects the volume in world Y, but also turns the translation from 2 into
    // -2; the next line puts it back, since the mirror plane runs through the volume's own centre.
    expected.row(1) = -expected.row(1);
    expected(1, 3) = before(1, 3);
    EXPECT_LT((after - expected).cwiseAbs().maxCoeff(), 1e-5f) << after;
    EXPECT_EQ(member("dddPosition"), Float3(1, 2, 3));
    EXPECT_EQ(stack.undoText(), QStringLiteral("Mirror transformation in Y"));
}

TEST_F(Projection3DEditorOnWorld, ToolBarControlsDriveTheGizmo)
{
    edit(fill);
    ASSERT_TRUE(bar->isVisible());
    Transform3DManipulator& gizmo = editor->manipulator();

    // The keys of the actions, without stored bindings.
    const struct
    {
        const char* name;
        QKeySequence key;
    } keys[] = {
        { "cycle_manip_space", QKeySequence(Qt::Key_T) },
        { "translate_mode", QKeySequence(Qt::Key_W) },
        { "rotate_mode", QKeySequence(Qt::Key_E) },
        { "scale_mode", QKeySequence(Qt::Key_R) },
        { "surface_mode", QKeySequence(Qt::SHIFT | Qt::Key_W) },
    };
    for (const auto& k : keys)
        EXPECT_EQ(child<QAction>(k.name)->shortcut(), k.key) << k.name;
    EXPECT_EQ(bar->findChildren<QFrame*>(QStringLiteral("painteditor_toolbar_separator")).size(), 5);

    // Tools: the step sliders and the space selector follow.
    const struct
    {
        const char* action;
        HandleAction tool;
        bool grid, angle, space;
    } tools[] = {
        { "rotate_mode", Rotate, false, true, true },
        { "scale_mode", Scale, true, false, true },
        { "translate_mode", Translate, true, false, true },
    };
    // The sliders are told apart by their label text; two of the three are used here, one for each
    // kind of step.
    QList<Slider*> sliders = bar->findChildren<Slider*>();
    ASSERT_EQ(sliders.size(), 3);
    Slider* grid = nullptr;
    Slider* angle = nullptr;
    for (Slider* s : sliders) {
        if (s->text() == QStringLiteral("Grid steps"))
            grid = s;
        if (s->text() == QStringLiteral("Angle steps"))
            angle = s;
    }
    ASSERT_TRUE(grid && angle);
    for (const auto& t : tools) {
        // Triggering the action takes the same path as its button or key. Rotation works in angle
        // steps, scaling and translation in grid steps, so one slider replaces the other.
        child<QAction>(t.action)->trigger();
        EXPECT_EQ(gizmo.toolAction(), t.tool) << t.action;
        EXPECT_EQ(grid->isVisible(), t.grid) << t.action;
        EXPECT_EQ(angle->isVisible(), t.angle) << t.action;
        EXPECT_TRUE(child<QAction>(t.action)->isChecked()) << t.action;
    }
    // The loop ended on the translate tool, so the angle slider is hidden at this point; its value
    // reaches the gizmo all the same.
    angle->setValue(15);
    EXPECT_EQ(gizmo.angleStepSize(), 15);

    // The surface tool is offered for planar projections only, and leaves when the projection changes.
    fill.setPrimitive("projection", Primitive(PaintData::EnumBase(1)));
    QToolButton* surfaceButton = nullptr;
    // The button is found through its default action's object name. The action exists for every
    // projection, and whether the tool is offered shows in the button's visibility.
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QStringLiteral("surface_mode"))
            surfaceButton = b;
    ASSERT_NE(surfaceButton, nullptr);
    EXPECT_TRUE(surfaceButton->isVisible());
    child<QAction>("surface_mode")->trigger();
    EXPECT_EQ(gizmo.toolAction(), Surface);
    EXPECT_FALSE(grid->isVisible());
    // The surface tool leaves no choice of manipulation space, so the action that cycles it is
    // disabled while the tool is active.
    EXPECT_FALSE(child<QAction>("cycle_manip_space")->isEnabled());
    fill.setPrimitive("projection", Primitive(PaintData::EnumBase(3)));
    EXPECT_FALSE(surfaceButton->isVisible());
    // The tool cannot stay active without its button, so the editor falls back to translation when
    // the planar projection goes.
    EXPECT_EQ(gizmo.toolAction(), Translate);

    // + and - while the tool bar shows; nothing while it is hidden.
    const float size = gizmo.screenSize();
    editor->increaseManipulatorSize();
    // Growing multiplies by 1.25 and shrinking by 0.8. The product is 1, so one step each way
    // returns to the starting size.
    EXPECT_FLOAT_EQ(gizmo.screenSize(), size * 1.25f);
    editor->decreaseManipulatorSize();
    EXPECT_FLOAT_EQ(gizmo.screenSize(), size * 1.25f * 0.8f);
    // With no edited action the tool bar hides, and the size and visibility commands must leave
    // the gizmo's size and the check mark as they are.
    edit(Object());
    ASSERT_FALSE(bar->isVisible());
    const float hidden = gizmo.screenSize();
    editor->increaseManipulatorSize();
    editor->toggleManipulatorVisibility();
    EXPECT_EQ(gizmo.screenSize(), hidden);
    EXPECT_TRUE(child<QAction>("show_hide_manipulator_action")->isChecked());
}

TEST_F(Projection3DEditorOnWorld, ButtonsDoNothingOnceTheFillHasLeftTheDocument)
{
    edit(fill);
    // Both buttons are looked up while the fill is still in the document, so the clicks later act
    // on the tool bar as it was.
    QToolButton* mirror = child<QToolButton>("mirrorx");
    QToolButton* restore = child<QToolButton>("restore_xform");
    // The layer leaves; the tool bar has not heard of it yet when the click comes.
    const Object removed = doc.layer(0);
    // Removed straight from the list with no selection event, so the editor still refers to the
    // old fill.
    Object(doc.layers).removeAt("items", 0);
    // A handle to a removed layer is not null, so a null check alone would not tell that the fill
    // has left the document.
    ASSERT_FALSE(removed.isNull());
    mirror->click();
    restore->click();
    // Neither button may push a command: an undo step for a detached fill would change nothing in
    // the document.
    EXPECT_EQ(stack.count(), 0);
}

// The reflected volumes against the polar decomposition M = U P of D R S (Newton iteration in double
// precision, computed apart): the mirror must give U and P, the reflection put on the largest stretch.
TEST(MirrorInWorldSpace, MatchesTheReferencePolarDecomposition)
{
    const struct
    {
        // The inputs are the angles and size before the mirror and the mirrored axis; u and p are
        // the expected orthogonal factor and the diagonal of the expected stretch. In the last row
        // the size already has a negative x, so a second reflection cancels it and u is a plain
        // rotation with p (1, 2, 0.5).
        Eigen::Vector3f angles, size;
        int axis;
        float u[9]; // row-major
        Eigen::Vector3f p;
    } rows[] = {
        { { 0.3f, 0.2f, 0.1f }, { 2, 3, 4 }, 0,
            { -0.975170f, 0.097843f, -0.198669f, 0.153792f, 0.944702f, -0.289629f, -0.159345f, 0.312992f, 0.936293f },
            { 2, 3, 4 } },
        { { 1.0f, -0.7f, 2.5f }, { 0.5f, 1.5f, 1 }, 1,
            { -0.612748f, -0.457737f, -0.644218f, -0.757648f, 0.108434f, 0.643593f, 0.224741f, -0.882451f, 0.413246f },
            { 0.5f, 1.5f, 1 } },
        { { 0.4f, 0.9f, -0.3f }, { 2, 2, 2 }, 2,
            { 0.593847f, 0.183698f, 0.783327f, 0.019225f, 0.970069f, -0.242066f, 0.804348f, -0.158810f, -0.572541f },
            { 2, 2, 2 } },
        { { 0, 0, 0.7f }, { -1, 2, 0.5f }, 0, { 0.764842f, 0.644218f, 0, -0.644218f, 0.764842f, 0, 0, 0, 1 },
            { 1, 2, 0.5f } },
    };
    for (const auto& row : rows) {
        Transform3D t;
        // Away from the origin on purpose: a mirror through the world origin would change this,
        // while the expected one leaves it untouched.
        t.translation = Eigen::Vector3f(1, -2, 3);
        t.rotation = rotationFromEulerAnglesXYZ(row.angles);
        t.scale = row.size;
        Eigen::Vector3f factors = Eigen::Vector3f::Ones();
        // One factor of -1, so axis 1 gives (1, -1, 1).
        factors[row.axis] = -1.f;
        const Transform3D mirrored = mirrorInWorldSpace(t, factors);
        // Eigen stores matrices by column unless told otherwise; without the RowMajor type the
        // table would be read transposed.
        const Eigen::Matrix3f u = Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>>(row.u);
        // A reflecting U hands its sign to the axis of the largest stretch (the first of equal ones).
        Eigen::Matrix3f rotation = u;
        Eigen::Vector3f scale = row.p;
        // A negative determinant means u still contains the reflection. In the first row the
        // largest stretch is 4, so column 2 of u is negated and the expected scale becomes (2, 3,
        // -4). With the equal sizes of the third row it is the first axis, giving (-2, 2, 2).
        if (u.determinant() < 0.f) {
            Eigen::Index largest = 0;
            row.p.maxCoeff(&largest);
            rotation.col(largest) = -rotation.col(largest);
            scale[largest] = -scale[largest];
        }
        const std::string name = "axis " + std::to_string(row.axis) + " size " + std::to_string(row.size.x());
        EXPECT_EQ(mirrored.translation, t.translation) << name;
        // The rotation must be a proper one, because Euler angles cannot express a reflection;
        // that has to sit in the sign of the scale.
        EXPECT_NEAR(mirrored.rotation.determinant(), 1.f, 1e-5f) << name;
        EXPECT_LT((mirrored.rotation - rotation).cwiseAbs().maxCoeff(), 2e-5f) << name << "\n" << mirrored.rotation;
        EXPECT_LT((mirrored.scale - scale).cwiseAbs().maxCoeff(), 2e-5f) << name << ": " << mirrored.scale.transpose();
        // A second check that does not use the table: rotation times scale must reproduce the
        // reflected matrix D R S, whichever axis carries the sign.
        const Eigen::Matrix3f reflected = factors.asDiagonal() * t.rotation * t.scale.asDiagonal();
        EXPECT_LT((mirrored.rotation * mirrored.scale.asDiagonal() - reflected).cwiseAbs().maxCoeff(), 2e-5f) << name;
    }
}

} // namespace
} // namespace Qvx
