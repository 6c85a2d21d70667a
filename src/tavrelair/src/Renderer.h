#pragma once

#include "tavrelair/src/EngineApi.h"
#include "tavrelair/src/EngineBinding.h"
#include "tavrelair/src/FrameworkMemory.h"
#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/RendererImpl.h"

#include <cstdint>

class QLibrary;

namespace TavrelAir {

class GraphInstance;
class RenderCallbacks;

// What the application renders graph instances through: one render worker, made in a framework block.
// Every operation is the worker's; see `Details::RendererImpl` for their threads.
class Renderer
{
public:
    explicit Renderer(const RendererOptions& options = RendererOptions(), QLibrary* module = nullptr);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    void setRenderCallbacks(RenderCallbacks* callbacks);
    bool push(GraphInstance& instance);
    void push(const vector<GraphInstance*>& instances);
    std::uint32_t run(std::uint32_t flags = RunAsynchronous, std::uint64_t userData = 0);
    bool cancel(std::uint32_t runUid = 0);
    bool isPending(std::uint32_t runUid) const;
    void hold();
    void resume();
    // Resumes, waits until the worker is idle and drops the finished runs.
    void waitIdle();
    bool setOptions(const RendererOptions& options);
    bool switchEngineLibrary(QLibrary* module);
    EngineApi::VersionRecord engineVersion() const;
    void restoreRenderStates();

    Details::RendererImpl& impl() { return *impl_; }

private:
    FrameworkPtr<Details::RendererImpl> impl_;
};

} // namespace TavrelAir
