/*
 * Draws a range of the scene's queues over what the output already holds, which is why the input
 * texture goes unused. render gathers the camera's lists into queues_, attaches the output with
 * the shared depth texture, clears that depth if asked, and then draws the chosen buckets. The
 * clear has to follow the attachment, or it would hit whatever framebuffer was attached before.
 */
#include "renderer/src/BasicCompositor.h"

#include "oglutils/src/OglContextData.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/DrawQueues.h"

namespace Qvx {
namespace K7Renderer {

BasicCompositor::BasicCompositor(int firstQueue, int endQueue)
    : firstQueue_(firstQueue)
    , endQueue_(endQueue)
{
}

BasicCompositor::BasicCompositor(int firstQueue, int endQueue, KeepDepth)
    : firstQueue_(firstQueue)
    , endQueue_(endQueue)
    , clearDepth_(false)
{
}

bool BasicCompositor::isEnabled() const
{
    return true;
}

int BasicCompositor::inputUsage() const
{
    return InPlace;
}

int BasicCompositor::outputUsage() const
{
    return Accumulate;
}

int BasicCompositor::depthUsage() const
{
    // Only the first queue decides: a range of 3 to 8 uses depth, a range of 4 to 8 does not.
    return firstQueue_ < 4 ? UsesDepth : NoDepthNeeded;
}

GLenum BasicCompositor::outputFormat(GLenum requested) const
{
    return requested;
}

GLenum BasicCompositor::inputFormat(GLenum output) const
{
    return output;
}

Region BasicCompositor::damagedRegion(const Region&, const Camera& camera, const FrameDescription&, CompositorContext&)
{
    return camera.viewport;
}

Region BasicCompositor::inputRegion(const Region& outputRegion, const Camera&) const
{
    return outputRegion;
}

void BasicCompositor::render(const OglTextureRef&, const Camera& camera, const FrameDescription& frame,
    const OglTextureRef& output, CompositorContext& context)
{
    OglUtils::OglContextData& gl = *context.glContext();
    RenderQueues& queues = queues_;
    queues.technique = Shading;
    queues.capacityHints = &context.queueCapacityHints();
    queues.reserveFromHints();
    // The queues live on with the compositor while the hints belong to the context, so the
    // destructor drops the pointer on every way out, exceptions included.
    struct Release
    {
        RenderQueues& queues;
        ~Release()
        {
            queues.releaseItems();
            queues.capacityHints = nullptr;
        }
    } release { queues };
    context.gatherRenderLists(queues, camera, frame);
    const OglTextureRef depth = context.findTexture(CompositorContext::DepthKey);
    gl.framebufferBinder.attachTextures(output, 0, depth);
    // The mask names depth alone, so colour left by earlier passes stays.
    if (clearDepth_ && depth.id != 0) {
        const float noColor[4] = { 0.f, 0.f, 0.f, 0.f };
        frame.clear(gl, noColor, 1.f, GL_DEPTH_BUFFER_BIT);
    }
    FrameRenderParameters parameters;
    parameters.shadowTexture = int32_t(context.findTexture(CompositorContext::ShadowMaskKey).id);
    drawQueues(queues, firstQueue_, endQueue_, camera, frame, parameters, gl);
}

void BasicCompositor::destroyResources(OglUtils::OglContextData&) { }

} // namespace K7Renderer
} // namespace Qvx
