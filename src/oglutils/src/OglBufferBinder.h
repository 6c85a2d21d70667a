#pragma once

#include "oglutils/src/OglInclude.h"

#include <utility>

namespace Qvx::OglUtils {

// A buffer named by references to its GL name and its target.
using OglBufferRef = std::pair<const GLuint&, const GLenum&>;

// Scoped glBindBuffer; unbinds the recorded target when released or destroyed (unless the target is -1).
class OglBufferBinder
{
public:
    explicit OglBufferBinder(const OglBufferRef& buffer);
    ~OglBufferBinder() { release(); }
    OglBufferBinder(const OglBufferBinder&) = delete;
    OglBufferBinder& operator=(const OglBufferBinder&) = delete;

    void rebind(const OglBufferRef& buffer);
    void release();

    bool isBound() const { return bound_; }
    GLenum target() const { return target_; }

private:
    bool bound_ = false;
    GLenum target_ = 0;
};

} // namespace Qvx::OglUtils
