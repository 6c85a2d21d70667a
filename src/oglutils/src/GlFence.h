#pragma once

// No GL header: Qt-side code holds fences too.
namespace Qvx::OglUtils {

// A GL sync object, deleted when released or replaced. Needs a context of the share group current.
class GlFence
{
public:
    GlFence() = default;
    ~GlFence() { release(); }
    GlFence(const GlFence&) = delete;
    GlFence& operator=(const GlFence&) = delete;

    // A fence after the commands issued so far, then a flush so that other contexts can wait on it.
    void set();
    // Makes the current context's later commands wait on the GPU for the fence (no CPU wait).
    void waitGpu() const;
    void release();
    bool isHeld() const { return held_; }
    // Whether the device has run every command before the fence, asked without waiting; true when none is held.
    bool isSignalled() const;

private:
    bool held_ = false;
    void* sync_ = nullptr;
};

} // namespace Qvx::OglUtils
