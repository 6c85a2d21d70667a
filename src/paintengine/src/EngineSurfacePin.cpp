/*
 * Holds one pin on a surface for the object's lifetime; a null surface is accepted and ignored.
 */
#include "paintengine/src/EngineSurfacePin.h"

#include "paintengine/src/EngineSurface.h"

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
