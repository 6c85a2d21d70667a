#pragma once

// The application's engine thread as start-up makes it, for tests of private preview engines: a thread with a
// context of the GL layer's, given to the core application. Stopped before the GL manager goes.
#include "k7applicationstate/src/K7CoreApplication.h"
#include "oglutils/src/QGLManager_.h"

#include <QThread>

namespace Qvx::test {

class TestEngineThread
{
public:
    void start(QGLManager_& manager)
    {
        K7CoreApplication_::instance();
        thread_.setObjectName(QStringLiteral("GL Render Thread"));
        manager.createThreadContext(&thread_, false);
        thread_.start();
        K7CoreApplication_::instance()->setRenderThread(&thread_);
    }
    void stop()
    {
        if (thread_.isRunning()) {
            thread_.quit();
            thread_.wait();
        }
        if (K7CoreApplication_* app = K7CoreApplication_::existingInstance())
            app->setRenderThread(nullptr);
    }

private:
    QThread thread_;
};

} // namespace Qvx::test
