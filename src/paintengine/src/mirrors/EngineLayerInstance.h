#pragma once

// A layer that shows another layer of the document, its model, named by uid. The instance watches the registry
// for the model's mirror and, while the model is there, owns a private copy of the model's mirror (with all
// below it) whose keys are salted with the instance's uid: the copy's objects are co-mirrors of the model's, so
// every later change of the model reaches them, while the copy renders wherever the instance sits. Per channel
// the copy's output is the instance's content, blended over the background with the instance's own mode,
// opacity and mask; its input is the instance's actions input (the background in Passthru).
//
// A model that is the instance itself, or contains it, makes no copy: the copy held before stays. A model that
// is missing or is not a layer gives empty content. Engine thread only.

#include "paintengine/src/core/EngineObjectLink.h"
#include "paintengine/src/mirrors/EngineLayerBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineLayerInstance : public EngineLayerBase
{
public:
    enum MemberIndices : uint32_t
    {
        Model = 0,
    };
    class Members;
    using DagBranch = EngineLayerBase::DagBranch;

    EngineLayerInstance(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The private copy first, then the watch, then the layer parts.
    ~EngineLayerInstance() override;

    const EngineObjectBase::Members* members() const override;
    // Registers (the member table sets up the watch), then resolves the model once: the watch only reports
    // later registrations and removals under the model's key.
    void registerInto(EngineObjectContext& context) override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;

    // Points the watch at the model's uid; 0 removes it.
    void watchModel(EngineObjectContext& context);
    // Keeps the private copy in line with the watched mirror, unless that would make a cycle.
    void resolveModel(EngineObjectContext& context);
    // The watch's callback and the model member's: resolve, then rewire every branch's content.
    void onModelRegistered(EngineObjectContext& context);
    // Content bridge <- the copy's output of the channel, its input <- the actions input; nothing without a copy.
    void wireContent(DagBranch& branch);
    // Whether the watched uid is the instance's or one of the compositing objects around it.
    bool modelEnclosesInstance() const;

    const PaintData::DataLayerInstance& copy() const;
    uint64_t modelUid() const;
    const EngineObjectLink& modelWatch() const { return modelWatch_; }
    EngineLayerBase* modelMirror() const { return modelMirror_.get(); }

private:
    friend class Members;
    EngineObjectLink modelWatch_;
    EngineChildSlot<EngineLayerBase> modelMirror_;
};

class EngineLayerInstance::Members : public EngineObjectBase::MembersBase<EngineLayerInstance, 1>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
