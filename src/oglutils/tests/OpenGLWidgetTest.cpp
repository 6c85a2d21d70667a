// The preview widget shows what its subclass drew through the GL layer's own context. Qt side: no GL header.
#include "oglutils/src/OpenGLWidget.h"

#include "ManagerFixture.h"
#include "WidgetDrawing.h"

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

using namespace Qvx;

namespace {

// Records the calls its base class makes, so a test can check how often it was set up and drawn.
class HalfRedWidget : public OpenGLWidget
{
public:
    int initialized = 0;
    int renders = 0;
    int lastWidth = 0, lastHeight = 0;
    int sizeChanges = 0;

protected:
    void initializeResources(OglUtils::OglContextData&) override { ++initialized; }
    void render(
        OglUtils::OglContextData& data, const OglUtils::OglTexture& color, const OglUtils::OglTexture& depth) override
    {
        ++renders;
        // The size comes from the colour target handed in, not from the widget, so it counts
        // device pixels.
        lastWidth = OglTest::targetWidth(color);
        lastHeight = OglTest::targetHeight(color);
        OglTest::drawHalfRed(data, color, depth);
    }
    void sizeChanged(int, int) override { ++sizeChanges; }
};

QRgb at(const QImage& image, double fx, double fy)
{
    // Scaling by width - 1 keeps fraction 1.0 on the last pixel: at width 120, 0.2 gives int(23.8)
    // = 23.
    return image.pixel(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
}

} // namespace

TEST_F(ManagerTest, PreviewWidgetShowsWhatItsSubclassDrew)
{
    manager_ = std::make_unique<QGLManager_>();
    ASSERT_TRUE(manager_->isInitialized());
    HalfRedWidget widget;
    widget.resize(120, 80);
    widget.show();
    // Painting needs the event loop. The limit of 20 rounds makes a widget that never paints fail
    // the assertion below instead of hanging.
    for (int i = 0; i < 20 && widget.renders == 0; ++i)
        QApplication::processEvents();
    ASSERT_GT(widget.renders, 0);
    EXPECT_EQ(widget.initialized, 1);
    EXPECT_EQ(widget.lastWidth, 120 * widget.devicePixelRatio());
    EXPECT_EQ(widget.lastHeight, 80 * widget.devicePixelRatio());

    QImage image = widget.grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(at(image, 0.2, 0.5), qRgb(255, 0, 0));
    EXPECT_EQ(at(image, 0.8, 0.5), qRgb(0, 0, 255));

    // A resize brings a new framebuffer; the next paint finds it and renders at the new size.
    widget.resize(300, 200);
    // Read after resize(), so a render made inside that call does not end the loop early.
    const int before = widget.renders;
    for (int i = 0; i < 20 && widget.renders == before; ++i)
        QApplication::processEvents();
    EXPECT_GT(widget.sizeChanges, 1);
    EXPECT_EQ(widget.lastWidth, 300 * widget.devicePixelRatio());
    EXPECT_EQ(widget.pixelHeight(), 200 * widget.devicePixelRatio());
    image = widget.grabFramebuffer();
    EXPECT_EQ(image.width(), 300 * widget.devicePixelRatio());
    // Points near opposite corners show that the halves fill the new size: at 300x200 they are
    // (29, 179) and (269, 19).
    EXPECT_EQ(at(image, 0.1, 0.9), qRgb(255, 0, 0));
    EXPECT_EQ(at(image, 0.9, 0.1), qRgb(0, 0, 255));
    widget.hide();
}

TEST(PreviewWidgetChild, RendersInDevicePixels)
{
    // The threadsafe style starts the executable afresh for the child, so Qt reads the scale
    // factor set below at its own start-up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray saved = qgetenv("QT_SCALE_FACTOR");
    qputenv("QT_SCALE_FACTOR", "2");
    // The parent matches the child's stderr: 300x200 at ratio 2 must give 600x400. _Exit skips all
    // destructors, so teardown cannot change the exit code.
    EXPECT_EXIT(
        {
            QGLManager_ manager;
            HalfRedWidget widget;
            widget.resize(300, 200);
            widget.show();
            for (int i = 0; i < 20 && widget.renders == 0; ++i)
                QApplication::processEvents();
            std::fprintf(
                stderr, "ratio=%d target=%dx%d\n", widget.devicePixelRatio(), widget.lastWidth, widget.lastHeight);
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "ratio=2 target=600x400");
    // A null array means the variable was unset, which differs from set but empty, so it is
    // removed again.
    if (saved.isNull())
        qunsetenv("QT_SCALE_FACTOR");
    else
        qputenv("QT_SCALE_FACTOR", saved);
}
