// Qt side of the preview widget: no GL header; its GL calls are in OpenGLWidgetGl.cpp.
#include "oglutils/src/OpenGLWidget.h"

#include "oglutils/src/ContextGuards.h"
#include "oglutils/src/GlFence.h"
#include "oglutils/src/OpenGLWidgetGl.h"
#include "oglutils/src/QGLManager_.h"

#include <QSurfaceFormat>

namespace Qvx {

struct OpenGLWidget::Impl_
{
    int pixelWidth = 0;
    int pixelHeight = 0;
    QGLManager_* manager = nullptr;
    unsigned framebufferTexture = 0;
    OglUtils::GlFence fence; // set after the last render
};

OpenGLWidget::OpenGLWidget(QWidget* parent)
    : QOpenGLWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->manager = QGLManager_::instance();
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    setFormat(format);
    // A resize gives the widget a new framebuffer, whose texture the next paint looks up.
    connect(
        this, &QOpenGLWidget::resized, this, [this] { impl_->framebufferTexture = 0; }, Qt::DirectConnection);
}

OpenGLWidget::~OpenGLWidget()
{
    makeCurrent();
    impl_->fence.release();
}

int OpenGLWidget::pixelWidth() const
{
    return impl_->pixelWidth;
}

int OpenGLWidget::pixelHeight() const
{
    return impl_->pixelHeight;
}

void OpenGLWidget::sizeChanged(int, int) { }

void OpenGLWidget::initializeGL()
{
    const CurrentContextRestorer restorer;
    if (impl_->manager)
        impl_->manager->runWithContextData([this](OglUtils::OglContextData& data) { initializeResources(data); });
}

void OpenGLWidget::resizeGL(int width, int height)
{
    const CurrentContextRestorer restorer;
    const int ratio = devicePixelRatio();
    impl_->pixelWidth = width * ratio;
    impl_->pixelHeight = height * ratio;
    sizeChanged(impl_->pixelWidth, impl_->pixelHeight);
}

void OpenGLWidget::paintEvent(QPaintEvent* event)
{
    OglUtils::GlFence ready;
    if (impl_->framebufferTexture == 0) {
        makeCurrent();
        impl_->framebufferTexture = OGLHelpers::widgetGl::boundColorAttachment();
        ready.set(); // the framebuffer exists before the GL layer draws into it
        doneCurrent();
    }
    if (impl_->manager) {
        impl_->manager->runWithContextData([this, &ready](OglUtils::OglContextData& data) {
            OGLHelpers::widgetGl::renderTask(data, impl_->framebufferTexture, impl_->pixelWidth, impl_->pixelHeight,
                ready, impl_->fence,
                [this](OglUtils::OglContextData& d, const OglUtils::OglTexture& color,
                    const OglUtils::OglTexture& depth) { render(d, color, depth); });
        });
    }
    QOpenGLWidget::paintEvent(event);
    // A fence the task did not consume goes with the widget's context, current again after the paint.
}

void OpenGLWidget::paintGL()
{
    // Composite only after the GL layer's commands.
    impl_->fence.waitGpu();
}

} // namespace Qvx
