#pragma once

#include "engines/ecs/src/Entity.h"
#include "renderer/src/CompositorChain.h"

#include <cstdint>

namespace Qvx {

namespace ecs {
struct World;
}

namespace K7Renderer {

// Renders into `target` every camera entity whose enabled mask shares a bit with cameraMask, lowest order first,
// each through the CompositorChain of its entity or, without one, through a chain of one basic pass that draws
// every bucket. With a viewport downscale factor f above 1 the cameras render into a texture of
// max(1, size / f) that is stretched over the target at the end (skipped when no camera drew).
void renderCameras(uint32_t cameraMask, const RenderFilter& renderFilter, ecs::World& world, float pixelRatio,
    const OglTextureRef& target, OglUtils::OglContextData& glContext);
// The same with an explicit downscale factor (clamped to 1..16) instead of the command line's.
void renderCameras(uint32_t cameraMask, const RenderFilter& renderFilter, ecs::World& world, float pixelRatio,
    const OglTextureRef& target, OglUtils::OglContextData& glContext, int downscaleFactor);

// Fills the record from a camera entity (ecs::Camera, ecs::Mask and a Transform or Transform2D): projection,
// viewport and order from the component, the mask's bits, the inverse world matrix, is3d 1 with a Transform.
void cameraFromEntity(ecs::World& world, ecs::Entity entity, Camera& camera);

// Offers every entity with a mask, the camera's kind of transform and a renderable handle whose mask is enabled,
// shares a bit with the camera's visibilityMask and passes the filter to its renderable, in the registry's view
// order.
void gatherRenderLists(RenderQueues& queues, ecs::World& world, const Camera& camera, const RenderFilter& renderFilter,
    const FrameDescription& frame, OglUtils::OglContextData& glContext);

} // namespace K7Renderer
} // namespace Qvx
