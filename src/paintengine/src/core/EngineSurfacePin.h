#pragma once

namespace Qvx::PaintEngine {

class EngineSurface;

// Keeps a surface resident for a scope: pin at construction, unpin at the end.
class EngineSurfacePin
{
public:
    explicit EngineSurfacePin(EngineSurface* surface);
    ~EngineSurfacePin();
    EngineSurfacePin(const EngineSurfacePin&) = delete;
    EngineSurfacePin& operator=(const EngineSurfacePin&) = delete;

    EngineSurface* get() const { return surface_; }

private:
    EngineSurface* surface_;
};

} // namespace Qvx::PaintEngine
