#pragma once

// The engine base of the brush actions that paint with pixels taken from the channel itself (clone copies the
// content at an offset, smudge drags it along the stroke). For every channel with a source binding it builds
//     background -> copy stamps node -> copy blend node -> branch output
// where the stamps node lays the copied pixels down under the stamps and the blend node mixes the result into
// the background with the action's opacity, mask and stencil. While a stamps renderer emits its stamps, its
// consumer is published here as the current copy source, and the per-channel source renderers of the
// action's copy source forward to it. The leaf kinds add their stamps renderers. Engine thread only.

#include "paintengine/src/actions/EngineActionBrushBase.h"

#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

struct EngineNodeRenderContext;
class EngineSourceRendererBase;

class EngineActionCopyBase : public EngineActionBrushBase
{
public:
    class DagBranch;
    class DagNodeBlend;
    class DagNodeStamps;
    class SourceFactory;
    class SourceRenderer;

    EngineActionCopyBase(EngineObjectBase* owner, PaintData::DataObjectBase* snapshot);
    // The copy source goes first, then the brush base.
    ~EngineActionCopyBase() override;

    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;
    bool alternateNormalStamps() const override { return true; }
    bool copiesPixels() const override { return true; }
    // The leaf kind's stamps renderer for the node, handed to the context's renderer queue.
    virtual void createStampsTileRenderer(EngineNodeRenderContext& context, DagNodeStamps& node) = 0;

    // The source the stamps nodes are keyed by, made on first request.
    SourceFactory& copySourceFactory();
    bool hasCopySourceFactory() const { return copySourceFactory_ != nullptr; }
    // The source-renderer side of the consumer emitting stamps for this action now; null between emissions.
    EngineSourceRendererBase* currentCopySource() const { return currentCopySource_; }
    void setCurrentCopySource(EngineSourceRendererBase* source) { currentCopySource_ = source; }

    DagBranch* copyBranch(uint32_t channel);

private:
    std::unique_ptr<SourceFactory> copySourceFactory_;
    EngineSourceRendererBase* currentCopySource_ = nullptr;
};

// One channel: no source binding passes the background through; with one, the blend node over the background
// and the mask, fed by the stamps node of the key {channel, copy source, bound source}.
class EngineActionCopyBase::DagBranch : public EngineActionBrushBase::DagBranch
{
public:
    DagBranch(EngineActionCopyBase& action, uint32_t channel);
    // The blend node goes first, then the base branch.
    ~DagBranch() override;

    void applyChange(EngineChannelChange& change) override;
    EngineDagNodeStamps* createStampsNode(const StampsNodeKey& key) override;
    void rewire();

    EngineActionCopyBase& copyAction;
    std::unique_ptr<DagNodeBlend> blendNode;
};

} // namespace Qvx::PaintEngine
