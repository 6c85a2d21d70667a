#pragma once

// Helpers around the thread's current context. No GL header.
class QOpenGLWidget;

namespace Qvx {

class OffscreenContext;

// Makes the context current unless it already is; leaves it current.
class OffscreenContextGuard
{
public:
    explicit OffscreenContextGuard(OffscreenContext& context);
};

// Makes a GL widget's context current unless it already is; leaves it current.
class WidgetContextGuard
{
public:
    explicit WidgetContextGuard(QOpenGLWidget& widget);
};

// Remembers the current context and its surface and makes them current again on destruction; when none was
// current, releases whatever is current then.
class CurrentContextRestorer
{
public:
    CurrentContextRestorer();
    ~CurrentContextRestorer();
    CurrentContextRestorer(const CurrentContextRestorer&) = delete;
    CurrentContextRestorer& operator=(const CurrentContextRestorer&) = delete;

private:
    void* context_;
    void* surface_;
};

// Whether a Qt context is current on the calling thread.
bool hasCurrentQtContext();
// Releases the calling thread's current Qt context, if any.
void releaseCurrentContext();

} // namespace Qvx
