// The decal tool's gestures on a document made in code: the hits a click and a drag add, the action they join,
// the undo step, the quick mask's direct writes, and the drag rectangle's viewport.
#include "painteditor/src/GeometryDecalEditionDelegate.h"

#include "PanelsFixture.h"
#include "data/src/Primitive.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintedition/src/Stroke2DCamera.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "painteditor/src/DefaultToolActions.h"
#include "painteditor/src/SelectionEditor.h"
#include "PrivateGlContext.h"

#include <QUndoStack>

namespace Qvx::test {
namespace {

// Each test gets a decal tool, an emptied action stack and one camera per view. The gestures go
// through a delegate made on demand, and its results are read back from the stack and from
// undoStack.
class DecalGestures : public PanelsFixture
{
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        tool = createDefaultDecal(*context, 1);
        actions = layer.getObject("actions");
        // Counts in the tests start from zero, so the first gesture has no earlier action to join.
        actions.clearArray("items");
        PaintData::Matrix4 projection = PaintData::Matrix4::Identity();
        // 0.5 is the horizontal scale for a 200 x 100 view: its 2:1 aspect brings it back to 1 in
        // the matrix a hit records.
        projection(0, 0) = 0.5f;
        PaintData::Matrix4 view = PaintData::Matrix4::Identity();
        view(2, 3) = -3.f;
        camera3D = std::make_shared<Stroke3DCamera>(QSize(200, 100), projection, view);
        camera2D = std::make_shared<Stroke2DCamera>(QSize(200, 100), PaintData::Matrix4::Identity());
    }
    void TearDown() override
    {
        // The handles are let go before the base fixture tears down the document they point into.
        tool = actions = Object();
        PanelsFixture::TearDown();
    }

    // A null undo means the fixture's own stack. The tool is taken at the time of the call, so a
    // test that replaces it needs a new delegate to see the new one.
    std::unique_ptr<GeometryDecalEditionDelegate> delegate(bool textureView = false, QUndoStack* undo = nullptr)
    {
        return std::make_unique<GeometryDecalEditionDelegate>(
            tool, context.get(), undo ? undo : &undoStack, &viewerWidget, textureView);
    }
    // Begins and ends at one point with no move in between, which is what makes the hit punctual.
    // The camera has to match the view flag.
    void click(QPointF at, bool textureView = false)
    {
        auto d = delegate(textureView);
        ASSERT_TRUE(d->beginEdition(at, 1.f, actions, Object(), textureView ? camera2D : camera3D));
        d->endEdition(at);
    }
    std::vector<float> float2(const Object& object, const char* member) const
    {
        const PaintData::Float2 v = object.getFloat2Member(member);
        return { v[0], v[1] };
    }

    Object tool, actions;
    QUndoStack undoStack;
    QWidget viewerWidget;
    std::shared_ptr<StrokeCamera> camera3D, camera2D;
};

// Follows one action through a click, a drag that joins it and two undo steps. The action handle
// is taken after the click and stays usable until the last undo.
TEST_F(DecalGestures, AClickAddsAPunctualHitAndADragARectangleFollowingThePointer)
{
    click(QPointF(100, 50));
    ASSERT_EQ(actions.arraySize("items"), 1u);
    const Object action = actions.getObjectAt("items", 0);
    EXPECT_EQ(action.typeName(), "DataActionDecal");
    ASSERT_EQ(action.arraySize("hits"), 1u);
    const Object punctual = action.getObjectAt("hits", 0);
    EXPECT_EQ(punctual.typeName(), "DataDecalHitPunctual");
    EXPECT_EQ(float2(punctual, "position"), (std::vector<float> { 0.5f, 0.5f }));
    EXPECT_EQ(punctual.getIntValue("viewType"), 1);
    // The projection's 0.5 times the aspect of 2 gives 1, whose inverse is 1; the view's shift of
    // -3 along z comes back as +3.
    const PaintData::Matrix4 inverse = punctual.getPrimitive("projViewInvMatrix").matrix4Value();
    EXPECT_FLOAT_EQ(inverse(0, 0), 1.f); // the projection corrected for the 2:1 view
    EXPECT_FLOAT_EQ(inverse(2, 3), 3.f);
    EXPECT_EQ(punctual.getPrimitive("duplicateCount").uint32Value(), 0u); // not written
    // Creating the action and adding its hit form a single undo step.
    EXPECT_EQ(undoStack.count(), 1);
    EXPECT_EQ(undoStack.text(0), "Add geometry selection");

    // A drag: one rectangle hit at the first move, its second corner following every move.
    auto drag = delegate();
    PaintData::Matrix4 mirror = PaintData::Matrix4::Identity();
    mirror(0, 0) = -1.f;
    // Set before the gesture begins; the rectangle hit then carries the count and the matrix,
    // while the click above kept a count of 0.
    drag->setDuplication(1, mirror);
    ASSERT_TRUE(drag->beginEdition(QPointF(75, 25), 1.f, actions, Object(), camera3D));
    // The press alone writes nothing; the hit appears with the first move.
    EXPECT_TRUE(drag->editedAction().isNull());
    drag->continueEdition(QPointF(80, 30), 1.f);
    ASSERT_EQ(action.arraySize("hits"), 2u); // the same settings: the hit joins the action
    const Object rect = action.getObjectAt("hits", 1);
    EXPECT_EQ(rect.typeName(), "DataDecalHitRect");
    EXPECT_EQ(drag->editedAction(), rect);
    // Positions are measured in view heights from the centre, with y up: x is 0.5 + (75 - 100) /
    // 100 = 0.25 and y is 1 - 25 / 100 = 0.75. The first corner stays at the press point, not at
    // the first move.
    EXPECT_EQ(float2(rect, "position0"), (std::vector<float> { 0.25f, 0.75f }));
    drag->continueEdition(QPointF(125, 75), 1.f);
    EXPECT_EQ(float2(rect, "position1"), (std::vector<float> { 0.75f, 0.25f }));
    // The corners (75, 25) and (125, 75) span 50 x 50, and the bottom edge counted from below is
    // 100 - 75 - 1 = 24. At ratio 2 the corners double first, so it is 200 - 150 - 1 = 49.
    EXPECT_EQ(drag->gizmoViewport(100, 1.5), QRect(75, 24, 50, 50)); // ratio 1.5 counts as 1
    EXPECT_EQ(drag->gizmoViewport(100, 2.0), QRect(150, 49, 100, 100));
    EXPECT_EQ(rect.getPrimitive("duplicateCount").uint32Value(), 1u);
    EXPECT_EQ(rect.getPrimitive("duplicateMatrix").matrix4Value(), mirror);
    drag->endEdition(QPointF(300, 300)); // the release position is not used
    EXPECT_EQ(float2(rect, "position1"), (std::vector<float> { 0.75f, 0.25f }));
    EXPECT_TRUE(drag->editedAction().isNull());
    EXPECT_TRUE(drag->gizmoViewport(100, 1.0).isNull());
    // The press, both moves and the release add one step to the click's.
    EXPECT_EQ(undoStack.count(), 2);

    undoStack.undo();
    EXPECT_EQ(action.arraySize("hits"), 1u); // the rectangle goes whole
    undoStack.undo();
    EXPECT_EQ(actions.arraySize("items"), 0u);
}

// Channels belong to the action and colour to the hit, so only a change of channels starts a new
// action.
TEST_F(DecalGestures, HitsJoinTheLastActionOnlyWhileTheToolSettingsAgree)
{
    // The rows build on each other: a change stays in the tool for the rows after it. The last row
    // therefore joins the second action, and the count stays at 2.
    const struct
    {
        const char* step;
        std::function<void()> change;
        std::size_t actionsAfter;
    } rows[] = {
        { "first click", [] {}, 1 },
        { "another colour",
            [&] { tool.getObjectAt("hits", 0).setPrimitive("color", Primitive(PaintData::Float3(1.f, 0.f, 0.f))); },
            1 },
        { "other channels", [&] { tool.setPrimitive("channelTypes", Primitive(uint32_t(2))); }, 2 },
        { "same again", [] {}, 2 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        row.change();
        click(QPointF(20, 20), true);
        EXPECT_EQ(actions.arraySize("items"), row.actionsAfter);
    }
    const Object first = actions.getObjectAt("items", 0);
    // The first action holds the white hit of the first click and the red one of the second; the
    // other two clicks went to the second action.
    ASSERT_EQ(first.arraySize("hits"), 2u);
    EXPECT_EQ(first.getObjectAt("hits", 0).getFloat3Member("color"), PaintData::Float3(1.f, 1.f, 1.f));
    EXPECT_EQ(first.getObjectAt("hits", 1).getFloat3Member("color"), PaintData::Float3(1.f, 0.f, 0.f));
    const Object hit2D = first.getObjectAt("hits", 0);
    EXPECT_EQ(hit2D.getIntValue("viewType"), 0);
    EXPECT_EQ(hit2D.getPrimitive("projViewInvMatrix").matrix4Value(), PaintData::Matrix4::Identity() * 0.f)
        << "no matrix in the 2D view";
    // One step per click, whether it made an action or joined one.
    EXPECT_EQ(undoStack.count(), 4);
}

// The gesture gets the selection node as its fourth argument, where the other tests pass an empty
// object. That node is recorded in the new action, and nothing reaches the undo stack.
TEST_F(DecalGestures, UnderASelectionNodeTheHitIsWrittenWithoutUndoAndRecordsTheNode)
{
    openDocument();
    SelectionEditor quickMask;
    // The target has to be set before startSelection, which works on the current edition target.
    K7AppState::instance()->setEditionTarget(maskGroup); // the layer's content was emptied above
    quickMask.startSelection();
    ASSERT_TRUE(quickMask.isEditing());
    const Object node = quickMask.node();
    // The node's first action is a group, and the hits go into that group's sub-stack, not into
    // the node's own list.
    const Object nodeGroup = node.getObject("actions").getObjectAt("items", 0);
    const Object subStack = nodeGroup.getObject("subStack");
    ASSERT_TRUE(subStack.isValid());

    auto d = delegate();
    ASSERT_TRUE(d->beginEdition(QPointF(10, 10), 1.f, subStack, node, camera3D));
    d->endEdition(QPointF(10, 10));
    ASSERT_EQ(subStack.arraySize("items"), 1u);
    // The action refers to the node by a weak reference, so the uids are compared.
    EXPECT_EQ(subStack.getObjectAt("items", 0).getPrimitive("selection").weakRefValue().uid, node.uid());
    EXPECT_EQ(undoStack.count(), 0);
}

TEST_F(DecalGestures, RefusesAnInvalidStackOrToolAndLogsATemplateLessTool)
{
    auto d = delegate();
    EXPECT_FALSE(d->beginEdition(QPointF(1, 1), 1.f, Object(), Object(), camera3D));
    // The delegate already made shares this tool object, so it sees the emptied template list. The
    // gesture is still accepted, but neither the move nor the release writes an action or an undo
    // step.
    tool.clearArray("hits");
    ASSERT_TRUE(d->beginEdition(QPointF(1, 1), 1.f, actions, Object(), camera3D));
    d->continueEdition(QPointF(30, 30), 1.f);
    d->endEdition(QPointF(30, 30));
    EXPECT_EQ(actions.arraySize("items"), 0u);
    EXPECT_TRUE(d->editedAction().isNull());
    EXPECT_EQ(undoStack.count(), 0);

    // Only the fixture's handle changes here, so the check below needs a new delegate.
    tool = context->createObject("DataChannel"); // no tool type
    EXPECT_FALSE(delegate()->beginEdition(QPointF(1, 1), 1.f, actions, Object(), camera3D));
}

} // namespace
} // namespace Qvx::test

namespace Qvx::test {
namespace {

// Draws the rectangle of a running drag into a white 200 x 100 texture and reads the pixels back.
// The counts and bounds below follow from its 80 x 40 viewport.
TEST_F(DecalGestures, TheDragRectangleIsATranslucentRedFillInAnOpaqueRedFrame)
{
    test::PrivateGlContext gl;
    // The order matters: the GL functions can only be loaded once a context is current.
    if (!gl.isValid() || !OglUtils::initializeGl())
        GTEST_SKIP() << gl.error().toStdString();
    constexpr int kWidth = 200;
    constexpr int kHeight = 100;
    {
        // Hides the fixture's document context inside this block; delegate() still uses the
        // fixture's. The block ends before gl does, so the GL objects go while their context
        // exists.
        OglUtils::OglContextData context;
        OglUtils::OglTexture target { OglUtils::createTexture(GL_TEXTURE_2D),
            { uint32_t(kWidth), uint32_t(kHeight), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        target.setTextureData();
        context.framebufferBinder.attachTextures(target, 0, OglUtils::OglTexture {});
        glClearColor(1.f, 1.f, 1.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);

        auto drag = delegate();
        ASSERT_TRUE(drag->beginEdition(QPointF(40, 20), 1.f, actions, Object(), camera3D));
        // Without this move there would be no rectangle to draw, since the press alone makes no
        // hit.
        drag->continueEdition(QPointF(120, 60), 1.f);
        // Has to happen before endEdition, after which the viewport is null. Here it is x 40, y
        // 100 - 60 - 1 = 39, 80 wide and 40 high.
        drag->drawRectangle(context, kHeight, 1.0);
        glFinish();
        std::vector<uint8_t> pixels(size_t(kWidth * kHeight * 4));
        glBindTexture(GL_TEXTURE_2D, target.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // Widget pixel (x, y), y down: the viewport's rows are 39..79 from the bottom, columns 40..119.
        const auto at
            = [&](int x, int y, int c) { return int(pixels[size_t(((kHeight - 1 - y) * kWidth + x) * 4 + c)]); };
        EXPECT_EQ(at(10, 10, 1), 255) << "outside stays white";
        EXPECT_EQ(at(150, 40, 1), 255);
        // Inside: white blended with (0.9, 0.1, 0.1) at alpha 0.1.
        EXPECT_NEAR(at(80, 40, 0), 253, 2);
        // Green is 0.9 + 0.1 x 0.1 = 0.91, or 232 of 255; red is 0.9 + 0.1 x 0.9 = 0.99, about
        // 252.
        EXPECT_NEAR(at(80, 40, 1), 232, 2);
        // The frame: opaque red pixels only on the rectangle's border.
        int frame = 0;
        // Green tells the three areas apart: 255 outside, about 232 in the fill and about 26 in
        // the frame, so a limit of 60 picks the frame alone.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (at(x, y, 1) < 60) {
                    ++frame;
                    EXPECT_NEAR(at(x, y, 0), 230, 2);
                    // Within a pixel of the viewport's edges (columns 40..119, rows 21..60).
                    const bool border = x <= 41 || x >= 118 || y <= 22 || y >= 59;
                    EXPECT_TRUE(x >= 39 && x <= 120 && y >= 20 && y <= 61) << x << "," << y;
                    EXPECT_TRUE(border) << x << "," << y;
                }
        // A closed one-pixel outline of 80 x 40 has 2 x (80 + 40) - 4 = 236 pixels; the lower
        // limit leaves room for differences in line rasterisation.
        EXPECT_GT(frame, 150);
        drag->endEdition(QPointF(120, 60));
        glDeleteTextures(1, &target.id);
        // The screen quad is shared and not owned by the context data, so it is released while the
        // context is still current.
        OGLHelpers::releaseScreenQuad();
    }
}

} // namespace
} // namespace Qvx::test
