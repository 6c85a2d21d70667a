// The symmetry editor on a real world (the 3D viewer's cameras, input routed to the gizmos, frames drawn on
// llvmpipe) with a real tool bar: which gizmos, guides and plane show for each mode and edited tool, where the
// plane and the axis stand, tool-bar gestures and a plane drag written into the symmetry settings (outside any
// undo stack), the document's offsets surviving the push back into the tool bar, the manipulator shortcuts,
// the feedback colour and the plane seen in a frame.

#include "viewporteditors/src/SymmetryEditor.h"

#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "gizmo/src/AxisManipulator.h"
#include "gizmo/src/PlaneManipulator.h"
#include "gizmo/tests/ManipulatorTestSupport.h"
#include "k7widgets/src/ColorButton.h"
#include "k7widgets/src/Slider.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/EditionEvents.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "shaders/src/TextureCache.h"
#include "viewporteditors/src/DuplicationPreview.h"
#include "viewporteditors/src/SymmetryToolbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using PaintData::Float3;
// These numbers do double duty: they select a page of the tool bar in calls such as guideBox() and
// axisButton(), and they equal the values the settings store under "type", where 0 means off.
constexpr int kMirror = 1;
constexpr int kRadial = 2;
constexpr double kPi = 3.14159265358979323846;

// Settings are changed in two steps here: set() writes a member of the settings object, then
// open() publishes that object so the editor pushes it to the gizmos, the guides and the tool bar.
// In the other direction, gestures on the bar or a gizmo are checked by reading the same object
// back.
class SymmetryEditorOnWorld : public GizmoTest::ManipulatorFixture
{
protected:
    // The order matters: the style search path has to exist before the tool bar is made, because
    // its icons are looked up at that moment, and the classes have to be registered before
    // createObject() is asked for them by name.
    void SetUp() override
    {
        ManipulatorFixture::SetUp();
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
        settings = context.createObject("SettingsSymmetry");
        paint = context.createObject("DataActionPaint");
        fill = context.createObject("DataActionFill");
        ASSERT_TRUE(settings.isValid() && paint.isValid() && fill.isValid());
        editor = std::make_unique<SymmetryEditor>(world);
        // The widget arrives owned by the unique_ptr, and `bar` is just a view of it. If the cast
        // fails, the assertion returns while the unique_ptr still owns the widget, so nothing
        // leaks.
        std::unique_ptr<QWidget> widget = editor->createToolBarWidget();
        bar = qobject_cast<SymmetryToolbar*>(widget.get());
        ASSERT_NE(bar, nullptr);
        // The paint editor's tool bar takes the widget over.
        new QVBoxLayout(&host);
        // The layout makes `host` the parent, so release() hands ownership over and the bar is
        // deleted with the host.
        host.layout()->addWidget(widget.release());
        host.show();
        // isVisible() is true for a child widget only while its ancestors are shown too. Without a
        // shown host, the checks for a visible tool bar would fail whatever the editor did.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override
    {
        // The editor goes first, while the world and the GL objects it draws with still exist. The
        // shared screen quad and texture cache follow, before the base fixture tears down. The
        // tool bar outlives the editor, since it belongs to `host`.
        editor.reset();
        OGLHelpers::releaseScreenQuad();
        OGLHelpers::releaseTextureCache();
        ManipulatorFixture::TearDown();
    }

    // Stands for opening a project, or for reopening it after set(). An empty Object stands for
    // closing the project.
    void open(const Object& symmetry)
    {
        const DuplicationSettingsChanged event { symmetry };
        world.dispatcher.publish(event);
    }
    // An empty Object means that no action is being edited.
    void edit(const Object& action)
    {
        const EditedActionChangedEvent event { action };
        world.dispatcher.publish(event);
    }
    void set(const char* member, const Primitive& value) { settings.setPrimitive(member, value); }
    // Reads the settings object and not the sliders, so a check on it proves that a value was
    // written to the document.
    Float3 offsets() const { return settings.getPrimitive("mirrorOffsets").float3Value(); }
    uint32_t integer(const char* member) const { return settings.getPrimitive(member).uint32Value(); }

    DataContext context;
    Object settings;
    Object paint;
    Object fill;
    std::unique_ptr<SymmetryEditor> editor;
    QWidget host;
    SymmetryToolbar* bar = nullptr;
};

// The tool bar needs two things at once, open settings and an edited paint action. The table
// varies the mode and the action, and the last part withdraws the settings while the paint action
// stays.
TEST_F(SymmetryEditorOnWorld, ModeAndEditedToolDecideWhatShows)
{
    // Before a project: nothing shows and the shortcuts do nothing.
    edit(paint);
    EXPECT_FALSE(bar->isVisible());
    // The toggle has to be ignored while the bar is hidden. Otherwise the gizmo would come up
    // already switched on when the project opens.
    editor->toggleManipulatorVisibility();
    EXPECT_FALSE(bar->isManipulatorVisible());
    EXPECT_FALSE(editor->isPlaneVisible());

    open(settings);
    // Both boxes are ticked once and stay ticked for the whole table, so a guide missing in a row
    // is due to that row's mode or action and not to its box.
    bar->guideBox(kMirror)->setChecked(true);
    bar->guideBox(kRadial)->setChecked(true);
    const struct
    {
        const char* name;
        uint32_t type;
        Object* action;
        bool toolbar, planeGizmo, axisGizmo, plane, planeBand, axis, axisPoints;
    } rows[] = {
        { "mirror while painting", 1, &paint, true, true, false, true, true, false, false },
        { "radial while painting", 2, &paint, true, false, true, false, false, true, true },
        { "off", 0, &paint, true, false, false, false, false, false, false },
        { "mirror with a fill layer", 1, &fill, false, false, false, false, false, false, false },
        { "radial without an edited action", 2, nullptr, false, false, false, false, false, false, false },
    };
    for (const auto& row : rows) {
        set("type", Primitive(row.type));
        edit(row.action ? *row.action : Object());
        open(settings);
        // The toggle flips the state and does not set it, so it is called just when the gizmo is
        // off. An unconditional call would switch it off again in a row that inherits it switched
        // on.
        if (bar->isVisible() && !bar->isManipulatorVisible())
            editor->toggleManipulatorVisibility();
        EXPECT_EQ(bar->isVisible(), row.toolbar) << row.name;
        // The mode is pushed even while the bar is hidden: the last row expects mode 2 without a
        // visible tool bar.
        EXPECT_EQ(bar->symmetryMode(), int(row.type)) << row.name;
        EXPECT_EQ(editor->planeManipulator().isEnabled(), row.planeGizmo) << row.name;
        EXPECT_EQ(editor->axisManipulator().isEnabled(), row.axisGizmo) << row.name;
        EXPECT_EQ(editor->isPlaneVisible(), row.plane) << row.name;
        EXPECT_EQ(editor->isGuideVisible(SymmetryEditor::PlaneIntersection), row.planeBand) << row.name;
        EXPECT_EQ(editor->isGuideVisible(SymmetryEditor::RadialAxis), row.axis) << row.name;
        EXPECT_EQ(editor->isGuideVisible(SymmetryEditor::RadialAxisIntersection), row.axisPoints) << row.name;
    }

    // The project closes: back to the empty state, tool bar included.
    edit(paint);
    set("type", Primitive(1u));
    open(settings);
    ASSERT_TRUE(bar->isVisible());
    // The paint action is still the edited one here, so losing the settings must be enough to hide
    // everything.
    open(Object());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(editor->isPlaneVisible());
    EXPECT_FALSE(editor->isGuideVisible(SymmetryEditor::PlaneIntersection));
    EXPECT_FALSE(editor->planeManipulator().isEnabled());
}

// Checks the matrices built from the settings. Both transforms are read in mirror mode, so the
// radial axis has to be placed even while it is not the active mode.
TEST_F(SymmetryEditorOnWorld, ThePlaneAndTheAxisStandWhereTheSettingsSay)
{
    set("type", Primitive(1u));
    set("mirrorAxis", Primitive(1u));
    set("mirrorOffsets", Primitive(Float3(0.f, 0.5f, 0.f)));
    set("radialAxis", Primitive(0u));
    set("radialPoint", Primitive(Float3(0.f, 0.2f, -0.3f)));
    edit(paint);
    open(settings);
    // No mesh has been announced, so this is the scale the plane falls back to.
    EXPECT_FLOAT_EQ(editor->planeScale(), 1.2f);
    const Eigen::Matrix4f plane = editor->planeTransform();
    EXPECT_TRUE(plane.col(3).isApprox(Eigen::Vector4f(0.f, 0.5f, 0.f, 1.f)));
    // Column 2 holds the normal and column 0 the next axis in cyclic order: for Y that is Z. Both
    // are unit axes times 1.2, while the translation in column 3 stays unscaled at 0.5.
    EXPECT_TRUE(plane.col(2).head<3>().isApprox(Eigen::Vector3f(0.f, 1.2f, 0.f))) << "the normal, scaled";
    EXPECT_TRUE(plane.col(0).head<3>().isApprox(Eigen::Vector3f(0.f, 0.f, 1.2f))) << "local x: the next axis";
    // The plane is stored as normal and constant with n·p + d = 0. For the normal (0, 1, 0)
    // through y = 0.5 that gives d = -0.5.
    EXPECT_TRUE(editor->planeManipulator().plane().isApprox(Eigen::Vector4f(0.f, 1.f, 0.f, -0.5f)));

    const Eigen::Matrix4f axis = editor->guideTransform(SymmetryEditor::RadialAxis);
    EXPECT_TRUE(axis.col(0).head<3>().isApprox(Eigen::Vector3f::UnitX()));
    EXPECT_TRUE(axis.col(3).isApprox(Eigen::Vector4f(0.f, 0.2f, -0.3f, 1.f)));
    set("radialAxis", Primitive(2u));
    // Publishing again is what carries the new radialAxis to the gizmo and the tool bar.
    open(settings);
    EXPECT_TRUE(editor->guideTransform(SymmetryEditor::RadialAxis).col(0).head<3>().isApprox(Eigen::Vector3f::UnitZ()));
    EXPECT_EQ(editor->axisManipulator().axis(), 2u);
    EXPECT_EQ(editor->axisManipulator().base(), Float3(0.f, 0.2f, -0.3f));
    // The tool bar shows the document.
    EXPECT_TRUE(bar->axisButton(kMirror, SymmetryToolbar::Y)->isChecked());
    // An exact comparison works because 0.5 has an exact float value. The -0.3 below does not, and
    // widening it from float to double leaves a small difference, hence the tolerance there.
    EXPECT_EQ(bar->positionSlider(kMirror, SymmetryToolbar::Y)->value(), 0.5);
    EXPECT_TRUE(bar->axisButton(kRadial, SymmetryToolbar::Z)->isChecked());
    EXPECT_NEAR(bar->positionSlider(kRadial, SymmetryToolbar::Z)->value(), -0.3, 1e-6);
}

// The scale is 1.2 times half the largest extent. The box is 4 wide, so half is 2 and the plane
// gets 2.4; without a mesh it returns to 1.2.
TEST_F(SymmetryEditorOnWorld, ThePlaneSpansTheEditedMesh)
{
    // A box of 4 x 2 x 1 about the origin.
    // Scenes are read through the archive their folder is mounted as.
    QTemporaryDir dir;
    // Declared after `dir` and before `scene`, so on leaving the test the scene goes first, then
    // the archive, and the folder is removed last.
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    const QString path = dir.filePath(QStringLiteral("box.obj"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The six triangles cover just three sides of the box, but they use all eight vertices, which
    // is enough to give the full bounds.
    file.write("v -2 -1 -0.5\nv 2 -1 -0.5\nv 2 1 -0.5\nv -2 1 -0.5\n"
               "v -2 -1 0.5\nv 2 -1 0.5\nv 2 1 0.5\nv -2 1 0.5\n"
               "f 1 2 3\nf 1 3 4\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n");
    file.close();
    Owner<ResourceScene> scene = ownScene(QStringLiteral("box"), QUrl::fromLocalFile(path));
    ASSERT_TRUE(scene);
    scene->setLoadOptions(ResourceScene::LOAD_AS_STORED, ResourceScene::NO_TANGENT_SPACE, {});
    {
        // The scene is locked for reading once before its extent is used, and the guard's scope
        // ends before the editor is told about the scene.
        const ResourceLockGuard loaded(ResourceLockGuard::Read, scene.get());
        ASSERT_TRUE(loaded.isLocked());
    }
    ASSERT_FLOAT_EQ(scene->halfLargestExtent(), 2.f);

    set("type", Primitive(1u));
    edit(paint);
    open(settings);
    // The event carries a plain pointer, so the scene has to stay alive while it is announced. The
    // null event further down withdraws it before `scene` is destroyed.
    const EditionStateChanged opened { scene.get() };
    world.dispatcher.publish(opened);
    EXPECT_FLOAT_EQ(editor->planeScale(), 2.4f);
    EXPECT_FLOAT_EQ(editor->planeTransform().col(0).head<3>().norm(), 2.4f);
    const EditionStateChanged closed { nullptr };
    world.dispatcher.publish(closed);
    EXPECT_FLOAT_EQ(editor->planeScale(), 1.2f);
    EXPECT_FLOAT_EQ(editor->planeTransform().col(0).head<3>().norm(), 1.2f);
}

// Opening pushes the offsets into the sliders, and a slider that moves can report back to the
// editor. With X selected, the 3 on Z must survive that round trip and not be replaced by 0.
TEST_F(SymmetryEditorOnWorld, OpeningAProjectKeepsTheOffsetsOfTheOtherAxes)
{
    set("type", Primitive(1u));
    set("mirrorAxis", Primitive(0u));
    set("mirrorOffsets", Primitive(Float3(1.f, 0.f, 3.f)));
    edit(paint);
    open(settings);
    EXPECT_EQ(offsets(), Float3(1.f, 0.f, 3.f));
    EXPECT_EQ(bar->positionSlider(kMirror, SymmetryToolbar::Z)->value(), 3.0);
}

// Each gesture is followed directly by a read of the settings, with no open() between them: the
// write has to happen within the signal itself.
TEST_F(SymmetryEditorOnWorld, ToolBarGesturesWriteTheSettingsAtOnce)
{
    edit(paint);
    open(settings);
    ASSERT_TRUE(bar->isVisible());
    // This comes first because the pop-up's buttons are disabled while symmetry is off, and
    // click() on a disabled button does nothing.
    bar->enableAction()->trigger();
    EXPECT_EQ(integer("type"), 1u);
    bar->axisButton(kMirror, SymmetryToolbar::Y)->click();
    EXPECT_EQ(integer("mirrorAxis"), 1u);
    bar->positionSlider(kMirror, SymmetryToolbar::Y)->setValue(0.25);
    EXPECT_EQ(offsets(), Float3(0.f, 0.25f, 0.f));
    EXPECT_TRUE(editor->planeTransform().col(3).isApprox(Eigen::Vector4f(0.f, 0.25f, 0.f, 1.f)));
    set("mirrorOffsets", Primitive(Float3(0.5f, 0.25f, -1.f)));
    // The settings are given three non-zero offsets just before, so a reset that cleared Y alone
    // would leave 0.5 and -1 behind.
    bar->resetAction(kMirror)->trigger();
    EXPECT_EQ(offsets(), Float3(0.f, 0.f, 0.f)) << "every axis, not only the current one";
    EXPECT_EQ(integer("mirrorAxis"), 1u);

    bar->modeButton(2)->click();
    EXPECT_EQ(integer("type"), 2u);
    bar->countSlider()->setValue(4);
    // The slider counts the source as well, so 4 is stored as 3 duplicates. The span is then
    // limited to 3/4 of a turn, 270 degrees or 1.5 π, which keeps the last duplicate off the
    // source.
    EXPECT_EQ(integer("radialDuplicationCount"), 3u);
    EXPECT_NEAR(settings.getPrimitive("radialAngleSpan").floatValue(), 1.5 * kPi, 1e-5);
    bar->axisButton(kRadial, SymmetryToolbar::X)->click();
    EXPECT_EQ(integer("radialAxis"), 0u);
    bar->positionSlider(kRadial, SymmetryToolbar::Y)->setValue(-0.5);
    EXPECT_EQ(settings.getPrimitive("radialPoint").float3Value(), Float3(0.f, -0.5f, 0.f));
    bar->resetAction(kRadial)->trigger();
    EXPECT_EQ(settings.getPrimitive("radialPoint").float3Value(), Float3(0.f, 0.f, 0.f));
    // The reset restores 5 duplicates, shown as 6 on the slider, and moves the point to the
    // origin, but it leaves the axis alone.
    EXPECT_EQ(integer("radialDuplicationCount"), 5u);
    EXPECT_EQ(integer("radialAxis"), 0u) << "the axis stays";
    EXPECT_EQ(bar->countSlider()->value(), 6.0);

    bar->enableAction()->trigger();
    EXPECT_EQ(integer("type"), 0u);
}

// First a real drag with the mouse, then placements made by hand to cover tilted normals. The 3
// stored on Z is there to show that a component off the dominant axis is kept.
TEST_F(SymmetryEditorOnWorld, DraggingThePlaneWritesTheOffsetOfItsDominantAxis)
{
    set("type", Primitive(1u));
    set("mirrorAxis", Primitive(1u));
    set("mirrorOffsets", Primitive(Float3(0.f, 0.f, 3.f)));
    edit(paint);
    open(settings);
    editor->toggleManipulatorVisibility();
    // The gizmo is enlarged through its slider so that its arrow covers the point grabbed below.
    bar->manipulatorSizeSlider(kMirror)->setValue(1.0);
    ASSERT_TRUE(editor->planeManipulator().isEnabled());
    ASSERT_FLOAT_EQ(editor->planeManipulator().screenSize(), 1.f);

    // The camera on +x: screen right is world +y, along the plane's normal.
    aboutToDraw();
    // aboutToDraw() has to run before this, so that the gizmo is laid out for the current camera
    // and size when the mouse reaches it.
    const QPoint onArrow = pixelOf(Eigen::Vector3f(0.f, 0.5f, 0.f));
    hover(onArrow);
    ASSERT_TRUE(press(onArrow));
    drag(onArrow + QPoint(30, 0));
    release(onArrow + QPoint(30, 0));
    const Float3 moved = offsets();
    EXPECT_GT(moved.y(), 0.05f);
    EXPECT_EQ(moved.z(), 3.f);
    EXPECT_EQ(integer("mirrorAxis"), 1u);
    EXPECT_NEAR(bar->positionSlider(kMirror, SymmetryToolbar::Y)->value(), moved.y(), 1e-6) << "the tool bar follows";

    // The axis of the normal's largest component wins; ties go to the lower axis.
    const struct
    {
        // The planes below all stand at (2.5, 1.5, -0.5), so the value written tells which axis
        // was chosen. The first normal ties X and Y: X wins, its offset becomes 2.5, and the
        // stored 1 and 3 stay.
        Eigen::Vector3f normal;
        unsigned axis;
        Float3 offsets;
    } rows[] = {
        { Eigen::Vector3f(0.6f, 0.6f, 0.2f), 0u, Float3(2.5f, 1.f, 3.f) },
        { Eigen::Vector3f(0.3f, 0.6f, 0.6f), 1u, Float3(0.f, 1.5f, 3.f) },
        { Eigen::Vector3f(0.f, 0.f, 1.f), 2u, Float3(0.f, 1.f, -0.5f) },
    };
    for (const auto& row : rows) {
        set("mirrorOffsets", Primitive(Float3(0.f, 1.f, 3.f)));
        Transform3D placed;
        placed.translation = Eigen::Vector3f(2.5f, 1.5f, -0.5f);
        // The plane's normal is its local z axis, so the rotation carries Z onto the wanted
        // normal.
        placed.rotation
            = Eigen::Quaternionf::FromTwoVectors(Eigen::Vector3f::UnitZ(), row.normal.normalized()).toRotationMatrix();
        editor->planeManipulator().setTransform(placed);
        // Emitted by hand in place of a mouse drag, so that the editor reads the placement just
        // set.
        emit editor->planeManipulator().planeChanged();
        EXPECT_EQ(integer("mirrorAxis"), row.axis) << row.normal.transpose();
        EXPECT_EQ(offsets(), row.offsets) << row.normal.transpose();
    }
}

// The size shortcuts move both gizmos by 0.1 and keep them within 0.01 and 1. Going down from
// 0.011 would give -0.089 and stops at 0.01.
TEST_F(SymmetryEditorOnWorld, ManipulatorShortcutsActOnlyOnAVisibleToolBar)
{
    set("type", Primitive(1u));
    edit(paint);
    open(settings);
    editor->toggleManipulatorVisibility();
    EXPECT_TRUE(bar->isManipulatorVisible());
    EXPECT_TRUE(editor->planeManipulator().isEnabled());

    const struct
    {
        float from;
        bool increase;
        float expected;
    } rows[] = { { 0.5f, true, 0.6f }, { 0.9f, true, 1.f }, { 0.6f, false, 0.5f }, { 0.011f, false, 0.01f } };
    for (const auto& row : rows) {
        editor->planeManipulator().setScreenSize(row.from);
        editor->axisManipulator().setScreenSize(row.from);
        row.increase ? editor->increaseManipulatorSize() : editor->decreaseManipulatorSize();
        EXPECT_NEAR(editor->planeManipulator().screenSize(), row.expected, 1e-6) << row.from;
        EXPECT_NEAR(editor->axisManipulator().screenSize(), row.expected, 1e-6) << row.from;
    }
    editor->planeManipulator().setScreenSize(0.5f);
    EXPECT_EQ(bar->manipulatorSizeSlider(kMirror)->value(), 0.5) << "the slider follows the plane gizmo";

    // A fill layer hides the tool bar: the shortcuts do nothing.
    edit(fill);
    editor->increaseManipulatorSize();
    EXPECT_FLOAT_EQ(editor->planeManipulator().screenSize(), 0.5f);
    // The gizmo was switched on before the bar was hidden. Had this call taken effect, it would be
    // off once painting resumes.
    editor->toggleManipulatorVisibility();
    edit(paint);
    EXPECT_TRUE(bar->isManipulatorVisible());
}

TEST_F(SymmetryEditorOnWorld, TheFeedbackColourRepaintsAndStaysOutOfTheSettings)
{
    edit(paint);
    open(settings);
    // Opening the project may already have asked for redraws, so the list is emptied to leave just
    // those caused by the new colour.
    redrawKinds.clear();
    bar->colorButton(kMirror)->setValue(Float3(0.f, 1.f, 0.f));
    EXPECT_NE(std::find(redrawKinds.begin(), redrawKinds.end(), 2), redrawKinds.end());
    EXPECT_EQ(bar->colorButton(kRadial)->value(), Float3(0.f, 1.f, 0.f));
    // The colour is a display choice shared by the two pages; the document keeps its own red.
    EXPECT_EQ(settings.getPrimitive("color").float3Value(), Float3(1.f, 0.f, 0.f));
}

// The dots are recounted in aboutToDraw() from the current settings, which is why the loop needs
// no open() after set(). The count leaves out the source: 1 for a mirror, 5 for the default radial
// settings.
TEST_F(SymmetryEditorOnWorld, TheCursorGetsOneDotPerDuplicate)
{
    aboutToDraw();
    EXPECT_EQ(editor->cursorPreview().dotCount(), 0u) << "no project";
    edit(paint);
    open(settings);
    for (const auto& [type, count] : { std::pair<uint32_t, unsigned> { 0u, 0u }, { 1u, 1u }, { 2u, 5u } }) {
        set("type", Primitive(type));
        aboutToDraw();
        EXPECT_EQ(editor->cursorPreview().dotCount(), count) << type;
    }
}

// Goes the whole way from mouse clicks to pixels, unlike the tests above that set the boxes
// directly.
TEST_F(SymmetryEditorOnWorld, TheMirrorPlaneIsSeenFacingTheCamera)
{
    edit(paint);
    open(settings);
    // Clicks on the tool bar's button and on the pop-up's "Show Plane" box.
    auto* onOff = bar->findChild<QWidget*>(QStringLiteral("symmetry"));
    ASSERT_NE(onOff, nullptr);
    QTest::mouseClick(onOff, Qt::LeftButton);
    ASSERT_EQ(integer("type"), 1u);
    QTest::mouseClick(onOff, Qt::LeftButton);
    ASSERT_EQ(integer("type"), 0u) << "a second click turns symmetry off";
    QTest::mouseClick(onOff, Qt::LeftButton);
    ASSERT_EQ(integer("type"), 1u);
    QMenu* menu = bar->settingsMenu();
    menu->popup(bar->mapToGlobal(QPoint(0, bar->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QCheckBox* showPlane = bar->guideBox(kMirror);
    // A check box reacts on its indicator and label, not across its full width, so the click is
    // aimed at 8 pixels from the left and not at the widget's centre.
    QTest::mouseClick(showPlane, Qt::LeftButton, Qt::NoModifier, QPoint(8, showPlane->height() / 2));
    menu->hide();
    ASSERT_TRUE(showPlane->isChecked());
    ASSERT_TRUE(editor->isPlaneVisible());
    aboutToDraw();
    const std::vector<uint8_t> frame = renderFrame();
    // The plane x = 0 faces the camera on +x: its faint fill in the middle, its outline at its edge.
    const Eigen::Vector3f middle = colourOf(frame, pixelOf(Eigen::Vector3f(0.f, 0.6f, 0.6f)));
    EXPECT_GT(middle.x(), 0.05f);
    // The upper bound matters as much as the lower one: the fill has to tint the view without
    // covering it.
    EXPECT_LT(middle.x(), 0.2f);
    EXPECT_LT(middle.y(), 0.05f);
    float outline = 0.f;
    // Without a mesh the plane reaches 1.2 from its centre, so z = 1.2 is its border. That border
    // runs along screen x, so scanning two pixels up and down finds the line despite rounding.
    const QPoint edge = pixelOf(Eigen::Vector3f(0.f, 0.6f, 1.2f));
    for (int dy = -2; dy <= 2; ++dy)
        outline = std::max(outline, colourOf(frame, edge + QPoint(0, dy)).x());
    EXPECT_GT(outline, 0.8f);

    bar->guideBox(kMirror)->setChecked(false);
    EXPECT_FALSE(editor->isPlaneVisible());
    EXPECT_LT(colourOf(renderFrame(), pixelOf(Eigen::Vector3f(0.f, 0.6f, 0.6f))).x(), 0.02f);
}

} // namespace
} // namespace Qvx
