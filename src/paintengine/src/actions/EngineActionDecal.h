#pragma once

// The mirror of a geometry fill ("decal") action: a list of hits, each filling the polygons, triangles, mesh
// elements or UV chunks it picks with one flat colour. Per material channel a decal node draws the hits as
// flat-coloured UV-space triangles and a Normal blend at full opacity lays them over what lies below, limited
// by the selection. A hit appended while the user keeps clicking is drawn over the node's kept output, the
// hits drawn before it left alone (the node counts how many its output holds); any other change draws them
// all again. Engine thread only.

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/actions/EngineDecalEmitterElement.h"
#include "paintengine/src/actions/EngineDecalEmitterPolygon.h"
#include "paintengine/src/actions/EngineDecalHitBase.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/mirrors/EngineActionBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"
#include "paintengine/src/tiles/EngineTileRendererSingleBase.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineActionDecal : public EngineActionBase
{
public:
    // The position of the document action's own field.
    enum MemberIndices : uint32_t
    {
        Hits = 0,
    };
    // The keep mask of a change that only appended hits.
    static constexpr int32_t kAppendKeep = 2;

    class Members;
    class DagNode;
    class DagBranch;
    class TileRenderer;
    // The triangle expanders a tile draw feeds the hits through.
    using EmitterPolygon = EngineDecalEmitterPolygon;
    using EmitterElement = EngineDecalEmitterElement;

    EngineActionDecal(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The hit mirrors go first, then the branches with the action base.
    ~EngineActionDecal() override;

    // The action's own field has its entry; what reaches here changes nothing.
    void onUnhandledChange(const EngineChangeSet*) override { }
    const EngineObjectBase::Members* members() const override;
    // Registers, then sets the instance flag: a copy under an instancing key whose original paints another
    // texture set draws no hit.
    void registerInto(EngineObjectContext& context) override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;

    // The apply of "hits": the mirrors follow the document list by uid, in its order.
    void syncHitMirrors(EngineObjectContext& context);
    // The beforeChange of "hits": pushes {keep, every channel}, keep 2 when the incoming list only appends
    // to the current one, else 0.
    void appendDecalHits(const MemberNotification& notification);
    // 2 when `incoming` is longer than `current` and every current hit has the uid of the incoming hit at
    // its position (an empty current list included), else 0.
    static int32_t appendKeepMask(const PaintData::DataPointerArray<PaintData::DataDecalHitBase>& current,
        const PaintData::DataPointerArray<PaintData::DataDecalHitBase>& incoming);

    // (r, g, b, 1) of the hit colour for a four-component channel, else (mean of r, g, b, 1, 1, 1).
    static std::array<float, 4> hitColour(const PaintData::Float3& colour, bool fourComponents);

    const PaintData::DataActionDecal& copy() const;
    const EngineChildList<EngineDecalHitBase>& hitMirrors() const { return hits_; }
    bool instanced() const { return instanced_; }
    DagBranch* decalBranch(uint32_t channel) const;

private:
    EngineChildList<EngineDecalHitBase> hits_;
    bool instanced_ = false;
};

// The node that draws the hits of one channel. It keeps its output across an append-only change (and a
// partial input change) and remembers how many hits that output holds.
class EngineActionDecal::DagNode : public EngineDagNodeBase
{
public:
    static constexpr uint32_t kCapabilities = 1272;

    DagNode(EngineActionDecal& action, uint32_t channel);

    uint32_t jobTraits() const override { return kCapabilities; }
    uint32_t nodeCapabilities() const { return jobTraits(); }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    // The hits the kept output holds; 0 while the node keeps no output (a dropped output is drawn anew).
    uint64_t drawnCount() const { return hasCache() ? drawnCount_ : 0; }
    void setDrawnCount(uint64_t count) { drawnCount_ = count; }

    EngineActionDecal* action;

private:
    uint64_t drawnCount_ = 0;
};

class EngineActionDecal::DagBranch : public EngineActionBase::DagBranch
{
public:
    // Blend input 0 the content below, input 1 the decal node, input 2 the selection; the result the blend.
    DagBranch(EngineActionDecal& action, uint32_t channel);
    ~DagBranch() override;

    // A change that concerns the channel reaches the decal node with its keep mask.
    void update(EngineChannelChange& change) override;

    DagNode decalNode;
    EngineDagNodeBlend blendNode;
};

// Draws the hits not yet in the node's output: one decal renderer for the render, the three expanders on
// the stack, the element expanders starting a new colour run whenever the colour changes.
class alignas(64) EngineActionDecal::TileRenderer : public EngineTileRendererSingleBase
{
public:
    // `textureSet`: the texture set being drawn (null: nothing is drawn, the count still advances); `drawn`:
    // the node's drawn count before the output writer takes the node's output.
    TileRenderer(
        const EngineTileRendererContext& context, DagNode& node, EngineTextureSetContext* textureSet, uint64_t drawn);

    void drawContent(EngineTilePosition tile) override;

    DagNode* node;
    EngineTextureSetContext* textureSet;
    bool colour; // the channel has four components
    uint64_t done; // hits already in the output
};

class EngineActionDecal::Members : public EngineObjectBase::MembersBase<EngineActionDecal, 1>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
