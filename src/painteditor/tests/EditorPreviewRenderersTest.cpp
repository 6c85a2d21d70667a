// The editor previews drawn by the preview module's scenes, as the application installs them: the stroke
// preview's plane shows the engine's user0 result and the brush's sample stroke, and the material preview's sphere
// fills the middle of its picture while the corners keep the background.
#include "painteditor/src/EditorPreviewRenderers.h"

#include "PreviewWidgetFixture.h"
#include "WaitFor.h"
#include "archive/src/QtResourceArchive.h"
#include "engineintegration/src/EngineIntegration.h"
#include "oglutils/src/OglContextData.h"
#include "painteditor/src/MaterialPreview.h"
#include "painteditor/src/StrokePreview.h"
#include "renderer/tests/OffscreenTarget.h"
#include "renderservice/tests/FakeEngineResult.h"
#include "resources/src/ResourcesManager.h"

#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Qvx::test {
namespace {

class EditorPreviewRenderersTest : public PreviewEngineFixture
{
protected:
    void SetUp() override
    {
        PreviewEngineFixture::SetUp();
        if (IsSkipped())
            return;
        qt = std::make_unique<QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
        ASSERT_TRUE(qt->mount());
        setPreviewRendererFactory(&createEditorPreviewRenderer);
    }
    void TearDown() override
    {
        setPreviewRendererFactory({});
        material.reset();
        stroke.reset();
        PreviewEngineFixture::TearDown();
    }

    static QImage grab(QWidget* glWidget) { return static_cast<QOpenGLWidget*>(glWidget)->grabFramebuffer(); }

    struct Stroke
    {
        int columns = 0; // with a stroke pixel
        int pixels = 0;
    };
    // The pixels of the grab well off the background (26, 26, 26), and the columns they fall in.
    static Stroke strokeIn(QWidget* glWidget)
    {
        const QImage image = grab(glWidget).convertToFormat(QImage::Format_RGB32);
        std::vector<bool> columns(size_t(image.width()));
        Stroke stroke;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (std::abs(qRed(pixel) - 26) + std::abs(qGreen(pixel) - 26) + std::abs(qBlue(pixel) - 26) > 60) {
                    columns[size_t(x)] = true;
                    ++stroke.pixels;
                }
            }
        stroke.columns = int(std::count(columns.begin(), columns.end(), true));
        return stroke;
    }

    ResourcesManager_ registry;
    std::unique_ptr<QtResourceArchive> qt;
    std::unique_ptr<MaterialPreview> material;
    std::unique_ptr<StrokePreview> stroke;
};

TEST_F(EditorPreviewRenderersTest, ThePlaneShowsTheEnginesUserChannel)
{
    std::unique_ptr<PreviewRenderer> plane = createEditorPreviewRenderer(PreviewRenderer::BrushPlane);
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(plane->meshScene(), nullptr);
    EXPECT_EQ(plane->channelType(), 0x4000u);
    EXPECT_EQ(plane->meshMaps().count(6), 1u);
    EXPECT_FLOAT_EQ(plane->view()(2, 3), -5.5f);
    manager->runWithContextData([&](OglUtils::OglContextData& data) {
        plane->initializeResources(data);
        // A white user0 result, as the preview engine delivers it.
        RenderResults results;
        results[StackKey {}][0x4000] = RenderResultPtr::create(std::make_unique<RenderServiceTest::FakeEngineResult>(
            IEngineResult::TextureDelivered, RenderServiceTest::makeTexture(0xffffffffu)));
        plane->setResults(results);
        OffscreenTarget target(64);
        std::vector<uint8_t> pixels(64 * 64 * 4);
        data.framebufferBinder.attachTextures(target.color, 0, target.depth);
        const float black[4] = { 0.f, 0.f, 0.f, 1.f };
        target.frame.clear(data, black, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        plane->draw(data, target.color, target.depth, 1.f);
        glBindTexture(GL_TEXTURE_2D, target.color.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        data.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
        // At aspect 1 the unit plane overfills the view: white everywhere.
        for (const auto& [x, y] : { std::pair { 0, 0 }, { 32, 32 }, { 63, 63 } })
            EXPECT_GE(pixels[size_t((y * 64 + x) * 4)], 250) << x << ", " << y;
        plane.reset();
    });
}

TEST_F(EditorPreviewRenderersTest, TheMaterialSphereFillsTheMiddle)
{
    material = std::make_unique<MaterialPreview>(nullptr);
    ASSERT_TRUE(showPreview(*material, QSize(160, 160)));
    material->setData(paintTool());
    const auto differs = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 30;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            const QImage image = grab(material->glWidget());
            return differs(image.pixel(image.width() / 2, image.height() / 2), image.pixel(1, 1));
        },
        20000));
    const QImage image = grab(material->glWidget());
    const QRgb corner = image.pixel(1, 1);
    for (const QPoint& p :
        { QPoint(image.width() - 2, 1), QPoint(1, image.height() - 2), QPoint(image.width() - 2, image.height() - 2) })
        EXPECT_FALSE(differs(image.pixel(p), corner)) << p.x() << ", " << p.y();
}

// The plane shows the brush's sample stroke, not the background alone: the preview's engine places the stroke's
// stamps on the plane through the plane's collision mesh. The stroke crosses most of the plane's width, and a
// brush of size 25 draws a band taller than one of size 10.
TEST_F(EditorPreviewRenderersTest, ThePlaneShowsTheSampleStrokeAsWideAsTheBrush)
{
    stroke = std::make_unique<StrokePreview>();
    ASSERT_TRUE(showPreview(*stroke, QSize(200, 120)));
    QWidget* gl = stroke->glWidget();
    const int area = gl->width() * gl->height();
    stroke->setData(paintTool(0.1f));
    Stroke small;
    ASSERT_TRUE(waitFor([&] { return (small = strokeIn(gl)).columns > gl->width() / 2; }, 30000))
        << small.columns << " of " << gl->width() << " columns show the stroke";
    EXPECT_LT(small.pixels, area / 2) << "a band, not the whole plane";

    stroke->setData(paintTool(0.25f));
    Stroke large;
    EXPECT_TRUE(waitFor([&] { return (large = strokeIn(gl)).pixels > small.pixels * 13 / 10; }, 30000))
        << large.pixels << " stroke pixels at size 25, " << small.pixels << " at size 10";
    EXPECT_GT(large.columns, gl->width() / 2);
    EXPECT_EQ(loggedErrors(), "");
}

} // namespace
} // namespace Qvx::test
