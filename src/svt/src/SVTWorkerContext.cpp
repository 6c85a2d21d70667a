/*
 * Both functions go through the GL manager singleton: createWorkerContext prepares a context for a
 * thread, and runWithWorkerContext later runs that thread's body inside it.
 */
#include "svt/src/SVTWorkerContext.h"

#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"
#include "oglutils/src/QGLManager_.h"

#include <QThread>

namespace Qvx::SVT {

void createWorkerContext(QThread* thread)
{
    if (QGLManager_* manager = QGLManager_::instance())
        manager->createThreadContext(thread, false);
}

void runWithWorkerContext(const std::function<void(OglUtils::OglContextData*)>& body)
{
    // Set inside the callback, so a missing manager and a manager that does not call back both end
    // in the fallback below.
    bool ran = false;
    if (QGLManager_* manager = QGLManager_::instance()) {
        manager->runWithContextData([&](OglUtils::OglContextData& data) {
            ran = true;
            body(&data);
        });
    }
    if (ran)
        return;
    // Its jobs are still reported, as not processed, so nothing waits for them.
    logError(LogChannels::svtPoolFactory(),
        QStringLiteral("%1 has no OpenGL context: its jobs are not run").arg(QThread::currentThread()->objectName()));
    body(nullptr);
}

} // namespace Qvx::SVT
