/*
 * Forwards the public calls to the worker object held in impl_. Pushed instances gather in a job
 * that is not rendered until run links it into the worker's chain, so push comes before run. With
 * its default flags run returns without waiting, and waitIdle then blocks until the worker is
 * idle.
 */
#include "tavrelair/src/Renderer.h"

#include "tavrelair/src/GraphInstance.h"

#include <new>

namespace TavrelAir {

Renderer::Renderer(const RendererOptions& options, QLibrary* module)
    : impl_(frameworkNew<Details::RendererImpl>(options, module))
{
    // The other methods use impl_ without a null check, so a failed allocation must end
    // construction here.
    if (!impl_)
        throw std::bad_alloc();
}

Renderer::~Renderer() = default;

void Renderer::setRenderCallbacks(RenderCallbacks* callbacks)
{
    impl_->setRenderCallbacks(callbacks);
}

bool Renderer::push(GraphInstance& instance)
{
    return impl_->push(instance);
}

void Renderer::push(const vector<GraphInstance*>& instances)
{
    for (GraphInstance* instance : instances) {
        // Null entries are skipped; the result of each push is dropped.
        if (instance)
            impl_->push(*instance);
    }
}

std::uint32_t Renderer::run(std::uint32_t flags, std::uint64_t userData)
{
    return impl_->run(flags, userData);
}

bool Renderer::cancel(std::uint32_t runUid)
{
    return impl_->cancel(runUid);
}

bool Renderer::isPending(std::uint32_t runUid) const
{
    return impl_->isPending(runUid);
}

void Renderer::hold()
{
    impl_->hold();
}

void Renderer::resume()
{
    impl_->resume();
}

void Renderer::waitIdle()
{
    // Also ends an earlier hold, so held jobs are rendered before this returns.
    impl_->flush();
}

bool Renderer::setOptions(const RendererOptions& options)
{
    return impl_->setOptions(options);
}

bool Renderer::switchEngineLibrary(QLibrary* module)
{
    return impl_->switchEngineLibrary(module);
}

EngineApi::VersionRecord Renderer::engineVersion() const
{
    return impl_->engineVersion();
}

void Renderer::restoreRenderStates()
{
    impl_->restoreRenderStates();
}

} // namespace TavrelAir
