// The UV projection editor on a world shaped as the 2D viewer shapes it (an orthographic camera over
// [-0.5, 1.5]² in 200 pixels, input routed to the gizmo) over a small paint document, with a real tool bar: a
// drag of the real gizmo as one undo step that undo reverses with the gizmo following silently, edits made
// elsewhere moving the gizmo, what takes the editor over, resets and flips, a scale with no inverse, the
// command on a structure that has gone, and handle sizes kept in the settings file.

#include "viewporteditors/src/UvProjectionEditor.h"

#include "datautils/tests/ToolDocument.h"
#include "gizmo/src/Transform2DManipulator.h"
#include "gizmo/tests/ManipulatorTestSupport.h"
#include "painteditor/src/EditionEvents.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Transform2D.h"
#include "shaders/src/TextureCache.h"
#include "viewporteditors/src/Set2DTransform.h"
#include "viewporteditors/src/UvProjectionToolbar.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Qvx {
namespace {

using DataUtilsTest::ToolDocument;
using PaintData::Float2;
// One full turn in radians, to float precision; angleDistance wraps by it.
constexpr float kTwoPi = 6.2831853f;
// The view's side in pixels. The camera shows two units across it, so one unit is 100 pixels and
// one pixel is 0.01.
constexpr int kView = 200;

// Holds the world, a 2D camera, the document and a live editor with its tool bar. Tests change the
// document through setDocument, the gizmo through pointer and the tool bar through button, then
// read the document back with uv and its shorthands.
class UvProjectionEditorOnWorld : public GizmoTest::GizmoGlFixture
{
protected:
    void SetUp() override
    {
        GizmoGlFixture::SetUp();
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        // A handle size left by an earlier run would otherwise replace the default that the
        // settings test expects.
        QSettings().remove(QStringLiteral("PaintEditorPlugin"));
        K7Renderer::setupCamera2D(camera, ecs::Viewer2D | ecs::Scene2D);
        ecs::Camera& component = world.registry.get<ecs::Camera>(camera.entity());
        component.setProjection(K7Renderer::makeOrthographic(-1.f, 1.f, -1.f, 1.f, -10.f, 10.f));
        component.viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(kView, kView));
        // The projection spans -1 to 1 around the camera, so moving it by 0.5 on both axes centres
        // the view on the unit square.
        world.registry.get<ecs::Transform2D>(camera.entity()).local(0, 2) = 0.5f;
        world.registry.get<ecs::Transform2D>(camera.entity()).local(1, 2) = 0.5f;

        fill = doc.fill(0);
        fill.setPrimitive("enabled", Primitive(true));
        doc.layer(0).setPrimitive("enabled", Primitive(true));
        fill.setPrimitive("projection", Primitive(PaintData::EnumBase(0)));
        // A neutral start, written before the editor exists: no move, no turn, scale 1 and the
        // pivot in the middle.
        setDocument({ 0, 0 }, 0.f, { 1, 1 }, { 0.5f, 0.5f });
        makeEditor();
    }
    void TearDown() override
    {
        // The editor goes before host, which owns the tool bar, so the bar outlives the editor
        // that works with it.
        editor.reset();
        host.reset();
        OGLHelpers::releaseTextureCache();
    }

    // Replaces the editor and its tool bar, leaving document, stack and settings as they are. A
    // second call thus stands for a restart. The old editor goes first, then the old host with the
    // old bar.
    void makeEditor()
    {
        editor.reset();
        host = std::make_unique<QWidget>();
        editor = std::make_unique<UvProjectionEditor>(world);
        std::unique_ptr<QWidget> widget = editor->createToolBarWidget();
        // A plain pointer without ownership: addWidget below makes host the parent, which deletes
        // the bar. It must be fetched again for each new editor, as happens here.
        bar = qobject_cast<UvProjectionToolbar*>(widget.get());
        ASSERT_NE(bar, nullptr);
        new QVBoxLayout(host.get());
        host->layout()->addWidget(widget.release());
        // A child widget reports isVisible() only while its parents are shown, so the visibility
        // checks depend on this.
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    // Makes action the edited one, with the fixture's stack taking the undo steps. An empty Object
    // means that nothing is edited.
    void edit(const Object& action)
    {
        world.dispatcher.trigger<EditionTargetChangedEvent>(action, &stack);
        world.dispatcher.publish(EditedActionChangedEvent { action });
    }
    // Announces the camera as a 2D view about to draw. The flips need this once, since they work
    // along the screen's axes.
    void aboutToDraw()
    {
        ViewerAboutToDrawEvent event;
        event.viewerKind = 1;
        event.camera = camera.ref();
        world.dispatcher.publish(event);
    }
    Struct uv() const { return fill.getStruct("uvTransformation0"); }
    // Writes straight to the document, past the undo stack, like an edit made elsewhere;
    // stack.count() does not change. The scale is the document's, the reciprocal of the one the
    // gizmo shows.
    void setDocument(const Float2& translation, float rotation, const Float2& scale, const Float2& pivot)
    {
        Struct s = uv();
        s.setPrimitive("translation", Primitive(translation));
        s.setPrimitive("rotation", Primitive(rotation));
        s.setPrimitive("scale", Primitive(scale));
        s.setPrimitive("GUIPivot", Primitive(pivot));
    }
    Float2 float2(const char* member) const { return uv().getPrimitive(member).float2Value(); }
    float rotation() const { return uv().getPrimitive("rotation").floatValue(); }
    bool locked() const { return uv().getPrimitive("GUIScaleRatioLocked").boolValue(); }
    // Projects a point of the UV plane, at z = 0, to the view's pixels, where pointer works.
    QPoint pixelOf(const Eigen::Vector2f& point)
    {
        const ecs::ProjectedPoint p = ecs::project(Eigen::Vector4f(point.x(), point.y(), 0.f, 1.f), camera.ref());
        return QPoint(p.x, p.y);
    }
    QToolButton* button(const char* name) const { return bar->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // The shorter way round the circle, so angles a full turn apart count as equal. For 6.28 and 0
    // the difference is 6.28, the other way round is about 0.003, and that is returned.
    static float angleDistance(float a, float b)
    {
        const float d = std::fmod(std::fabs(a - b), kTwoPi);
        return std::min(d, kTwoPi - d);
    }

    // Members are destroyed in reverse order, so world must stay first: camera, system and editor
    // refer to it. doc likewise comes before stack, whose commands refer to its structures.
    ecs::World world;
    ecs::ScopedEntity camera { world };
    InteractiveViewportSystem system { world };
    GizmoTest::Pointer pointer { system, 1 };
    ToolDocument doc;
    Object fill;
    QUndoStack stack;
    std::unique_ptr<UvProjectionEditor> editor;
    std::unique_ptr<QWidget> host;
    UvProjectionToolbar* bar = nullptr;
};

TEST_F(UvProjectionEditorOnWorld, ADragOfTheGizmoIsOneUndoStepThatUndoReverses)
{
    edit(fill);
    ASSERT_TRUE(editor->manipulator().isEnabled());
    ASSERT_TRUE(bar->isVisible());
    aboutToDraw();
    QSignalSpy updates(&editor->manipulator(), &Transform2DManipulator::transformUpdated);
    const QPoint body = pixelOf({ 0.3f, 0.7f });
    pointer.hover(body);
    ASSERT_TRUE(pointer.press(body));
    // Each offset counts from the press point, not from the last move, so the drag covers 20
    // pixels in all, not their sum.
    for (int dx : { 4, 8, 12, 16, 20 })
        pointer.drag(body + QPoint(dx, 0));
    pointer.release(body + QPoint(20, 0));
    // Several updates must arrive, or the single undo step below would not show that they were
    // merged.
    EXPECT_GE(updates.count(), 2);

    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Update Uv Projection Transform"));
    const Float2 moved = float2("translation");
    // 20 pixels at 0.01 each make 0.2; the tolerance allows for one pixel of rounding.
    EXPECT_NEAR(moved.x(), 0.2f, 0.011f);
    EXPECT_NEAR(moved.y(), 0.f, 1e-6f);
    EXPECT_EQ(float2("scale"), Float2(1, 1));
    EXPECT_TRUE(locked());

    const int before = updates.count();
    stack.undo();
    EXPECT_EQ(float2("translation"), Float2(0, 0));
    EXPECT_EQ(editor->manipulator().transform().translation, Eigen::Vector2f(0, 0)) << "the gizmo follows";
    EXPECT_EQ(updates.count(), before) << "following the document is not reported as a drag";
    stack.redo();
    EXPECT_EQ(float2("translation"), moved);
}

TEST_F(UvProjectionEditorOnWorld, TheGizmoShowsTheReciprocalOfTheDocumentScale)
{
    edit(fill);
    setDocument({ 0.1f, 0.2f }, 0.3f, { 2, 4 }, { 0.25f, 0.75f });
    const Transform2DParameters& shown = editor->manipulator().transform();
    EXPECT_EQ(shown.translation, Eigen::Vector2f(0.1f, 0.2f));
    EXPECT_EQ(shown.rotation, 0.3f);
    EXPECT_EQ(shown.scale, Eigen::Vector2f(0.5f, 0.25f));
    EXPECT_EQ(shown.center, Eigen::Vector2f(0.25f, 0.75f));
    // A zero has no reciprocal: the gizmo keeps its own component.
    setDocument({ 0.1f, 0.2f }, 0.3f, { 0, 4 }, { 0.25f, 0.75f });
    // The zero in x leaves the 0.5 from the previous write, while y is again 1 / 4 = 0.25.
    EXPECT_EQ(editor->manipulator().transform().scale, Eigen::Vector2f(0.5f, 0.25f));
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(UvProjectionEditorOnWorld, WhatTakesTheEditorOver)
{
    Object generator = doc.newFill(4);
    const struct
    {
        const char* name;
        Object action;
        int projection;
        bool shown;
    } rows[] = {
        { "uv fill", fill, 0, true },
        { "planar fill", fill, 1, false },
        { "tri-planar fill", fill, 2, false },
        { "back to uv", fill, 0, true },
        { "a layer", doc.layer(1), 0, false },
        { "nothing", Object(), 0, false },
    };
    // The rows run in order on the same fill. Those that edit a layer or nothing still set its
    // projection to 0, so only the edited object can be what turns the editor off.
    for (const auto& row : rows) {
        fill.setPrimitive("projection", Primitive(PaintData::EnumBase(row.projection)));
        edit(row.action);
        EXPECT_EQ(editor->manipulator().isEnabled(), row.shown) << row.name;
        EXPECT_EQ(bar->isVisible(), row.shown) << row.name;
    }
    // A fill used as a generator is left alone.
    Object(doc.layer(1).getObject("actions")).appendObject("items", generator);
    // Enabled, so that a disabled state cannot be the reason why the gizmo stays off.
    generator.setPrimitive("enabled", Primitive(true));
    edit(generator);
    EXPECT_FALSE(editor->manipulator().isEnabled());

    // Hiding the gizmo from the tool bar keeps the tool bar.
    edit(fill);
    editor->toggleManipulatorVisibility();
    EXPECT_FALSE(bar->isGizmoShown());
    EXPECT_FALSE(editor->manipulator().isEnabled());
    EXPECT_TRUE(bar->isVisible());
    // A disabled layer hides both.
    doc.layer(0).setPrimitive("enabled", Primitive(false));
    // No edit() call comes before this: the write to the layer alone must reach the tool bar.
    EXPECT_FALSE(bar->isVisible());
    editor->toggleManipulatorVisibility();
    EXPECT_FALSE(bar->isGizmoShown()) << "the shortcut does nothing while the tool bar is hidden";
}

TEST_F(UvProjectionEditorOnWorld, ResetsAreStepsOfTheirOwn)
{
    edit(fill);
    setDocument({ 0.1f, 0.2f }, 0.3f, { 1, 1.00005f }, { 0.25f, 0.75f });
    QTest::mouseClick(button("reset_pivot"), Qt::LeftButton);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Reset Uv Projection Pivot"));
    EXPECT_EQ(float2("GUIPivot"), Float2(0.5f, 0.5f));
    EXPECT_EQ(float2("translation"), Float2(0.1f, 0.2f));
    // Compared with a tolerance because the scale passes through the gizmo's reciprocal and back,
    // which may round.
    EXPECT_NEAR(float2("scale").y(), 1.00005f, 1e-7f);
    EXPECT_TRUE(locked()) << "scales 0.00005 apart count as locked";

    QTest::mouseClick(button("reset_transform"), Qt::LeftButton);
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Reset Uv Projection Transform"));
    EXPECT_EQ(float2("translation"), Float2(0, 0));
    EXPECT_EQ(rotation(), 0.f);
    EXPECT_EQ(float2("scale"), Float2(1, 1));
    EXPECT_EQ(float2("GUIPivot"), Float2(0.5f, 0.5f));

    setDocument({ 0, 0 }, 0.f, { 1, 1.001f }, { 0.5f, 0.5f });
    QTest::mouseClick(button("reset_pivot"), Qt::LeftButton);
    // Components 0.001 apart are too far from each other to count as locked.
    EXPECT_FALSE(locked());
    stack.undo();
    // The first undo takes back the latest pivot reset, this one the full reset, which brings back
    // the translation it had replaced.
    stack.undo();
    EXPECT_EQ(float2("translation"), Float2(0.1f, 0.2f)) << "undo of the reset";
}

TEST_F(UvProjectionEditorOnWorld, TwoFlipsComeBackToTheStart)
{
    edit(fill);
    // Before a 2D view has drawn there is no screen to flip along.
    QTest::mouseClick(button("horizontal_flip"), Qt::LeftButton);
    EXPECT_EQ(stack.count(), 0);
    aboutToDraw();

    QTest::mouseClick(button("horizontal_flip"), Qt::LeftButton);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Flip along x-axis screen space"));
    EXPECT_TRUE(float2("scale").isApprox(Float2(-1, 1)));
    // isApprox is relative to the size of its operands and so useless against a zero vector;
    // isZero takes an absolute bound.
    EXPECT_TRUE(float2("translation").isZero(1e-6f));
    EXPECT_LT(angleDistance(rotation(), 0.f), 1e-5f);
    stack.undo();
    QTest::mouseClick(button("vertical_flip"), Qt::LeftButton);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Flip along y-axis screen space"));
    EXPECT_TRUE(float2("scale").isApprox(Float2(1, -1)));
    stack.undo();

    // Uneven scales, real rotations and pivots off the centre, so that an error in one part of the
    // flip is not hidden by symmetry.
    const struct
    {
        const char* button;
        Float2 translation, scale, pivot;
        float rotation;
    } rows[] = {
        { "horizontal_flip", { 0.1f, 0.2f }, { 2, 0.5f }, { 0.3f, 0.6f }, 0.3f },
        { "vertical_flip", { -0.4f, 0.25f }, { 0.75f, 3 }, { 0.1f, 0.9f }, 5.5f },
    };
    for (const auto& row : rows) {
        setDocument(row.translation, row.rotation, row.scale, row.pivot);
        // The index, not the count, because count() includes undone commands until the next push
        // drops them. On the first row the index is 0 while the undone vertical flip still counts
        // as 1.
        const int steps = stack.index();
        QTest::mouseClick(button(row.button), Qt::LeftButton);
        // Without this, a button that did nothing would also pass the comparison with the start.
        EXPECT_FALSE(float2("scale").isApprox(row.scale)) << row.button;
        QTest::mouseClick(button(row.button), Qt::LeftButton);
        EXPECT_EQ(stack.index(), steps + 2) << row.button;
        EXPECT_TRUE(float2("translation").isApprox(row.translation, 1e-4f)) << row.button;
        EXPECT_TRUE(float2("scale").isApprox(row.scale, 1e-4f)) << row.button << float2("scale").transpose();
        EXPECT_EQ(float2("GUIPivot"), row.pivot) << row.button;
        // The angle may come back a full turn away, 5.5 as about -0.78, hence the distance on the
        // circle.
        EXPECT_LT(angleDistance(rotation(), row.rotation), 1e-4f) << row.button;
    }
}

TEST_F(UvProjectionEditorOnWorld, AScaleWithoutInverseWritesNothing)
{
    edit(fill);
    // An infinite document scale shows as a zero on the gizmo, which has no document value.
    setDocument({ 0.1f, 0.2f }, 0.f, { std::numeric_limits<float>::infinity(), 1 }, { 0.3f, 0.3f });
    // 1 / infinity is 0, and the way back would need 1 / 0.
    ASSERT_EQ(editor->manipulator().transform().scale.x(), 0.f);
    QTest::mouseClick(button("reset_pivot"), Qt::LeftButton);
    EXPECT_EQ(stack.count(), 0);
    // The step is dropped whole: the pivot stays too, though its own new value could have been
    // written.
    EXPECT_EQ(float2("GUIPivot"), Float2(0.3f, 0.3f));
    // The full reset has an inverse and goes through.
    QTest::mouseClick(button("reset_transform"), Qt::LeftButton);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(float2("scale"), Float2(1, 1));
}

TEST_F(UvProjectionEditorOnWorld, ACommandOnAStructureThatHasGoneIsDropped)
{
    Transform2DParameters value;
    value.translation = Eigen::Vector2f(0.5f, 0.5f);
    // push() runs redo() at once. With no structure to write to, the command marks itself
    // obsolete, and the stack deletes it instead of keeping it.
    stack.push(new Set2DTransform(QStringLiteral("Move"), nullptr, Struct(), value, 3));
    EXPECT_EQ(stack.count(), 0);

    // Run by hand and not pushed, since the stack would delete the obsolete command before its
    // state could be read.
    Set2DTransform wrongClass(QStringLiteral("Move"), nullptr, doc.context.createStruct("DataColor"), value, 4);
    wrongClass.redo();
    EXPECT_TRUE(wrongClass.isObsolete());
    EXPECT_EQ(wrongClass.storedValue(), value);
    // QUndoStack only offers a command to the one before it for merging when both share an id
    // other than -1.
    EXPECT_EQ(wrongClass.id(), 48);

    // The buttons do nothing once the fill has left the document, before the tool bar has heard of it.
    edit(fill);
    // With a view drawn, the flips get past their check for a screen, so it is the missing fill
    // that must stop them.
    aboutToDraw();
    Object(doc.layers).removeAt("items", 0);
    for (const char* name : { "horizontal_flip", "vertical_flip", "reset_pivot", "reset_transform" })
        QTest::mouseClick(button(name), Qt::LeftButton);
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(UvProjectionEditorOnWorld, HandleSizesAreKeptInTheSettingsFile)
{
    edit(fill);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->handleSize(), UvProjectionToolbar::Large);
    EXPECT_EQ(editor->handlePixels(), 20);
    editor->increaseManipulatorSize();
    EXPECT_EQ(bar->handleSize(), UvProjectionToolbar::Large) << "Large is the top";
    // Sizes stop at Small as they do at Large. The last step ends on Small, which the checks of
    // the file and of the new editor rely on.
    const struct
    {
        bool increase;
        UvProjectionToolbar::HandleSize size;
        int pixels;
    } steps[] = {
        { false, UvProjectionToolbar::Medium, 15 },
        { false, UvProjectionToolbar::Small, 10 },
        { false, UvProjectionToolbar::Small, 10 },
        { true, UvProjectionToolbar::Medium, 15 },
        { false, UvProjectionToolbar::Small, 10 },
    };
    for (const auto& step : steps) {
        step.increase ? editor->increaseManipulatorSize() : editor->decreaseManipulatorSize();
        EXPECT_EQ(bar->handleSize(), step.size);
        EXPECT_EQ(editor->handlePixels(), step.pixels);
    }

    // Written where a restart reads it.
    const QString file = QSettings().fileName();
    QProcess crudini;
    // A separate process reads the file, so a value held only in this process's QSettings cache
    // would not pass. In the INI format the first group becomes the section, and deeper levels are
    // joined to the key with a backslash.
    crudini.start(QStringLiteral("crudini"),
        { QStringLiteral("--get"), file, QStringLiteral("PaintEditorPlugin"),
            QStringLiteral("UvProjectionEditor\\HandleSize") });
    ASSERT_TRUE(crudini.waitForFinished(30000));
    ASSERT_EQ(crudini.exitCode(), 0) << crudini.readAllStandardError().toStdString() << " in " << file.toStdString();
    // Small is stored as the number 0; trimmed() removes the line end that crudini prints.
    EXPECT_EQ(crudini.readAllStandardOutput().trimmed(), QByteArray("0"));

    makeEditor();
    EXPECT_EQ(bar->handleSize(), UvProjectionToolbar::Small);
    EXPECT_EQ(editor->handlePixels(), 10);
    edit(fill);
    editor->increaseManipulatorSize();
    // One step up from the restored Small gives Medium, so the new editor goes on from the saved
    // size and not from the default.
    EXPECT_EQ(editor->handlePixels(), 15);
}

} // namespace
} // namespace Qvx
