#pragma once

// The paint actions' common mirror (paint and projection paint): its colour sources in document order, which
// also answer the sources-container queries, the four answers the stamp side reads, and per channel a branch
// whose plan (colour source, colourise or blend, stamp-node key) follows the sources and the brush-action
// settings at creation and on every update.
//
// The stamp and blend nodes the plan names, the brush, stroke, transparency and stencil mirrors and the
// brush-action table belong to the brush-action base; until it takes this class's place between the action
// base and the paint actions, a channel's result is its input (nothing is drawn), and a change of a
// brush-action field is a full change of the action. Engine thread only.

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/EngineActionBase.h"
#include "paintengine/src/EngineChildSync.h"
#include "paintengine/src/EnginePaintChannelPlan.h"
#include "paintengine/src/EngineSourceBase.h"
#include "paintengine/src/EngineSourcesContainer.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineActionPaintBase : public EngineActionBase, public EngineSourcesContainer
{
public:
    enum MemberIndices : uint32_t
    {
        SourceColor = 0,
    };
    class Members;

    class DagBranch : public EngineActionBase::DagBranch
    {
    public:
        DagBranch(EngineActionPaintBase& action, uint32_t channel);
        // Re-plans the channel.
        void update(EngineChannelChange& change) override;
        void wire();

        EnginePaintChannelPlan plan;
    };

    EngineActionPaintBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The branches go with the bases, after the sources.
    ~EngineActionPaintBase() override;

    // Fields of the brush-action level have no table here yet: each is a full change.
    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    const EngineObjectBase::Members* members() const override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;

    // The stamp side's questions.
    virtual bool isProjectionPaint() const { return false; }
    virtual bool projectsNormalChannel() const { return false; }
    virtual bool stampsReplace() const { return false; }
    virtual int32_t stampEvaluationMode() const { return 0; }

    // Sources container: the colour sources; a change reported through it is one of the action's own.
    void sourcesChanged(const MemberChange& change) override { pushChange(change); }
    std::size_t sourceCount() const override { return sourceColor_.size(); }
    EngineSourceBase* sourceAt(std::size_t index) const override { return sourceColor_[index].get(); }

    // The settings of a channel's plan, from the document copy.
    EnginePaintChannelSettings channelSettings(uint32_t channel) const;
    const PaintData::DataActionPaintBase& copy() const;
    const EngineChildList<EngineSourceBase>& colorSources() const { return sourceColor_; }

private:
    friend class Members;
    EngineChildList<EngineSourceBase> sourceColor_;
};

class EngineActionPaintBase::Members : public EngineObjectBase::MembersBase<EngineActionPaintBase, 1>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
