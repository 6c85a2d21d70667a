// The stroke preview's private document: a brush tool's copy with its sample stroke in the paint layer's group,
// other tools leaving it, and the user's test strokes at full pressure from a left press on.
#include "painteditor/src/StrokePreview.h"

#include "PreviewWidgetFixture.h"
#include "WaitFor.h"
#include "data/src/Struct.h"
#include "datautils/src/ActionBuilders.h"
#include "engineintegration/src/EngineIntegration.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace Qvx::test {
namespace {

// Shows the stroke preview in a small window without asking for an engine, so the tests read the
// private document directly after each call or mouse event.
class StrokePreviewTest : public PreviewWidgetFixture
{
protected:
    void SetUp() override
    {
        PreviewWidgetFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before a widget is created.
        if (IsSkipped())
            return;
        preview = std::make_unique<StrokePreview>();
        ASSERT_TRUE(showPreview(*preview, QSize(200, 120)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    }
    void TearDown() override
    {
        // The widget must go before the base class tears down its own state; left to the member's
        // destructor, it would outlive that step.
        preview.reset();
        PreviewWidgetFixture::TearDown();
    }

    // Looks the tool copy up afresh on each call. An empty group and a group with several items
    // both give an invalid Object, so a leftover second copy fails the tests as well.
    Object copy() const
    {
        const Object subStack = preview->previewGroup().getObject("subStack");
        return subStack.arraySize("items") == 1 ? subStack.getObjectAt("items", 0) : Object();
    }

    void move(const QPoint& at)
    {
        // A move event names no button of its own; the held left button is passed in the buttons
        // state. sendEvent delivers synchronously, so a new point can be checked right after the
        // call.
        QMouseEvent event(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(preview->glWidget(), &event);
    }

    std::unique_ptr<StrokePreview> preview;
};

TEST_F(StrokePreviewTest, PrivateDocumentHoldsOneUserChannelAFillAndThePaintLayer)
{
    ASSERT_NE(preview->previewDocument(), nullptr);
    const Object material = preview->previewDocument()->root().getObjectAt("materials", 0);
    // The size is stored as a power of two: 8 stands for 2^8 = 256 pixels a side.
    EXPECT_EQ(material.getInt2Member("resolutionLog2"), PaintData::Int2(8, 8));
    const Object stack = MaterialPresenter(material).defaultStack();
    ASSERT_EQ(stack.arraySize("channels"), 1u);
    EXPECT_EQ(stack.getObjectAt("channels", 0).getIntValue("type"), 0x4000);
    EXPECT_EQ(stack.getObjectAt("channels", 0).getIntValue("format"), 2);
    const Object items = stack.getObject("stack");
    // The main stack's own first layer, then the dark fill and the paint layer.
    ASSERT_GE(items.arraySize("items"), 2u);
    // Negative indices count from the end, so these checks hold however many layers the stack
    // already had below the fill and the paint layer.
    EXPECT_EQ(items.getObjectAt("items", -1).getObject("actions").getObjectAt("items", 0), preview->previewGroup());
    const Object fill = items.getObjectAt("items", -2).getObject("actions").getObjectAt("items", 0);
    EXPECT_EQ(fill.getObjectAt("sources", 0).getFloat3Member("color").x(), 26.f / 255.f);
}

TEST_F(StrokePreviewTest, BrushToolIsPreviewedByItsCopyAndOtherToolsLeaveIt)
{
    // Compared again at the end: none of the setData calls may write to the project, only to the
    // private document.
    const uint64_t before = projectHash();
    preview->setData(paintTool(0.1f));
    Object shown = copy();
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(shown.context(), preview->previewDocument());
    // The copy has its own brush size, 0.4, rather than the 0.1 given to paintTool.
    EXPECT_FLOAT_EQ(shown.getObject("brush").getPrimitive("brushSize").floatValue(), 0.4f);
    ASSERT_EQ(shown.arraySize("strokes"), 1u);
    EXPECT_EQ(shown.getObjectAt("strokes", 0).arraySize("points"), 101u);
    // The same bit as the private document's single channel type, so the copy's source feeds that
    // channel.
    EXPECT_EQ(shown.getObjectAt("sourceColor", 0).getPrimitive("channelTypes").uint32Value(), 0x4000u);

    preview->setData(createFillAction(project, 1, false, {}));
    EXPECT_EQ(copy(), shown);
    // An invalid object is treated like a tool without a brush: the last copy stays.
    preview->setData(Object());
    EXPECT_EQ(copy(), shown);
    EXPECT_EQ(projectHash(), before);
}

TEST_F(StrokePreviewTest, LeftPressStartsATestStrokeAtFullPressureAndOtherInputIsIgnored)
{
    preview->setData(paintTool(0.1f));
    // A move before any press leaves the sample stroke alone.
    move(QPoint(10, 10));
    // The 101 points of the sample stroke serve as the mark that nothing has replaced it yet.
    ASSERT_EQ(copy().getObjectAt("strokes", 0).arraySize("points"), 101u);
    QTest::mousePress(preview->glWidget(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(copy().getObjectAt("strokes", 0).arraySize("points"), 101u);

    QTest::mousePress(preview->glWidget(), Qt::LeftButton, {}, QPoint(50, 60));
    ASSERT_EQ(copy().arraySize("strokes"), 1u);
    Object stroke = copy().getObjectAt("strokes", 0);
    // The press replaces the sample stroke but adds no point itself; points come from the moves
    // that follow.
    EXPECT_EQ(stroke.arraySize("points"), 0u);
    EXPECT_EQ(stroke.getPrimitive("randomSeed").uint32Value(), 123u);
    const int width = preview->glWidget()->width();
    const int height = preview->glWidget()->height();
    move(QPoint(width / 2, height / 4));
    move(QPoint(width / 4, height / 2));
    // Read through the handle taken after the press, which shows that moves extend that stroke
    // instead of starting new ones.
    ASSERT_EQ(stroke.arraySize("points"), 2u);
    ASSERT_EQ(stroke.arraySize("pressure"), 2u);
    const PaintData::Float2 first = stroke.getStructAt("points", 0).getPrimitive("position").float2Value();
    EXPECT_FLOAT_EQ(first.x(), 0.5f);
    // Positions are fractions of the widget with y pointing up. At 200 x 120 the first move is at
    // pixel (100, 30), giving x = 100 / 200 = 0.5 and y = (120 - 30) / 120 = 0.75.
    EXPECT_FLOAT_EQ(first.y(), float(height - height / 4) / float(height));
    for (int i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(stroke.getStructAt("pressure", i).getPrimitive("value").floatValue(), 1.f);

    // A second press leaves only its own, empty stroke.
    QTest::mousePress(preview->glWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(copy().arraySize("strokes"), 1u);
    EXPECT_EQ(copy().getObjectAt("strokes", 0).arraySize("points"), 0u);
}

} // namespace
} // namespace Qvx::test

namespace Qvx::test {
namespace {

// Leaves creating the preview to the test, and destroys it before the base fixture's teardown.
class StrokePreviewEngineTest : public PreviewEngineFixture
{
protected:
    void TearDown() override
    {
        preview.reset();
        PreviewEngineFixture::TearDown();
    }

    std::unique_ptr<StrokePreview> preview;
};

TEST_F(StrokePreviewEngineTest, BrushToolIsRenderedByThePreviewsOwnEngineWithoutTouchingTheProject)
{
    preview = std::make_unique<StrokePreview>();
    ASSERT_TRUE(showPreview(*preview, QSize(200, 120)));
    EngineIntegration* engine = preview->engineIntegration();
    ASSERT_NE(engine, nullptr);
    // The spy is connected before the tool is set, so the first result cannot be missed.
    QSignalSpy results(engine, &EngineIntegration::resultsUpdated);
    const uint64_t before = projectHash();
    preview->setData(paintTool(0.1f));
    ASSERT_TRUE(waitFor([&] { return results.count() > 0; }, 20000));
    EXPECT_EQ(engine->publishedResults().size(), 1u);
    // A test stroke is pushed to the engine too.
    results.clear();
    // The spy was cleared just before, so the wait below needs a result that arrives after this
    // press.
    QTest::mousePress(preview->glWidget(), Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_TRUE(waitFor([&] { return results.count() > 0; }, 20000));
    // Covers both the tool's copy and the test stroke, since the hash was taken before either.
    EXPECT_EQ(projectHash(), before);
    EXPECT_EQ(loggedErrors(), "");
}

} // namespace
} // namespace Qvx::test
