/*
 * Forwards each call to the manager, looked up anew every time, so nothing here goes stale when
 * the manager appears or goes away. With none, tasks are dropped, and queries return null, false
 * or a default context.
 */
#pragma once

#include "oglutils/src/QGLManager_.h"

#include <stdexcept>

namespace Qvx {

// The OpenGL manager under the names most of the application uses: a thin static front of the
// application's QGLManager_. Without a manager nothing runs.
class OpenGlManager
{
public:
    static QGLManager_* manager() { return QGLManager_::instance(); }

    static void runInContext(const std::function<void()>& task)
    {
        if (QGLManager_* m = manager())
            m->runInContext(task);
    }
    static void runWithContextData(const std::function<void(OglUtils::OglContextData&)>& task)
    {
        if (QGLManager_* m = manager())
            m->runWithContextData(task);
    }
    static std::future<void> runOnWorkerThread(const std::function<void(OglUtils::OglContextData&)>& task)
    {
        if (QGLManager_* m = manager())
            return m->runOnGlThread(task);
        // The caller gets the error from the future's get() instead of waiting for a task that
        // will not run. The exception outlives the local promise in the shared state.
        std::promise<void> none;
        none.set_exception(std::make_exception_ptr(std::runtime_error("no OpenGL manager")));
        return none.get_future();
    }
    static QThread* workerThread()
    {
        QGLManager_* m = manager();
        return m ? m->glThread() : nullptr;
    }
    static QGLManager_::ThreadContext threadContext()
    {
        QGLManager_* m = manager();
        return m ? m->currentThreadContext() : QGLManager_::ThreadContext {};
    }
    static bool isInitialized(QString* message = nullptr)
    {
        // Clears the message so that the caller doesn't read an old text.
        QGLManager_* m = manager();
        if (!m && message)
            *message = QString();
        return m && m->isInitialized(message);
    }
};

} // namespace Qvx
