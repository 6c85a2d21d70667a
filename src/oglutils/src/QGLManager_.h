#pragma once

#include <QString>
#include <functional>
#include <future>
#include <memory>

class QThread;

namespace Qvx {

namespace OglUtils {
class OglContext;
class OglContextData;
} // namespace OglUtils

// The application's road to OpenGL. Checks once that the machine offers a usable OpenGL, gives every
// rendering thread its own offscreen context (all in one share group) with its OglContextData, runs GL work
// on the calling thread with that context current, runs GL tasks on the designated GL task thread, and keeps
// the functions that release shared GL objects at shutdown. One instance, made on the GUI thread after the
// QApplication; its messages are translated in the context "OpenGlManager" and logged on "OpenGL Helpers".
class QGLManager_
{
public:
    struct ThreadContext
    {
        OglUtils::OglContext* context = nullptr;
        OglUtils::OglContextData* data = nullptr;
    };

    QGLManager_();
    ~QGLManager_();
    QGLManager_(const QGLManager_&) = delete;
    QGLManager_& operator=(const QGLManager_&) = delete;

    // The application's manager, null when none exists.
    static QGLManager_* instance();

    // Whether the start-up check passed; the message (empty on success) goes to `message` when given.
    bool isInitialized(QString* message = nullptr) const;

    // Makes, on the calling thread, a context destined for `thread` unless one is already waiting for it;
    // with `makeGlThread` the thread becomes the GL task thread either way.
    void createThreadContext(QThread* thread, bool makeGlThread);

    // Run now on the calling thread with its context current (it stays current). Without a context for
    // this thread the task is not run and "Can't render OpenGL from the current thread" is logged.
    // Exceptions pass to the caller.
    void runInContext(const std::function<void()>& task);
    void runWithContextData(const std::function<void(OglUtils::OglContextData&)>& task);

    // The calling thread's context and data, both null for a thread without a context.
    ThreadContext currentThreadContext();

    QThread* glThread() const;

    // Runs the task on the GL task thread; the future is ready once it ran, and carries its exception.
    std::future<void> runOnGlThread(const std::function<void(OglUtils::OglContextData&)>& task);

    // Registered functions run at destruction, last registered first, with the destroying thread's context
    // current.
    void addCleanupFunction(void (*function)());

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
