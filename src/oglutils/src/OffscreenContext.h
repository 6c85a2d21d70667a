#pragma once

#include "oglutils/src/OglContext.h"

#include <memory>

class QOpenGLContext;
class QThread;

namespace Qvx {

// A GL context without a window: a Qt context and an offscreen surface, in the share group of Qt's global
// share context when asked. Invalid (and without surface) when the driver refused the context. The header
// pulls in no GL header, so GL code may use it.
class OffscreenContext : public OglUtils::OglContext
{
public:
    explicit OffscreenContext(bool shareWithGlobalContext = true);
    ~OffscreenContext() override;

    bool makeCurrent() override;
    void doneCurrent() override;
    bool isValid() const override;

    QOpenGLContext* context() const;
    bool isCurrent() const;
    // Hands the context and its surface to the thread that will use it.
    void moveToThread(QThread* thread);
    // Whether the Qt objects live in the calling thread, the only one that may make the context current.
    bool livesInCurrentThread() const;
    // Brings the Qt objects to the calling thread when the QThread they lived in no longer exists (Qt lets
    // objects without a thread be taken over); returns livesInCurrentThread().
    bool adoptIfThreadless();

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

namespace OGLHelpers {
// Qt::AA_ShareOpenGLContexts and the default format of every context: 4.5 core, no samples, double
// buffered, swap interval 0, no depth or stencil. Call before the QApplication is made.
void setDefaultSurfaceFormat();
} // namespace OGLHelpers

} // namespace Qvx
