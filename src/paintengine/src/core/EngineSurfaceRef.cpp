/*
 * Keeps a surface's count in step with its handles: a copy adds a reference, a move transfers one
 * without touching the count, and both assignments give up the old surface through reset.
 */
#include "paintengine/src/core/EngineSurfaceRef.h"

#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"

namespace Qvx::PaintEngine {

EngineSurfaceRef::EngineSurfaceRef(const EngineSurfaceRef& other)
    : surface_(other.surface_)
{
    if (surface_)
        surface_->addRef();
}

EngineSurfaceRef& EngineSurfaceRef::operator=(const EngineSurfaceRef& other)
{
    if (surface_ == other.surface_)
        return *this;
    // Counted before reset, so the incoming surface already has this handle's reference while the
    // old one is released.
    if (other.surface_)
        other.surface_->addRef();
    reset();
    surface_ = other.surface_;
    return *this;
}

EngineSurfaceRef& EngineSurfaceRef::operator=(EngineSurfaceRef&& other) noexcept
{
    if (this != &other) {
        reset();
        surface_ = other.surface_;
        other.surface_ = nullptr;
    }
    return *this;
}

void EngineSurfaceRef::reset()
{
    if (EngineSurface* s = surface_) {
        // Cleared first, so this handle already reads as empty while release runs.
        surface_ = nullptr;
        s->release();
    }
}

void touchSurfaceRef(const EngineSurfaceRef& ref)
{
    if (ref)
        ref->pool()->touchSurface(ref.get());
}

} // namespace Qvx::PaintEngine
