#pragma once

// The paint actions' common mirror (paint and projection paint), a brush action that also lays down colour:
// it mirrors its colour sources in document order, and per channel its branch chooses the node that lays the
// stamped paint over the content below. A plain uniform colour is colourised (the stamps are drawn once as
// coverage, shared by every such channel, and the colour is laid with it); any other source is drawn into the
// stamps of the channel and blended (normals for the normal channel, straight colour elsewhere). A channel no
// colour source covers passes through.
//
// The stamps draw through the stamp store and stamp drawing of the engine they render in. Engine thread only.

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/actions/EnginePaintChannelPlan.h"
#include "paintengine/src/actions/EngineSourcesList.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"

#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

class EngineDagNodeBase;

class EngineActionPaintBase : public EngineActionBrushBase
{
public:
    enum MemberIndices : uint32_t
    {
        SourceColor = 0,
    };
    class Members;
    class DagBranch;
    // The node and renderer that lay a uniform colour with the stamps as coverage (EngineColorizeDagNode.h).
    class ColorizeDagNode;
    class ColorizeTileRendererBase;

    EngineActionPaintBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The colour sources go first, then the brush action.
    ~EngineActionPaintBase() override;

    const EngineObjectBase::Members* members() const override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;

    // The stamp store and drawing of the engine whose stamps renderer runs now (a store of the action's own
    // outside a render; a drawing that draws nothing while the engine has none).
    EngineStampPagePools& stampPagePools() override;
    EngineStampDrawing& stampDrawing() override;
    // The frame's context of the action's texture set while its stamps render; null otherwise.
    EngineTextureSetContext* paintContext() const override;

    // The settings of a channel's plan, from the document copy.
    EnginePaintChannelSettings channelSettings(uint32_t channel) const;
    const PaintData::DataActionPaintBase& copy() const;
    const EngineChildList<EngineSourceBase>& colorSources() const { return sourceColor_; }
    // The colour sources as a sources container (per-channel choice, renderers for a request).
    const EngineSourcesContainer& colorSourceList() const { return colorList_; }

private:
    friend class Members;
    // A change reported through the colour list is one of the action's own.
    class ColorSourceList : public EngineSourcesList
    {
    public:
        ColorSourceList(EngineActionPaintBase& action, const EngineChildList<EngineSourceBase>& sources)
            : EngineSourcesList(sources)
            , action_(action)
        {
        }
        void sourcesChanged(const MemberChange& change) override { action_.pushChange(change); }

    private:
        EngineActionPaintBase& action_;
    };

    EngineChildList<EngineSourceBase> sourceColor_;
    ColorSourceList colorList_;
    std::unique_ptr<EngineStampPagePools> ownPools_;
};

// One channel: the stamps node of the brush branch plus the node laying the stamps over the input.
class EngineActionPaintBase::DagBranch : public EngineActionBrushBase::DagBranch
{
public:
    DagBranch(EngineActionPaintBase& action, uint32_t channel);
    // The node goes before the brush branch.
    ~DagBranch() override;

    // The stamps node takes the change, then the channel's node is chosen and wired again.
    void applyChange(EngineChannelChange& change) override;
    // (Re)chooses the node by the channel's plan, wires it and acquires the stamps node of the plan's key.
    void updateNode();

    EnginePaintChannelPlan plan;
    std::unique_ptr<EngineDagNodeBase> node;
    EngineActionPaintBase& paintAction;

private:
    // The kind the current node was made as.
    EnginePaintNodeKind nodeKind_ = EnginePaintNodeKind::PassThrough;
};

class EngineActionPaintBase::Members : public EngineObjectBase::MembersBase<EngineActionPaintBase, 1>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
