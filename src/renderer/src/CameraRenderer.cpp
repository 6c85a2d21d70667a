/*
 * Draws the cameras of a world into a texture. Matching camera entities are collected, sorted by
 * order and turned one by one into a plain Camera record, which a compositor chain renders; the
 * gathering function offers renderables to the queues, using the transform type that matches the
 * record's is3d. With a downscale factor above 1, all cameras share one smaller texture, which is
 * stretched over the real target after the last of them.
 */
#include "renderer/src/CameraRenderer.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/BasicCompositor.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/Camera.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "utils/src/SystemInfo.h"

#include <Eigen/LU>
#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <utility>

namespace Qvx {
namespace K7Renderer {

namespace {

// Clamping keeps the linear filter from blending in texels of the opposite edge along the border
// of the stretched image.
const OglUtils::OglSamplerParam kStretchSampler[] = { { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} },
    { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, {} }, { GL_TEXTURE_MAG_FILTER, GL_LINEAR, {} } };

// One chain of one basic pass per thread for the cameras without a chain of their own: it holds no GL object
// between calls (its depth texture lives in the run's scope), so a steady frame builds nothing.
CompositorChain& defaultChain()
{
    // Built on a thread's first call and then reused by it; being thread_local, the chain is not
    // shared and needs no lock. Its one compositor is registered with all 32 mask bits set.
    static thread_local CompositorChain chain = [] {
        CompositorChain made;
        made.addCompositor(0xFFFFFFFFu, std::make_unique<BasicCompositor>(0, 8));
        return made;
    }();
    return chain;
}

// Walks the entities that have a mask, a TransformType and a renderable handle. One request is
// reused for all of them and only its transform changes, so a renderable must not rely on the
// reference to it after render returns.
template <typename TransformType>
void gatherFrom(RenderQueues& queues, ecs::World& world, const Camera& camera, const RenderFilter& renderFilter,
    const FrameDescription& frame, OglUtils::OglContextData& glContext)
{
    DrawParameters request;
    request.camera = camera;
    request.frame = &frame;
    const uint32_t visible = uint32_t(camera.visibilityMask);
    world.registry.view<ecs::Mask, TransformType, ecs::Handle<Renderable>>().each(
        [&](ecs::Entity, ecs::Mask& mask, TransformType& transform, ecs::Handle<Renderable>& handle) {
            // The bit test comes before the filter, so renderFilter is called only for enabled
            // entities that the camera can see. An empty filter lets them all through.
            if (!mask.enabled || (mask.bits & visible) == 0 || (renderFilter && !renderFilter(mask.bits)))
                return;
            Renderable* renderable = handle.get();
            if (!renderable)
                return;
            // Transform2D has a separate call for its 4x4 matrix, so the choice is made at compile
            // time; a plain if would have to compile both calls for each type.
            if constexpr (std::is_same<TransformType, ecs::Transform2D>::value)
                request.transform = transform.world4();
            else
                request.transform = transform.world();
            renderable->render(queues, request, glContext);
        });
}

} // namespace

void cameraFromEntity(ecs::World& world, ecs::Entity entity, Camera& camera)
{
    ecs::Registry& registry = world.registry;
    const ecs::Camera& component = registry.get<ecs::Camera>(entity);
    // Assigns only the projection part through the base reference; the viewport and order are
    // copied separately below.
    static_cast<Projection&>(camera) = static_cast<const Projection&>(component);
    camera.viewport = component.viewport;
    camera.order = component.order;
    // Without a mask the record keeps the visibilityMask it came with.
    if (const ecs::Mask* mask = registry.try_get<ecs::Mask>(entity))
        camera.visibilityMask = int32_t(mask->bits);
    if (const ecs::Transform<>* transform = registry.try_get<ecs::Transform<>>(entity)) {
        // The view matrix maps world to camera space, hence the inverse of the camera's placement;
        // a transform with zero scale has none.
        camera.view = transform->world().inverse();
        camera.is3d = 1;
    } else {
        // Here Transform2D is required, since get, unlike try_get, has no result for a missing
        // component. An entity with both kinds counts as 3D.
        camera.view = registry.get<ecs::Transform2D>(entity).world4().inverse();
        camera.is3d = 0;
    }
}

void gatherRenderLists(RenderQueues& queues, ecs::World& world, const Camera& camera, const RenderFilter& renderFilter,
    const FrameDescription& frame, OglUtils::OglContextData& glContext)
{
    // An is3d other than 0 or 1 gathers nothing.
    if (camera.is3d == 1)
        gatherFrom<ecs::Transform<>>(queues, world, camera, renderFilter, frame, glContext);
    else if (camera.is3d == 0)
        gatherFrom<ecs::Transform2D>(queues, world, camera, renderFilter, frame, glContext);
}

void renderCameras(uint32_t cameraMask, const RenderFilter& renderFilter, ecs::World& world, float pixelRatio,
    const OglTextureRef& target, OglUtils::OglContextData& glContext)
{
    renderCameras(cameraMask, renderFilter, world, pixelRatio, target, glContext, SystemInfo::viewportDownscale());
}

void renderCameras(uint32_t cameraMask, const RenderFilter& renderFilter, ecs::World& world, float pixelRatio,
    const OglTextureRef& target, OglUtils::OglContextData& glContext, int downscaleFactor)
{
    const int factor = std::clamp(downscaleFactor, 1, 16);
    boost::container::small_vector<std::pair<ecs::Entity, int32_t>, 4> cameras;
    // Entities and orders are copied out first, so the rendering below runs outside the registry
    // iteration and the sort leaves the registry alone.
    world.registry.view<ecs::Camera, ecs::Mask>().each([&](ecs::Entity entity, ecs::Camera& camera, ecs::Mask& mask) {
        if (mask.enabled && (mask.bits & cameraMask) != 0)
            cameras.emplace_back(entity, camera.order);
    });
    if (cameras.empty())
        return; // nothing drew, so nothing is stretched either
    // std::sort is not stable, so cameras of equal order may draw in either sequence.
    std::sort(cameras.begin(), cameras.end(), [](const auto& a, const auto& b) { return a.second < b.second; });

    OwnedTexture reduced;
    OglTextureRef drawTarget = target;
    if (factor > 1) {
        // The pixel ratio shrinks with the texture: at factor 4 a 1920 x 1080 target becomes 480 x
        // 270 and a ratio of 2 becomes 0.5. The lower bound of 1 keeps a tiny target from giving a
        // texture of size zero.
        pixelRatio /= float(factor);
        reduced = OwnedTexture::create(OglUtils::OglTextureDesc { std::max(1u, target.desc.width / uint32_t(factor)),
            std::max(1u, target.desc.height / uint32_t(factor)), target.desc.flags, target.desc.internalFormat });
        drawTarget = reduced.texture();
    }

    CompositorChain& fallback = defaultChain();
    for (const auto& entry : cameras) {
        Camera camera;
        cameraFromEntity(world, entry.first, camera);
        CompositorChain* chain = world.registry.try_get<CompositorChain>(entry.first);
        (chain ? *chain : fallback).render(world, camera, renderFilter, pixelRatio, drawTarget, glContext);
    }
    // Runs once after all cameras, even when each had its own chain, because the fallback outlives
    // this call on its thread.
    fallback.context().reset();

    if (factor > 1) {
        // The real target is attached without a depth texture, replacing the reduced one, which is
        // now the source of the copy. `reduced` has to stay alive until that draw is issued.
        glContext.framebufferBinder.attachTextures(target, 0, OglUtils::OglTexture {});
        OglUtils::OglStates states;
        glContext.framebuffer.setupStates(states);
        glContext.setStates(states);
        drawCopy(glContext, reduced.id(), std::begin(kStretchSampler), std::end(kStretchSampler));
    }
}

} // namespace K7Renderer
} // namespace Qvx
