/*
 * Looks up the layer bits of a draw event's camera in its world's registry at each call.
 */
#include "renderer/src/Events.h"

#include "renderer/src/Mask.h"
#include "renderer/src/World.h"

namespace Qvx {
namespace ecs {

std::uint32_t ViewerAboutToDrawEvent::cameraLayers() const
{
    if (!camera.valid())
        return 0;
    const Mask* mask = camera.world->registry.try_get<Mask>(camera.entity);
    return mask ? mask->bits : 0;
}

} // namespace ecs
} // namespace Qvx
