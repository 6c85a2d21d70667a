#pragma once

namespace Qvx::PaintEngine {

class EngineSurface;

// A counted reference to a pool surface: copies add a reference, assignment and destruction release one;
// the last release hands the surface back to its pool. Engine thread only.
class EngineSurfaceRef
{
public:
    EngineSurfaceRef() = default;
    // Takes over one reference already counted (the pool's createSurface).
    static EngineSurfaceRef adopt(EngineSurface* surface)
    {
        EngineSurfaceRef r;
        r.surface_ = surface;
        return r;
    }
    EngineSurfaceRef(const EngineSurfaceRef& other);
    EngineSurfaceRef(EngineSurfaceRef&& other) noexcept
        : surface_(other.surface_)
    {
        other.surface_ = nullptr;
    }
    EngineSurfaceRef& operator=(const EngineSurfaceRef& other);
    EngineSurfaceRef& operator=(EngineSurfaceRef&& other) noexcept;
    ~EngineSurfaceRef() { reset(); }

    void reset();
    EngineSurface* get() const { return surface_; }
    EngineSurface* operator->() const { return surface_; }
    EngineSurface& operator*() const { return *surface_; }
    explicit operator bool() const { return surface_ != nullptr; }

private:
    EngineSurface* surface_ = nullptr;
};

// Moves the referenced surface, if any, to the most recently used end of its pool.
void touchSurfaceRef(const EngineSurfaceRef& ref);

} // namespace Qvx::PaintEngine
