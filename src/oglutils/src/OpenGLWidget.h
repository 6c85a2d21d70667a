#pragma once

#include <QOpenGLWidget>
#include <memory>

namespace Qvx {

class QGLManager_;

namespace OglUtils {
class OglContextData;
struct OglTexture;
} // namespace OglUtils

// Base of the preview widgets. The picture is drawn by the GL layer's context of the GUI thread, straight
// into the texture of this widget's framebuffer; the widget's own context only composites it. GL fences
// order the two contexts on the GPU, with no CPU wait. Subclasses keep their GL code in GL-side files.
class OpenGLWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit OpenGLWidget(QWidget* parent = nullptr);
    ~OpenGLWidget() override;

    int pixelWidth() const;
    int pixelHeight() const;

protected:
    // With the GL layer's context current: make the subclass's GL resources.
    virtual void initializeResources(OglUtils::OglContextData& data) = 0;
    // Draw into `color` (the widget's framebuffer texture, pixelWidth x pixelHeight, GL_RGBA8) with `depth`
    // (a GL_DEPTH_COMPONENT32F texture of the same size).
    virtual void render(
        OglUtils::OglContextData& data, const OglUtils::OglTexture& color, const OglUtils::OglTexture& depth)
        = 0;
    // The new size in device pixels.
    virtual void sizeChanged(int pixelWidth, int pixelHeight);

    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
