/*
 * Builds an OpenGL core context on an offscreen surface in one pass through the constructor, and
 * records the first step that fails as a text. Validity is derived from that text, so an early
 * return needs no other flag. The steps depend on each other: the surface needs the context's
 * format, and GLEW needs a current context.
 */
#include "testsupport/src/GlTestContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace Qvx {

// In GlewStart.cpp: Qt's GL headers and glew.h cannot share a translation unit.
QString startGlewForTests();

struct GlTestContext::Impl_
{
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    QString error;
    int major = 0;
    int minor = 0;
};

GlTestContext::GlTestContext(int major, int minor)
    : impl_(std::make_unique<Impl_>())
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setVersion(major, minor);
    format.setOption(QSurfaceFormat::DebugContext);

    impl_->context = std::make_unique<QOpenGLContext>();
    impl_->context->setFormat(format);
    if (!impl_->context->create()) {
        impl_->error = QStringLiteral("could not create an OpenGL %1.%2 core context").arg(major).arg(minor);
        return;
    }
    impl_->surface = std::make_unique<QOffscreenSurface>();
    // The surface takes the format the context really got, which may differ from the requested
    // one, so that the two fit together.
    impl_->surface->setFormat(impl_->context->format());
    impl_->surface->create();
    if (!impl_->context->makeCurrent(impl_->surface.get())) {
        impl_->error = QStringLiteral("could not make the context current");
        return;
    }
    const QSurfaceFormat actual = impl_->context->format();
    impl_->major = actual.majorVersion();
    impl_->minor = actual.minorVersion();
    // Major and minor are folded into one number for the comparison: 4.5 gives 45 and passes a
    // request for 4.3, while 3.3 gives 33 and fails.
    if (impl_->major * 10 + impl_->minor < major * 10 + minor) {
        impl_->error = QStringLiteral("context version %1.%2 is below %3.%4")
                           .arg(impl_->major).arg(impl_->minor).arg(major).arg(minor);
        return;
    }
    // An empty string from GLEW's start means success and leaves the object valid.
    impl_->error = startGlewForTests();
}

GlTestContext::~GlTestContext()
{
    // Releases only if this context is still the current one on this thread, so another context
    // made current later stays untouched.
    if (impl_->context && QOpenGLContext::currentContext() == impl_->context.get())
        impl_->context->doneCurrent();
}

bool GlTestContext::isValid() const
{
    return impl_->error.isEmpty() && impl_->context;
}

QString GlTestContext::error() const
{
    return impl_->error;
}

int GlTestContext::majorVersion() const
{
    return impl_->major;
}

int GlTestContext::minorVersion() const
{
    return impl_->minor;
}

bool GlTestContext::makeCurrent()
{
    return impl_->context && impl_->context->makeCurrent(impl_->surface.get());
}

void GlTestContext::doneCurrent()
{
    if (impl_->context)
        impl_->context->doneCurrent();
}

void* GlTestContext::qtContext() const
{
    return impl_->context.get();
}

void* GlTestContext::qtSurface() const
{
    return impl_->surface.get();
}

} // namespace Qvx
