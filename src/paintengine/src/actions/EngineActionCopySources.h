#pragma once

// The copy action's source: the stamps nodes are keyed by it, and its renderers, one per channel, hand out
// what the consumer emitting stamps for the action right now renders. Engine thread only; the forwarding is
// valid only inside one stamp emission.

#include "paintengine/src/actions/EngineActionCopyBase.h"
#include "paintengine/src/mirrors/EngineSourceFactoryBase.h"
#include "paintengine/src/mirrors/EngineSourceRendererBase.h"

namespace Qvx::PaintEngine {

class EngineActionCopyBase::SourceFactory : public EngineSourceFactoryBase
{
public:
    explicit SourceFactory(EngineActionCopyBase& action);
    ~SourceFactory() override;

    bool isPlainUniform() const override { return false; }
    // A renderer bound to the action's branch of the request's channel (made on demand).
    std::unique_ptr<EngineSourceRendererBase> createRenderer(const EngineSourceRequest& request) override;

    EngineActionCopyBase& action;
};

class EngineActionCopyBase::SourceRenderer : public EngineSourceRendererBase
{
public:
    explicit SourceRenderer(EngineActionCopyBase::DagBranch& branch);

    // The current copy source's kind; 0 (a uniform colour) outside an emission.
    uint32_t kind() const override;
    // Copies are never cached: the empty key.
    EngineSourceKeyPtr key(const EngineSourceVariation& variation) const override;
    // The current copy source's render (its ownership passes to the caller); transparent black outside an
    // emission.
    std::unique_ptr<EngineSourceRender> render(
        EngineRenderContext* context, const EngineSourceVariation& variation, const Notify& notify) override;
    bool matches(const EngineSourceRequest& request) const override;

    EngineActionCopyBase::DagBranch& branch;
};

} // namespace Qvx::PaintEngine
