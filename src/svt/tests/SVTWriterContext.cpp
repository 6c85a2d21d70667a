// Qt side only: no GL header, so Qt's GL headers may come in.
#include "SVTWriterContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace Qvx::SVT::TestSupport {

struct WriterContext::Impl_
{
    QOffscreenSurface surface;
    QOpenGLContext context;
    bool valid = false;
};

WriterContext::WriterContext(void* shareWith)
    : impl_(std::make_unique<Impl_>())
{
    auto* share = static_cast<QOpenGLContext*>(shareWith);
    impl_->surface.setFormat(share->format());
    impl_->surface.create();
    impl_->context.setFormat(share->format());
    // Sharing takes effect only when set before create(), which runs in the next statement.
    impl_->context.setShareContext(share);
    impl_->valid = impl_->surface.isValid() && impl_->context.create();
}

// Defined here because unique_ptr needs the complete Impl_ to delete it.
WriterContext::~WriterContext() = default;

bool WriterContext::isValid() const
{
    return impl_->valid;
}

void WriterContext::moveToThread(QThread* thread)
{
    // Only the context changes thread. The surface stays with the thread that made it, and the
    // context can still be made current on it from the other one.
    impl_->context.moveToThread(thread);
}

bool WriterContext::makeCurrent()
{
    return impl_->context.makeCurrent(&impl_->surface);
}

void WriterContext::doneCurrent()
{
    impl_->context.doneCurrent();
}

} // namespace Qvx::SVT::TestSupport
