#pragma once

// One renderer of a source for a family of requests: the kind of image it makes, the key of that image for a
// variation, and the render itself. Owned by the source's factory; valid until the source's next change.
// A consumer that keeps a renderer past the frame it was asked in holds it (EngineSourceRendererHold), so the
// end-of-frame release leaves it alone. Engine thread only.

#include "paintengine/src/mirrors/EngineSourceKeyBase.h"
#include "paintengine/src/mirrors/EngineSourceRender.h"
#include "paintengine/src/mirrors/EngineSourceRequest.h"
#include "paintengine/src/mirrors/EngineSourceVariation.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Qvx::PaintEngine {

class EngineRenderContext;

class EngineSourceRendererBase
{
public:
    // kind bits: the render has a surface, it varies per stamp, it is mipmapped; 0 a uniform colour.
    enum Kind : uint32_t
    {
        HasSurface = 1,
        VariesPerStamp = 2,
        Mipmapped = 4,
    };
    using Notify = std::function<void(bool)>;

    EngineSourceRendererBase() = default;
    EngineSourceRendererBase(const EngineSourceRendererBase&) = delete;
    EngineSourceRendererBase& operator=(const EngineSourceRendererBase&) = delete;
    virtual ~EngineSourceRendererBase() = default;

    virtual uint32_t kind() const = 0;
    // The key of the image the renderer would make for the variation; empty when it makes none.
    virtual EngineSourceKeyPtr key(const EngineSourceVariation& variation) const = 0;
    // Never null. `notify` hears of the cache lookup of sources that render into the cache.
    virtual std::unique_ptr<EngineSourceRender> render(
        EngineRenderContext* context, const EngineSourceVariation& variation, const Notify& notify)
        = 0;
    // Whether this renderer can serve the request instead of a new one.
    virtual bool matches(const EngineSourceRequest& request) const = 0;

    void hold() { ++holds_; }
    void unhold() { --holds_; }
    uint32_t holds() const { return holds_; }

    // Names other parts of the engine use for the same operations.
    uint32_t traits() const { return kind(); }
    EngineSourceKeyPtr makeKey(const EngineSourceVariation& variation) const { return key(variation); }
    std::unique_ptr<EngineSourceRender> createRender(
        EngineRenderContext* context, const EngineSourceVariation& variation, const Notify& notify)
    {
        return render(context, variation, notify);
    }

private:
    uint32_t holds_ = 0;
};

// A consumer's hold on a renderer for as long as the holder lives.
class EngineSourceRendererHold
{
public:
    explicit EngineSourceRendererHold(EngineSourceRendererBase* renderer = nullptr)
        : renderer_(renderer)
    {
        if (renderer_)
            renderer_->hold();
    }
    EngineSourceRendererHold(const EngineSourceRendererHold&) = delete;
    EngineSourceRendererHold& operator=(const EngineSourceRendererHold&) = delete;
    ~EngineSourceRendererHold()
    {
        if (renderer_)
            renderer_->unhold();
    }
    EngineSourceRendererBase* get() const { return renderer_; }

private:
    EngineSourceRendererBase* renderer_;
};

} // namespace Qvx::PaintEngine
