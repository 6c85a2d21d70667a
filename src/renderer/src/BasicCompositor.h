#pragma once

#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"

namespace Qvx {
namespace K7Renderer {

// The plain pass that draws the scene's renderables: it gathers the render lists of technique 0 for the camera
// and draws buckets firstQueue .. endQueue - 1 in place over what its output holds, with the shared depth texture
// (cleared first unless made with the tag) and the shadow mask of the context when there is one.
class BasicCompositor : public Compositor
{
public:
    struct KeepDepth
    {
    };

    BasicCompositor(int firstQueue, int endQueue);
    // Never clears depth.
    BasicCompositor(int firstQueue, int endQueue, KeepDepth tag);

    bool isEnabled() const override;
    int inputUsage() const override;
    int outputUsage() const override;
    // 1 when the first queue drawn is below 4, else 0.
    int depthUsage() const override;
    GLenum outputFormat(GLenum requested) const override;
    GLenum inputFormat(GLenum output) const override;
    // The camera's viewport.
    Region damagedRegion(const Region& inputDamage, const Camera& camera, const FrameDescription& frame,
        CompositorContext& context) override;
    Region inputRegion(const Region& outputRegion, const Camera& camera) const override;
    void render(const OglTextureRef& input, const Camera& camera, const FrameDescription& frame,
        const OglTextureRef& output, CompositorContext& context) override;
    void destroyResources(OglUtils::OglContextData& context) override;

    int firstQueue() const { return firstQueue_; }
    int endQueue() const { return endQueue_; }
    bool clearsDepth() const { return clearDepth_; }

private:
    int firstQueue_ = 0;
    int endQueue_ = 8;
    bool clearDepth_ = true;
    // Emptied after every frame; its storage stays, so a steady frame gathers without allocating.
    RenderQueues queues_;
};

} // namespace K7Renderer
} // namespace Qvx
