#pragma once

// A GL context for a test's second thread that shares the objects (buffers, fences) of the test's own context:
// made on the test thread, handed to the thread that uses it, current there. No GL header here, so test files
// that include GLEW may include this too.
#include <memory>

class QThread;

namespace Qvx::SVT::TestSupport {

class WriterContext
{
public:
    // `shareWith` is the QOpenGLContext of the test's context (GlTestContext::qtContext).
    explicit WriterContext(void* shareWith);
    ~WriterContext();
    WriterContext(const WriterContext&) = delete;
    WriterContext& operator=(const WriterContext&) = delete;

    bool isValid() const;
    void moveToThread(QThread* thread);
    // On the thread it was moved to.
    bool makeCurrent();
    void doneCurrent();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::SVT::TestSupport
