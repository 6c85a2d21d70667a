#pragma once

#include <QString>

#include <memory>

namespace Qvx {

// An offscreen OpenGL core context (4.3 or later) made current on the constructing thread, with GLEW
// started. Tests that draw create one and check `isValid()`; it is released when the object dies.
// The header pulls in no GL header so that test files may include glew.h first.
class GlTestContext
{
public:
    explicit GlTestContext(int major = 4, int minor = 3);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool isValid() const;
    // Why the context could not be made, empty when valid.
    QString error() const;

    // The version the driver actually gave, for example 4 and 5 on llvmpipe.
    int majorVersion() const;
    int minorVersion() const;

    bool makeCurrent();
    void doneCurrent();

    // The underlying QOpenGLContext and QOffscreenSurface, as opaque pointers for code that needs them.
    void* qtContext() const;
    void* qtSurface() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// Where a test may write files: a fresh folder per test executable run, removed at exit.
QString testTempDir();

} // namespace Qvx
