#pragma once

// What every layer mirror has: the blend of its content over the background per channel (mode and opacity
// from the first blending entry that names the channel, else disabled), the enabled flag, and the mask: a
// mask stack working in the single mask channel, fed by one uniform start value and shared by every channel
// branch of the layer. The layer kinds add what fills the content (EngineLayerPaintBase: an action stack).
//
// Branch of channel c: input (background) -> blend input 0; content -> blend input 1; mask stack channel 0
// -> blend input 2; output reads the blend, or the input while the layer is off in c. In Passthru the
// content's own input is the background. Engine thread only.

#include "paintdata/src/DataLayers.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"
#include "paintengine/src/tiles/EngineDagNodeUniform.h"

#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

class EngineStackActions;

class EngineLayerBase : public EngineCompositingBase
{
public:
    enum MemberIndices : uint32_t
    {
        Enabled = 0,
        EnabledUVTileDefault = 1,
        EnabledUVTileList = 2,
        Label = 3,
        MaskInitial = 4,
        MaskActions = 5,
        MaskEnabled = 6,
        PerChannelBlending = 7,
        ColorTag = 8,
    };
    class Members;

    class DagBranch : public EngineCompositingBase::DagBranch
    {
    public:
        // Builds and wires everything but the content, which the layer kind links afterwards.
        DagBranch(EngineLayerBase& layer, uint32_t channel);
        void update(EngineChannelChange& change) override;

        EngineLayerBase& layer;
        EngineDagNodeBlend blendNode;
        EngineDagBridge actionsInputBridge;
        EngineDagBridge contentBridge;

        // Names other parts of the engine use for the same parts.
        EngineDagNodeBlend& blend() { return blendNode; }
        EngineDagBridge& passThroughBridge() { return actionsInputBridge; }
    };

    EngineLayerBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The mask source, then the mask stack, then the branches.
    ~EngineLayerBase() override;

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    const EngineObjectBase::Members* members() const override;
    // 1 for the mask stack (it works in the mask channel), 2 for anything else.
    int32_t channelMode(const EngineCompositingBase* child) const override;

    // The first blending entry that shares a bit with the channel, else (Disable, 1.0).
    EngineBlending blendingFor(uint32_t channel) const;
    // 1.0 unless the mask starts empty.
    float maskDefault() const;

    // The branch steps, also run by the member callbacks on every branch.
    void wireOutput(DagBranch& branch);
    void wireActionsInput(DagBranch& branch);
    void wireMask(DagBranch& branch);
    // Output and actions input together: what an `enabled` or mode change must redo.
    void relinkOutput(DagBranch& branch);
    // Stores new (mode, opacity, mask default) and invalidates the blend, only when one of them differs.
    void refreshBlend(DagBranch& branch);
    void onMaskInitialChanged();
    // The mask source's value (m, m, m, 1) with m the mask default; nothing without a source.
    void updateMaskUniform();
    // The mask stack's channel-0 output, its input fed by the mask source (made when missing); null without a
    // mask stack.
    EngineDagPinBase* maskOutput();
    // The bridges of the layer's branch of the channel (made when missing): how other layers' filters read this
    // layer's content and background.
    EngineDagBridge& contentBridgeOf(uint32_t channel);
    EngineDagBridge& inputBridgeOf(uint32_t channel);
    template <typename F> void forEachBranch(F&& f)
    {
        for (const auto& entry : branches())
            f(static_cast<DagBranch&>(*entry.second));
    }

    const PaintData::DataLayerBase& copy() const;
    EngineStackActions* maskStack() const { return maskStack_.get(); }
    EngineDagNodeUniform* maskSource() const { return maskSource_.get(); }
    int32_t layerDepth() const { return layerDepth_; }
    DagBranch* layerBranch(uint32_t channel) const;

    // Names other parts of the engine use for the same fields and steps.
    EngineDagNodeUniform* maskUniform() const { return maskSource(); }
    float maskMatte() const { return maskDefault(); }
    void connectMask(DagBranch& branch) { wireMask(branch); }
    void updateBlending(DagBranch& branch) { refreshBlend(branch); }

private:
    friend class Members;
    EngineChildSlot<EngineStackActions> maskStack_;
    std::unique_ptr<EngineDagNodeUniform> maskSource_;
    int32_t layerDepth_ = 0;
};

class EngineLayerBase::Members : public EngineObjectBase::MembersBase<EngineLayerBase, 9>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
