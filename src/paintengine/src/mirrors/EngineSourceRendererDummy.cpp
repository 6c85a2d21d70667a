/*
 * Keys and renders one constant colour: the key is built from the same four floats that the render
 * returns, and the context, variation and notify arguments go unread.
 */
#include "paintengine/src/mirrors/EngineSourceRendererDummy.h"

#include "paintengine/src/mirrors/EngineSourceKey.h"

namespace Qvx::PaintEngine {

EngineSourceKeyPtr EngineSourceRendererDummy::key(const EngineSourceVariation&) const
{
    return makeSourceKey(EngineUniformDesc(color[0], color[1], color[2], color[3]));
}

std::unique_ptr<EngineSourceRender> EngineSourceRendererDummy::render(
    EngineRenderContext*, const EngineSourceVariation&, const Notify&)
{
    return std::make_unique<EngineSourceRender>(color);
}

} // namespace Qvx::PaintEngine
