/*
 * Builds, for each channel branch, a small graph that blends a layer's content over its background
 * and lets a mask control the blend. Member callbacks react to document changes by syncing the
 * mask stack mirror, rewiring bridges or refreshing the blend settings. The branch constructor
 * runs the same wiring steps once, so a new branch and a changed one end up linked alike. Wiring
 * reads the mode held by the blend node, not the document, so new settings must be stored in the
 * node before the links are redone.
 */
#include "paintengine/src/mirrors/EngineLayerBase.h"

#include "paintdata/src/DataActions.h"
#include "paintengine/src/mirrors/EngineStackActions.h"

namespace Qvx::PaintEngine {

namespace {

const EngineLayerBase::Members kMembers;

// Stops at the nearest enclosing layer, whose own depth already counts the ones above it. A layer
// with no layer around it gets 0; one inside a folder of depth 1 gets 2.
int32_t depthBelow(EngineObjectBase* owner)
{
    for (EngineObjectBase* o = owner; o; o = o->parent()) {
        if (auto* layer = dynamic_cast<EngineLayerBase*>(o))
            return layer->layerDepth() + 1;
    }
    return 0;
}

} // namespace

EngineLayerBase::Members::Members()
    : MembersBase(PaintData::DataLayerBase::staticDescriptor(), nullptr)
{
    entry(Enabled).onChange = [](EngineLayerBase& l, const MemberNotification&) {
        l.forEachBranch([&](DagBranch& b) { l.relinkOutput(b); });
    };
    entry(MaskInitial).onChange = [](EngineLayerBase& l, const MemberNotification&) { l.onMaskInitialChanged(); };
    // The setter brings the mask stack mirror in line with the document; the change callback then
    // wires the branches to whatever mirror is held.
    entry(MaskActions).setter = [](EngineLayerBase& l, EngineObjectContext& c) {
        syncChildObject(l.maskStack_, l.copy().maskActions, c, &l);
    };
    entry(MaskActions).onChange
        = [](EngineLayerBase& l, const MemberNotification&) { l.forEachBranch([&](DagBranch& b) { l.wireMask(b); }); };
    // Copies the callback assigned just above, so this line must stay after it.
    entry(MaskEnabled).onChange = entry(MaskActions).onChange;
    entry(PerChannelBlending).onChange = [](EngineLayerBase& l, const MemberNotification&) {
        l.forEachBranch([&](DagBranch& b) { l.refreshBlend(b); });
    };
}

const EngineLayerBase::Members& EngineLayerBase::Members::instance()
{
    return kMembers;
}

EngineLayerBase::EngineLayerBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineCompositingBase(owner, copy)
    , layerDepth_(depthBelow(owner))
{
}

EngineLayerBase::~EngineLayerBase()
{
    // Derived destructors have already run here, so the content mirrors are gone before the mask
    // parts.
    maskSource_.reset();
    maskStack_.reset();
}

void EngineLayerBase::onUnhandledChange(const EngineChangeSet*) { }

const EngineObjectBase::Members* EngineLayerBase::members() const
{
    return &Members::instance();
}

// A null child also gives 2, even when there is no mask stack to compare with.
int32_t EngineLayerBase::channelMode(const EngineCompositingBase* child) const
{
    return child && child == static_cast<const EngineCompositingBase*>(maskStack_.get()) ? 1 : 2;
}

const PaintData::DataLayerBase& EngineLayerBase::copy() const
{
    // The cast is unchecked: the mirror must have been created for a layer object.
    return *static_cast<const PaintData::DataLayerBase*>(snapshot());
}

EngineBlending EngineLayerBase::blendingFor(uint32_t channel) const
{
    const auto& entries = copy().perChannelBlending;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The order of entries matters. For channel 4, entries with types 3, 6 and 4 give the
        // second one, since 3 & 4 is 0 and 6 & 4 is 4; the third is not reached.
        if ((entries[i].channelTypes & channel) != 0)
            return { uint32_t(entries[i].blendingMode), entries[i].opacity };
    }
    return { BlendDisable, 1.0f };
}

float EngineLayerBase::maskDefault() const
{
    return copy().maskInitial != PaintData::DataMaskInitial_None ? 1.0f : 0.0f;
}

// A pure lookup: null when the channel has no branch, where contentBridgeOf and inputBridgeOf
// create one.
EngineLayerBase::DagBranch* EngineLayerBase::layerBranch(uint32_t channel) const
{
    const auto it = branches().find(channel);
    return it == branches().end() ? nullptr : static_cast<DagBranch*>(it->second);
}

void EngineLayerBase::wireOutput(DagBranch& branch)
{
    // Either condition failing bypasses the blend node, so the background passes through
    // unchanged. The cast below gives both arms of the conditional a common pointer type.
    const bool blends = branch.blendNode.blending().mode != BlendDisable && copy().enabled;
    branch.outputBridge.connect(blends ? static_cast<EngineDagPinBase*>(&branch.blendNode) : &branch.inputBridge);
}

void EngineLayerBase::wireActionsInput(DagBranch& branch)
{
    branch.actionsInputBridge.connect(
        branch.blendNode.blending().mode == BlendPassthru ? &branch.inputBridge : nullptr);
}

void EngineLayerBase::wireMask(DagBranch& branch)
{
    EngineDagNodeInput& maskInput = branch.blendNode.input(2);
    // Switching the mask off unlinks blend input 2 but keeps the mask stack, so switching it on
    // again needs only this step.
    if (!copy().maskEnabled || !maskStack_) {
        maskInput.connect(nullptr);
        return;
    }
    maskInput.connect(maskOutput());
}

EngineDagPinBase* EngineLayerBase::maskOutput()
{
    if (!maskStack_)
        return nullptr;
    const BridgePair pins = maskStack_->channelPin(0);
    // Made once and kept when the mask stack is replaced; the next wiring feeds the same source
    // into the new stack. Its value is set before anything connects to it.
    if (!maskSource_) {
        maskSource_ = std::make_unique<EngineDagNodeUniform>(this, 0);
        updateMaskUniform();
    }
    pins.first->connect(maskSource_.get());
    return pins.second;
}

void EngineLayerBase::updateMaskUniform()
{
    if (!maskSource_)
        return;
    const float v = maskDefault();
    maskSource_->value = { v, v, v, 1.0f };
}

void EngineLayerBase::relinkOutput(DagBranch& branch)
{
    wireOutput(branch);
    wireActionsInput(branch);
}

EngineDagBridge& EngineLayerBase::contentBridgeOf(uint32_t channel)
{
    return static_cast<DagBranch*>(branchFor(channel))->contentBridge;
}

EngineDagBridge& EngineLayerBase::inputBridgeOf(uint32_t channel)
{
    return static_cast<DagBranch*>(branchFor(channel))->inputBridge;
}

void EngineLayerBase::refreshBlend(DagBranch& branch)
{
    const EngineBlending wanted = blendingFor(branch.channel);
    const float matte = maskDefault();
    const EngineBlending& held = branch.blendNode.blending();
    // Exact float comparison is enough, because the held values are stored copies of earlier
    // results. An unchanged branch keeps its links and is not invalidated.
    if (wanted.mode == held.mode && wanted.opacity == held.opacity && matte == branch.blendNode.maskMatte())
        return;
    // Must precede relinkOutput, which picks its links from the node's held mode. From here on the
    // reference `held` may show the new values.
    branch.blendNode.setBlending(wanted);
    branch.blendNode.setMaskMatte(matte);
    relinkOutput(branch);
    branch.blendNode.setFlags(0);
}

void EngineLayerBase::onMaskInitialChanged()
{
    // The shared source is updated first because refreshBlend covers just the per-branch matte,
    // not the uniform feeding the mask stack.
    if (maskSource_) {
        updateMaskUniform();
        maskSource_->setFlags(0);
    }
    forEachBranch([&](DagBranch& b) { refreshBlend(b); });
}

// The blend node takes its mode in the initializer list, so relinkOutput in the body already sees
// the right one. The content bridge is left unconnected for createBranch of the layer kind.
EngineLayerBase::DagBranch::DagBranch(EngineLayerBase& owner, uint32_t channel)
    : EngineCompositingBase::DagBranch(owner, channel)
    , layer(owner)
    , blendNode(&owner, channel, owner.blendingFor(channel))
{
    blendNode.input(0).connect(&inputBridge);
    blendNode.input(1).connect(&contentBridge);
    blendNode.setMaskMatte(owner.maskDefault());
    owner.relinkOutput(*this);
    owner.wireMask(*this);
    blendNode.setGroupKey(owner.layerDepth());
    owner.ensureParentBranch(channel);
}

void EngineLayerBase::DagBranch::update(EngineChannelChange& change)
{
    blendNode.invalidateChannels(change);
}

} // namespace Qvx::PaintEngine
