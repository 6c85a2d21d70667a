#pragma once

// The engine mirror shared by the brush actions (paint, projection paint, eraser, clone, smudge). It keeps the
// mirrors of the action's transparency sources, stencil source, brush and strokes in step with the document,
// tells a growing stroke (the one being drawn) from any other edit so that the stamps emitted so far survive
// the growth, and owns the stamps nodes its channel branches share: branches whose keys are equal read one
// node, so the stamps are drawn once for all of them. It also answers the stamps node's questions about the
// action (documents, emitter, the answers that shape the stamps, the stencil).
//
// Engine thread only; the member table is built before the program starts.

#include "paintengine/src/actions/EngineSourcesList.h"
#include "paintengine/src/mirrors/EngineActionBase.h"
#include "paintengine/src/mirrors/EngineBrush.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/mirrors/EngineStroke.h"
#include "paintengine/src/tiles/EngineDagNodeStamps.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::PaintData {
class DataActionBrushBase;
class DataBrush;
class DataStroke;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineEmitterBase;
class EngineRenderContext;
class EngineSourceFactoryBase;
class EngineStampDrawing;
class EngineStampPagePools;
class EngineStampsFlattenCache;
class EngineTextureSetContext;
class EngineTileRendererBase;

class EngineActionBrushBase : public EngineActionBase, public EngineSourcesList
{
public:
    // The positions of the brush action's own fields in its document class's reflection table.
    enum MemberIndices : uint32_t
    {
        Opacity = 0,
        SourceTransparent = 1,
        SourceStencil = 2,
        Brush = 3,
        ProjMatrix = 4,
        ProjSamplingWrap = 5,
        ProjDuplicates = 6,
        StencilPostBlending = 7,
        Strokes = 8,
    };
    // The keep-mask bit that survives only while strokes were appended or the newest stroke grew: the stamps
    // emitted so far stay valid.
    static constexpr int32_t kStrokeAppendBit = 2;

    using StampsNodeKey = EngineDagNodeStamps::SourcesKey;
    using StampsNodes = std::vector<std::unique_ptr<EngineDagNodeStamps>>;
    class Members;
    class DagBranch;
    // The tile renderer base of the nodes that lay the stamps over the content below, and the two blend
    // nodes with their renderers (EngineBrushTileRenderer.h, EngineBrushBlendNodes.h).
    class TileRendererBase;
    class BlendNormalDagNode;
    class BlendPremulDagNode;
    class BlendNormalTileRendererBase;
    class BlendPremulTileRendererBase;

    // Nothing is mirrored until registerInto.
    EngineActionBrushBase(EngineObjectBase* owner, PaintData::DataObjectBase* snapshot);
    // The stamps nodes go first, then the strokes, the brush, the stencil, the sources, the sources list and
    // the action base.
    ~EngineActionBrushBase() override;

    // A change of another stroke than the newest one clears the stroke-append bit; then it is folded.
    void pushChange(const MemberChange& change) override;
    // Registers and mirrors every member; then decides whether the action is a copy in a foreign material.
    void registerInto(EngineObjectContext& context) override;
    const EngineObjectBase::Members* members() const override;
    // The commit step: every branch takes the change (channel order), then the stamps nodes nobody reads go and,
    // unless the change only appended to the strokes or the action is instanced, the emitter's stamps go too.
    void applyChanges(EngineUpdateContext& context) override;
    using EngineCompositingBase::applyChanges;
    // A source of the list changed: the same as a change pushed by the source.
    void sourcesChanged(const MemberChange& change) override { pushChange(change); }

    // The member callbacks.
    void syncSources(EngineObjectContext& context);
    void syncStencil(EngineObjectContext& context);
    void syncBrush(EngineObjectContext& context);
    void syncStrokes(EngineObjectContext& context);
    // Before the stroke array changes: keep 2 when the new array only adds strokes after the current ones.
    void strokesAboutToChange(const MemberNotification& notification);

    // What each action kind answers (the stamp renderer picks its options by them).
    virtual bool usesProjection() const { return false; }
    virtual bool alternateNormalStamps() const { return false; }
    virtual bool copiesPixels() const { return false; }
    virtual int strokeStampParameter(const PaintData::DataStroke* stroke) const;

    // "stencilPostBlending" is set, there is a stroke and the first stroke has no duplicates.
    bool stencilAfterBlending() const;
    // The brush has an emitter and the action is not a copy in another material.
    bool canEmitStamps() const;
    // The 3 x 3 "projMatrix" as a planar homogeneous 4 x 4 transform with z passed through.
    PaintData::Matrix4 projectionMatrix4() const;
    bool instanced() const { return instanced_; }

    const PaintData::DataActionBrushBase& actionData() const;
    // The brush document; null without a brush.
    virtual const PaintData::DataBrush* brushData() const;
    // The action's strokes, in drawing order.
    virtual const std::vector<const PaintData::DataStroke*>& strokeList() const { return strokeDocs_; }
    // The emitter of the brush; null without one.
    virtual EngineEmitterBase* emitter() const;
    // The stamp page pools and the stamp drawing objects of the engine the action renders in.
    virtual EngineStampPagePools& stampPagePools() = 0;
    virtual EngineStampDrawing& stampDrawing() = 0;
    // The texture set the stamps are placed on (its mesh queries); null when none.
    virtual EngineTextureSetContext* paintContext() const { return nullptr; }
    // The frame's context of the texture set this action paints, for a renderer drawing with `render`; null
    // outside a back end's frame or outside a texture set.
    EngineTextureSetContext* frameTextureSet(EngineRenderContext* render) const;
    // The stencil source; null without one.
    virtual EngineSourceFactoryBase* stencilSource() const { return stencil_.get(); }
    // The renderer drawing the action's stamps now; null between renders.
    virtual void setCurrentStampsRenderer(EngineTileRendererBase* renderer) { currentStampsRenderer_ = renderer; }
    EngineTileRendererBase* currentStampsRenderer() const { return currentStampsRenderer_; }

    // Every listed stamps node that keeps a flattened output takes the cache (list order); a cache no node holds
    // any more goes with its last owner.
    virtual void shareFlattenCache(const std::shared_ptr<EngineStampsFlattenCache>& cache);

    const EngineChildList<EngineSourceBase>& transparentSources() const { return sources_; }
    EngineSourceBase* stencilMirror() const { return stencil_.get(); }
    EngineBrush* brushMirror() const { return brush_.get(); }
    const EngineChildList<EngineStroke>& strokeMirrors() const { return strokes_; }
    const StampsNodes& stampsNodes() const { return stampsNodes_; }

    // Names other parts of the engine use for the same queries.
    bool isProjectionPaint() const { return usesProjection(); }
    bool isProjection() const { return usesProjection(); }
    bool projectsNormalChannel() const { return alternateNormalStamps(); }
    bool usesAlternateNormalMode() const { return alternateNormalStamps(); }
    bool stampsReplace() const { return copiesPixels(); }
    bool wantsFloatStamps() const { return copiesPixels(); }
    int stampEvaluationMode(const PaintData::DataStroke* stroke = nullptr) const
    {
        return strokeStampParameter(stroke);
    }
    int evaluatorMode(const PaintData::DataStroke* stroke = nullptr) const { return strokeStampParameter(stroke); }
    bool hasStamps() const { return canEmitStamps(); }

private:
    friend class DagBranch;
    // The stamps nodes no link reads and no branch names.
    void pruneStampsNodes();

    // Declared in the reverse order of their release.
    EngineChildList<EngineSourceBase> sources_;
    EngineChildSlot<EngineSourceBase> stencil_;
    EngineChildSlot<EngineBrush> brush_;
    EngineChildList<EngineStroke> strokes_;
    std::vector<const PaintData::DataStroke*> strokeDocs_;
    StampsNodes stampsNodes_;
    EngineTileRendererBase* currentStampsRenderer_ = nullptr;
    bool instanced_ = false;
};

// One channel of a brush action: the base branch plus the stamps node it reads (null until the derived branch
// acquires one).
class EngineActionBrushBase::DagBranch : public EngineActionBase::DagBranch
{
public:
    DagBranch(EngineActionBrushBase& owner, uint32_t channel);
    ~DagBranch() override;

    // The compositing step hands the change here.
    void update(EngineChannelChange& change) override { applyChange(change); }
    // The stamps node takes the change. Derived branches call this first, then rewire their nodes.
    virtual void applyChange(EngineChannelChange& change);
    // A new stamps node for the key; derived branches may build their own kind.
    virtual EngineDagNodeStamps* createStampsNode(const StampsNodeKey& key);
    // The action's last node with the key (made and listed when there is none) becomes this branch's node and
    // is registered with the action's sources under the key's channel mask; true when the node changed.
    bool acquireStampsNode(const StampsNodeKey& key);
    // The branch reads no stamps node any more (the channel lacks the source the kind needs).
    void releaseStampsNode() { stampsNode = nullptr; }

    EngineActionBrushBase& brushAction;
    EngineDagNodeStamps* stampsNode = nullptr;
};

class EngineActionBrushBase::Members : public EngineObjectBase::MembersBase<EngineActionBrushBase, 9>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
