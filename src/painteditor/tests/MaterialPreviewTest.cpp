// The material preview on its private document: "No material" on the dark background for tools without a
// material (read back from the widget), no GL work for a repaint without a change, and a paint tool's sources
// copied into the private document while the project stays as it was.
#include "painteditor/src/MaterialPreview.h"

#include "FakePreviewRenderer.h"
#include "PreviewWidgetFixture.h"
#include "WaitFor.h"
#include "data/src/DataContext.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DataModifier.h"
#include "engineintegration/src/EngineIntegration.h"
#include "painteditor/src/ViewerSettingsDefaults.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QUndoStack>
#include <cstdlib>

namespace Qvx::test {
namespace {

// Each test starts with a shown 300 x 120 preview that has already rendered once. Frame counts
// read in a test body therefore measure what the test does, not the first paint of a new window.
class MaterialPreviewTest : public PreviewWidgetFixture
{
protected:
    void SetUp() override
    {
        PreviewWidgetFixture::SetUp();
        // A skip inside the base SetUp returns from that function only. Without this check the
        // set-up would go on and build the widget in a test already marked as skipped.
        if (IsSkipped())
            return;
        preview = std::make_unique<MaterialPreview>(nullptr);
        ASSERT_TRUE(showPreview(*preview, QSize(300, 120)));
        ASSERT_TRUE(waitFor([&] { return preview->framesRendered() > 0; }));
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown has run, so without this reset the widget would
        // still exist while the base takes its own set-up apart.
        preview.reset();
        PreviewWidgetFixture::TearDown();
    }

    QImage frame()
    {
        // The count is read on entry, so a change must still be waiting to be painted when this is
        // called. With nothing pending the wait ends after 2000 ms with a failed expectation, and
        // the grab then returns the old picture.
        const int before = preview->framesRendered();
        EXPECT_TRUE(waitFor([&] { return preview->framesRendered() > before; }, 2000));
        return static_cast<QOpenGLWidget*>(preview->glWidget())->grabFramebuffer();
    }

    std::unique_ptr<MaterialPreview> preview;
};

bool isLightGrey(QRgb pixel)
{
    // Accepts a pixel with red above 150 and the other channels at most 7 away from it: (200, 196,
    // 205) passes, while the background (26, 26, 26) fails on brightness and a saturated colour on
    // the differences.
    return qRed(pixel) > 150 && qAbs(qRed(pixel) - qGreen(pixel)) < 8 && qAbs(qRed(pixel) - qBlue(pixel)) < 8;
}

TEST_F(MaterialPreviewTest, ToolsWithoutMaterialShowNoMaterialFromThirtyPercentOfTheWidth)
{
    Object eraser = project.create<PaintData::DataActionEraser>();
    initializePaintAction(eraser);
    const Object fill = createFillAction(project, 1, false, {});
    for (const Object& tool : { Object(), eraser, fill }) {
        // A tool with a material goes in before each case, so every pass checks that a material is
        // taken away again, not just that none was ever set.
        preview->setData(paintTool());
        preview->setData(tool);
        EXPECT_FALSE(preview->hasMaterial());
        const QImage image = frame();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(2, 2), qRgb(26, 26, 26));
        // Starts one past the last column. If no text pixel is found it stays there and the upper
        // bound below fails as well.
        int firstText = image.width();
        int textRows = 0;
        for (int y = 0; y < image.height(); ++y) {
            bool row = false;
            for (int x = 0; x < image.width(); ++x) {
                if (isLightGrey(image.pixel(x, y))) {
                    firstText = std::min(firstText, x);
                    row = true;
                }
            }
            if (row) {
                ++textRows;
                // The text stands on the middle line: nothing below it but descenders.
                EXPECT_LE(y, image.height() / 2 + 4);
            }
        }
        EXPECT_GT(textRows, 4);
        // The bounds come from the grabbed image, not from the widget's size. In an image 300
        // pixels wide the leftmost text pixel has to lie in columns 89 to 94.
        EXPECT_GE(firstText, int(0.3 * image.width()) - 1);
        EXPECT_LE(firstText, int(0.3 * image.width()) + 4);
    }
}

TEST_F(MaterialPreviewTest, RepaintWithoutAChangeRunsNoGlWork)
{
    const int rendered = preview->framesRendered();
    // update() queues a paint event and repaint() paints at once, so both ways of asking for a
    // repaint are covered.
    preview->glWidget()->update();
    preview->glWidget()->repaint();
    // The condition is never true, so the full 200 ms pass and a frame that comes late is still
    // counted.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(preview->framesRendered(), rendered);
    // A resize is a change.
    preview->resize(320, 120);
    EXPECT_TRUE(waitFor([&] { return preview->framesRendered() > rendered; }));
}

TEST_F(MaterialPreviewTest, PaintToolIsCopiedIntoThePrivateDocumentAndTheProjectStaysAsItWas)
{
    const Object tool = paintTool();
    // Hashed after the tool has been made, so the comparison covers only what the preview does
    // with it.
    const uint64_t before = projectHash();
    preview->setData(tool);
    EXPECT_TRUE(preview->hasMaterial());
    const Object action = preview->previewAction();
    ASSERT_TRUE(action.isValid());
    EXPECT_EQ(action.context(), preview->previewDocument());
    ASSERT_EQ(action.arraySize("sources"), 1u);
    // The tool keeps its source under "sourceColor", the copy under "sources"; the colour has to
    // survive that move.
    EXPECT_EQ(action.getObjectAt("sources", 0).getFloat3Member("color"), PaintData::Float3(0.8f, 0.3f, 0.1f));
    EXPECT_EQ(projectHash(), before);

    // A change of the project's tool reaches the copy; an eraser afterwards drops the synchronizer.
    Object source = tool.getObjectAt("sourceColor", 0);
    source.setPrimitive("color", Primitive(PaintData::Float3(0.1f, 0.2f, 0.3f)));
    EXPECT_EQ(action.getObjectAt("sources", 0).getFloat3Member("color"), PaintData::Float3(0.1f, 0.2f, 0.3f));
    Object eraser = project.create<PaintData::DataActionEraser>();
    preview->setData(eraser);
    source.setPrimitive("color", Primitive(PaintData::Float3(0.9f, 0.9f, 0.9f)));
    // The handle taken before the eraser still reads the old copy. It shows 0.1, 0.2, 0.3 and not
    // 0.9, so the last edit of the source no longer arrived.
    EXPECT_EQ(action.getObjectAt("sources", 0).getFloat3Member("color"), PaintData::Float3(0.1f, 0.2f, 0.3f));
}

} // namespace
} // namespace Qvx::test

namespace Qvx::test {
namespace {

// The preview is made by each test and not in a SetUp, because a renderer factory has to be
// installed before the constructor runs.
class MaterialPreviewEngineTest : public PreviewEngineFixture
{
protected:
    void TearDown() override
    {
        preview.reset();
        PreviewEngineFixture::TearDown();
    }

    std::unique_ptr<MaterialPreview> preview;
};

TEST_F(MaterialPreviewEngineTest, PaintToolIsRenderedByThePreviewsOwnEngineWithoutTouchingTheProject)
{
    preview = std::make_unique<MaterialPreview>(nullptr);
    ASSERT_TRUE(showPreview(*preview, QSize(200, 120)));
    EngineIntegration* engine = preview->engineIntegration();
    ASSERT_NE(engine, nullptr);
    // The spy and the frame count are both in place before setData, so results that arrive early
    // cannot be missed.
    QSignalSpy results(engine, &EngineIntegration::resultsUpdated);
    const uint64_t before = projectHash();
    const int frames = preview->framesRendered();
    preview->setData(paintTool());
    ASSERT_TRUE(waitFor([&] { return results.count() > 0; }, 20000));
    EXPECT_FALSE(engine->publishedResults().empty());
    // The results ask for a frame.
    EXPECT_TRUE(waitFor([&] { return preview->framesRendered() > frames; }));
    EXPECT_EQ(projectHash(), before);

    // A colour change of the tool reaches the private engine as new results.
    results.clear();
    Object tool = paintTool();
    preview->setData(tool);
    ASSERT_TRUE(waitFor([&] { return results.count() > 0; }, 20000));
    // The new tool's first results are awaited and then cleared, so the last wait can end only on
    // results that arrive after the colour change.
    results.clear();
    tool.getObjectAt("sourceColor", 0).setPrimitive("color", Primitive(PaintData::Float3(0.2f, 0.9f, 0.2f)));
    EXPECT_TRUE(waitFor([&] { return results.count() > 0; }, 20000));
    // The private document's texture set is the one its engine finds in the preview scene.
    EXPECT_EQ(loggedErrors(), "");
}

} // namespace
} // namespace Qvx::test

namespace Qvx::test {
namespace {

TEST_F(MaterialPreviewEngineTest, UniformBaseColourShowsThroughTheRendererAndThePresentationPass)
{
    FakePreviewRenderer* fake = nullptr;
    // The preview owns the fake; the raw pointer is kept only to read its draw count and is valid
    // as long as the preview holds the renderer. Other kinds get null.
    setPreviewRendererFactory([&](PreviewRenderer::Kind kind) -> std::unique_ptr<PreviewRenderer> {
        if (kind != PreviewRenderer::MaterialSphere)
            return nullptr;
        auto made = std::make_unique<FakePreviewRenderer>();
        fake = made.get();
        return made;
    });
    preview = std::make_unique<MaterialPreview>(nullptr);
    // The factory holds a reference to the local variable above, so it is removed as soon as the
    // constructor has used it and cannot be called after this test has ended.
    setPreviewRendererFactory({});
    ASSERT_NE(fake, nullptr);
    ASSERT_TRUE(showPreview(*preview, QSize(200, 120)));
    const Object tool = paintTool();
    preview->setData(tool);
    ASSERT_TRUE(waitFor([&] { return fake->drawsWithTexture > 0; }, 20000));
    // Results arrive asynchronously, so the picture is grabbed again on each poll until the centre
    // pixel fits or 20 seconds are over. Two steps per channel are allowed for rounding.
    const auto centreIs = [&](int red, int green, int blue) {
        return waitFor(
            [&] {
                const QImage image = static_cast<QOpenGLWidget*>(preview->glWidget())->grabFramebuffer();
                const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
                return std::abs(qRed(centre) - red) <= 2 && std::abs(qGreen(centre) - green) <= 2
                    && std::abs(qBlue(centre) - blue) <= 2;
            },
            20000);
    };
    // The tool's colour 0.8, 0.3, 0.1 times 255 is 204, 76.5 and 25.5, hence 204, 77, 26. The
    // second colour 0.1, 0.6, 0.9 gives 26, 153, 230 in the same way.
    EXPECT_TRUE(centreIs(204, 77, 26));

    // A colour change of the project's tool is one step of the project's undo stack, and its undo, each reach
    // the picture; the preview adds no step of its own.
    QUndoStack undo;
    DataModifier modifier(&undo);
    modifier.setPrimitive(tool.getObjectAt("sourceColor", 0), QStringLiteral("color"),
        Primitive(PaintData::Float3(0.1f, 0.6f, 0.9f)), QStringLiteral("Colour"));
    EXPECT_EQ(undo.count(), 1);
    EXPECT_TRUE(centreIs(26, 153, 230));
    undo.undo();
    EXPECT_TRUE(centreIs(204, 77, 26));
    // QUndoStack::undo moves the index back and keeps the command, so the count is still 1.
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(loggedErrors(), "");
}

} // namespace
} // namespace Qvx::test

namespace Qvx::test {
namespace {

TEST(MaterialPreviewShader, InstanceIsTheEditedTextureSetsAndAnIndexBeyondTheInstancesRaises)
{
    PaintData::registerPaintDataClasses();
    const std::unique_ptr<DataContext> settings(createDefaultViewerSettings());
    Object material = settings->root().getObjectAt("perModeData", 2);
    for (const char* name : { "pbr", "toon" }) {
        Object shader = settings->createObject("ShaderData");
        shader.setPrimitive("name", Primitive(name));
        material.appendObject("shaders", shader);
    }
    // The count is read back because the default settings may already hold shaders. The last
    // index, count - 1, is then the highest valid one.
    const std::size_t count = material.arraySize("shaders");
    ASSERT_GE(count, 2u);
    DataContext project;
    Object edited = createMaterial(project, 1, "body", QSize(8, 8));
    edited.setPrimitive("shaderId", Primitive(uint64_t(count - 1)));
    EXPECT_EQ(MaterialPreview::shaderInstance(material, edited), material.getObjectAt("shaders", int32_t(count - 1)));
    // With two shaders, index 1 is valid while 2, 7 and the largest 64-bit value must raise.
    // Narrowed to a 32-bit index the last one would become -1, so the range has to be checked on
    // the full value.
    for (const uint64_t beyond : { uint64_t(count), uint64_t(count + 5), uint64_t(~0ull) }) {
        edited.setPrimitive("shaderId", Primitive(beyond));
        EXPECT_THROW(MaterialPreview::shaderInstance(material, edited), DataException);
    }
}

} // namespace
} // namespace Qvx::test
