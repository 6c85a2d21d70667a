/*
 * Gives a paint action's channel node its tile renderer. createTileRenderer builds the renderer on
 * a context that names this node; the renderer's constructor then fetches the colour and gets the
 * program, and blockRule and setExtraUniforms later read the stored colour.
 */
#include "paintengine/src/tiles/EngineColorizeDagNode.h"

#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/mirrors/EngineSourceRendererBase.h"
#include "paintengine/src/tiles/EngineBrushBlendNodes.h"

#include <memory>

namespace Qvx::PaintEngine {

EngineActionPaintBase::ColorizeDagNode::ColorizeDagNode(EngineActionPaintBase& owner, uint32_t channel)
    : EngineDagNodeBase(&owner, channel)
    , action(owner)
{
}

void EngineActionPaintBase::ColorizeDagNode::createTileRenderer(EngineNodeRenderContext& context)
{
    auto renderer
        = std::make_unique<EngineTileRendererImpl<ColorizeTileRendererBase>>(tileRendererContext(context, *this));
    // Without a queue the renderer is destroyed when this method returns.
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

EngineActionPaintBase::ColorizeTileRendererBase::ColorizeTileRendererBase(const EngineTileRendererContext& context)
    : TileRendererBase(context)
{
    const EngineBrushBlendProgramKey key = brushBlendProgramKey(*this);
    // If the action is no paint action, or no source renderer answers the request, the colour
    // stays transparent black and the program is still built.
    if (auto* paint = dynamic_cast<EngineActionPaintBase*>(action)) {
        const uint32_t channel = context.node->channel();
        // An output with any component count other than four asks the source for three.
        const EngineSourceRequest request { key.outputComponents == 4 ? 4 : 3, 0, int32_t(channel), 1, 1 };
        if (EngineSourceRendererBase* renderer = paint->colorSourceList().rendererFor(request)) {
            const std::unique_ptr<EngineSourceRender> render = renderer->render(renderContext, {}, {});
            color = render->color;
        }
    }
    program = buildTileProgram(BrushBlendText::colorizeFragmentPieces(key), stencilActive);
}

EngineBrushBlockRule EngineActionPaintBase::ColorizeTileRendererBase::blockRule() const
{
    // Full coverage gives all ones only where the colour itself is white and opaque; the stamps are a
    // coverage, never a colour that could equal the background.
    const bool white = color[0] == 1.f && color[1] == 1.f && color[2] == 1.f && color[3] == 1.f;
    // Opaque white at opacity 0.5 fails the test, since the blend would then fall short of ones
    // over a darker background.
    return { white && effectiveOpacity() == 1.0f, false, stencilActive };
}

void EngineActionPaintBase::ColorizeTileRendererBase::setExtraUniforms(const OglUtils::OglProgram::Binder& binder) const
{
    OglUtils::setVec4(binder.uniform("ucolor"), color.data());
}

} // namespace Qvx::PaintEngine
