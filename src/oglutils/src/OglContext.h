#pragma once

// No GL header: both GL code and the Qt side of context creation include this.
namespace Qvx::OglUtils {

// A GL context that can be made current on a thread. Not copyable.
class OglContext
{
public:
    OglContext() = default;
    OglContext(const OglContext&) = delete;
    OglContext& operator=(const OglContext&) = delete;
    virtual ~OglContext() = default;

    virtual bool makeCurrent() = 0;
    virtual void doneCurrent() = 0;
    virtual bool isValid() const = 0;
};

} // namespace Qvx::OglUtils
