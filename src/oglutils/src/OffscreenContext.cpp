// Qt side of context creation: no GL calls here, and no GL header.
#include "oglutils/src/OffscreenContext.h"

#include "oglutils/src/ContextGuards.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QSurfaceFormat>
#include <QThread>

namespace Qvx {

// Holds the Qt objects in a QObject of its own, so that their destruction can be deferred to the
// event loop of the thread it lives in.
class OffscreenContext::Impl_ : public QObject
{
    Q_OBJECT
public:
    // On the GUI thread, or with no application left, the objects are destroyed directly. On
    // another thread they are handed over and deleted later.
    ~Impl_() override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && thread() != app->thread()) {
            // Offscreen surfaces must die on the GUI thread; so do their contexts.
            if (context) {
                // Moved first, so that the deferred deletion runs in the GUI thread's event loop.
                context->moveToThread(app->thread());
                context.release()->deleteLater();
            }
            if (surface) {
                surface->moveToThread(app->thread());
                surface.release()->deleteLater();
            }
            return;
        }
        surface.reset();
        context.reset();
    }

    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
};

OffscreenContext::OffscreenContext(bool shareWithGlobalContext)
    : impl_(std::make_unique<Impl_>())
{
    // Qt has a global share context only when Qt::AA_ShareOpenGLContexts is set; otherwise this is
    // null and the new context shares with nobody.
    QOpenGLContext* share = shareWithGlobalContext ? QOpenGLContext::globalShareContext() : nullptr;
    impl_->context = std::make_unique<QOpenGLContext>();
    if (share)
        impl_->context->setShareContext(share);
    const QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    impl_->context->setFormat(format);
    // Share context and format take effect in create(), so both are set before it. On failure the
    // context object stays but the surface remains null, which is why other methods test the
    // surface.
    if (!impl_->context->create())
        return;
    impl_->surface = std::make_unique<QOffscreenSurface>();
    // The requested format, not the one granted: every surface of the application then matches.
    impl_->surface->setFormat(format);
    impl_->surface->create();
}

// Releases this context if it is current here. If another one is current, it is remembered and
// made current again at the end, so destroying this object does not disturb the caller's GL work.
OffscreenContext::~OffscreenContext()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current == impl_->context.get()) {
        impl_->context->doneCurrent();
        current = nullptr;
    }
    Impl_* impl = impl_.release();
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no event loop to run a deferred deletion, so the holder is
    // deleted at once.
    if (!app) {
        delete impl;
    } else {
        // A worker thread may be ending: its deferred deletions may already have run, so the Qt objects go
        // back to the GUI thread and die there.
        if (impl->thread() == QThread::currentThread() && QThread::currentThread() != app->thread()) {
            impl->context->moveToThread(app->thread());
            if (impl->surface)
                impl->surface->moveToThread(app->thread());
            // The holder moves as well: deleteLater is served by the thread an object lives in,
            // and the holder's destructor chooses its path by that same thread.
            impl->moveToThread(app->thread());
        }
        impl->deleteLater();
    }
    if (current)
        current->makeCurrent(current->surface());
}

bool OffscreenContext::makeCurrent()
{
    return impl_->context->makeCurrent(impl_->surface.get());
}

void OffscreenContext::doneCurrent()
{
    impl_->context->doneCurrent();
}

bool OffscreenContext::isValid() const
{
    return impl_->context->isValid();
}

QOpenGLContext* OffscreenContext::context() const
{
    return impl_->context.get();
}

// Qt tracks the current context per thread, so the answer holds for the calling thread only.
bool OffscreenContext::isCurrent() const
{
    return QOpenGLContext::currentContext() == impl_->context.get();
}

// Qt lets an object be pushed only from the thread it lives in, so call this there, with the
// context not current. The holder moves too, which keeps all three in one thread.
void OffscreenContext::moveToThread(QThread* thread)
{
    impl_->moveToThread(thread);
    impl_->context->moveToThread(thread);
    if (impl_->surface)
        impl_->surface->moveToThread(thread);
}

bool OffscreenContext::livesInCurrentThread() const
{
    QThread* here = QThread::currentThread();
    return impl_->thread() == here && impl_->context->thread() == here
        && (!impl_->surface || impl_->surface->thread() == here);
}

bool OffscreenContext::adoptIfThreadless()
{
    QThread* here = QThread::currentThread();
    QObject* objects[] = { impl_.get(), impl_->context.get(), impl_->surface.get() };
    // Objects that still have a thread are left alone, since they cannot be pulled from it; the
    // result is then false unless that thread is the calling one. A missing surface is skipped.
    for (QObject* object : objects) {
        if (object && !object->thread())
            object->moveToThread(here);
    }
    return livesInCurrentThread();
}

void OGLHelpers::setDefaultSurfaceFormat()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSamples(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setSwapInterval(0);
    format.setVersion(4, 5);
    format.setStencilBufferSize(0);
    format.setDepthBufferSize(0);
    QSurfaceFormat::setDefaultFormat(format);
}

OffscreenContextGuard::OffscreenContextGuard(OffscreenContext& context)
{
    if (!context.isCurrent())
        context.makeCurrent();
}

WidgetContextGuard::WidgetContextGuard(QOpenGLWidget& widget)
{
    if (QOpenGLContext::currentContext() != widget.context())
        widget.makeCurrent();
}

// surface_ is read through context_, so context_ must be initialized first.
CurrentContextRestorer::CurrentContextRestorer()
    : context_(QOpenGLContext::currentContext())
    , surface_(context_ ? static_cast<QOpenGLContext*>(context_)->surface() : nullptr)
{
}

// If no context was current at construction, whatever is current now is released. Otherwise the
// old one is restored.
CurrentContextRestorer::~CurrentContextRestorer()
{
    auto* context = static_cast<QOpenGLContext*>(context_);
    if (context) {
        // The surface is compared too, because the same context may meanwhile have been made
        // current on another one.
        if (QOpenGLContext::currentContext() != context || context->surface() != surface_)
            context->makeCurrent(static_cast<QSurface*>(surface_));
        return;
    }
    releaseCurrentContext();
}

bool hasCurrentQtContext()
{
    return QOpenGLContext::currentContext() != nullptr;
}

void releaseCurrentContext()
{
    if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
}

} // namespace Qvx

#include "OffscreenContext.moc"
