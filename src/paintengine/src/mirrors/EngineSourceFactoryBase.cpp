/*
 * Keeps the renderers a source has made and prunes those no later request could use. getRenderer
 * searches the source's list, falls back to createRenderer, and links the source into a
 * thread-local list; releaseFrameRenderers drains that list and prunes each source on it. Linking
 * and draining must therefore happen on the same thread.
 */
#include "paintengine/src/mirrors/EngineSourceFactoryBase.h"

namespace Qvx::PaintEngine {

namespace {

using FrameList = boost::intrusive::list<EngineSourceFactoryBase,
    boost::intrusive::member_hook<EngineSourceFactoryBase, EngineSourceFactoryBase::FrameHook,
        &EngineSourceFactoryBase::frameHook>,
    boost::intrusive::constant_time_size<false>>;

// The sources that made a renderer this frame, on the engine thread.
FrameList& madeThisFrame()
{
    thread_local FrameList list;
    return list;
}

} // namespace

EngineSourceFactoryBase::~EngineSourceFactoryBase()
{
    frameHook.unlink();
    renderers_.clear();
}

std::unique_ptr<EngineSourceRendererBase> EngineSourceFactoryBase::createRenderer(const EngineSourceRequest&)
{
    return nullptr;
}

EngineTileRendererBase* EngineSourceFactoryBase::renderer(const EngineSourceRequestKey&)
{
    return nullptr;
}

EngineSourceRendererBase* EngineSourceFactoryBase::getRenderer(const EngineSourceRequest& request)
{
    for (const Made& made : renderers_) {
        if (made.renderer->matches(request))
            return made.renderer.get();
    }
    std::unique_ptr<EngineSourceRendererBase> fresh = createRenderer(request);
    if (!fresh)
        return nullptr;
    renderers_.push_back({ std::move(fresh), request });
    // One link covers all the renderers a source makes in a frame; an intrusive hook cannot be
    // inserted twice.
    if (!frameHook.is_linked())
        madeThisFrame().push_back(*this);
    return renderers_.back().renderer.get();
}

void EngineSourceFactoryBase::clearRenderers()
{
    renderers_.clear();
}

void EngineSourceFactoryBase::releaseUnreusableRenderers()
{
    renderers_.remove_if(
        [](const Made& made) { return made.renderer->holds() == 0 && !made.renderer->matches(made.request); });
}

void EngineSourceFactoryBase::releaseFrameRenderers()
{
    FrameList& list = madeThisFrame();
    while (!list.empty()) {
        EngineSourceFactoryBase& factory = list.front();
        // Unlinking before pruning lets the loop end and lets the source's next new renderer link
        // it again.
        list.pop_front();
        factory.releaseUnreusableRenderers();
    }
}

} // namespace Qvx::PaintEngine
