/*
 * Balances one pin with one unpin across a scope, takes no reference on the surface and accepts
 * null.
 */
#include "paintengine/src/core/EngineSurfacePin.h"

#include "paintengine/src/core/EngineSurface.h"

namespace Qvx::PaintEngine {

EngineSurfacePin::EngineSurfacePin(EngineSurface* surface)
    : surface_(surface)
{
    if (surface_)
        surface_->pin();
}

EngineSurfacePin::~EngineSurfacePin()
{
    if (surface_)
        surface_->unpin();
}

} // namespace Qvx::PaintEngine
