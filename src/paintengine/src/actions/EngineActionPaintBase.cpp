/*
 * Chooses and wires, per channel, the node that lays stamped paint over the content below, and
 * finds the stamp resources to draw with. updateNode is the centre: it runs when a branch is built
 * and after each applyChange, plans from the document settings and the source mirrors, then makes,
 * keeps or drops the node. Stamp stores and drawings are looked up through the stamps renderer
 * running at the time, its host, render context and owner, with a fallback when a link is null.
 * The answer therefore depends on the moment of the call and should be asked for again, not kept.
 */
#include "paintengine/src/actions/EngineActionPaintBase.h"

#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/strokes/EngineStampDrawers.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampsConsumerHost.h"
#include "paintengine/src/strokes/EngineStampsEngineLookup.h"
#include "paintengine/src/tiles/EngineBrushBlendNodes.h"
#include "paintengine/src/tiles/EngineColorizeDagNode.h"

namespace Qvx::PaintEngine {

namespace {

const EngineActionPaintBase::Members kMembers;

// What a paint action draws with while its engine has no stamp drawing: nothing.
class NoStampDrawing final : public EngineStampDrawing
{
    class DrawerUV final : public EngineStampDrawerUV
    {
        void drawRun(EngineStreamBinderSlot&, const EngineStampRunUV&) override { }
    };
    class Drawer3D final : public EngineStampDrawer3D
    {
        void drawList(EngineStreamBinderSlot&, EngineMeshStampList&) override { }
        void drawStamp(EngineStreamBinderSlot&, const EngineStampItem3D&) override { }
    };

public:
    // Callers get real drawer objects that ignore what they are given; the stamp list below is
    // null instead.
    std::unique_ptr<EngineStampDrawerUV> createDrawerUV(EngineStampsRenderContext&) override
    {
        return std::make_unique<DrawerUV>();
    }
    std::unique_ptr<EngineStampDrawer3D> createDrawer3D(EngineStampsRenderContext&) override
    {
        return std::make_unique<Drawer3D>();
    }
    std::unique_ptr<EngineMeshStampList> createStampList3D(EngineStampsRenderContext&) override { return nullptr; }
};

// The pointers are borrowed and in list order; they dangle once the list drops a source.
std::vector<EngineSourceBase*> sourcesOf(const EngineChildList<EngineSourceBase>& list)
{
    std::vector<EngineSourceBase*> v;
    v.reserve(list.size());
    for (const auto& source : list)
        v.push_back(source.get());
    return v;
}

} // namespace

EngineActionPaintBase::Members::Members()
    : MembersBase(PaintData::DataActionPaintBase::staticDescriptor(), &EngineActionBrushBase::Members::instance())
{
    entry(SourceColor).setter = [](EngineActionPaintBase& a, EngineObjectContext& c) {
        syncChildList(a.sourceColor_, a.copy().sourceColor, &a, c);
    };
    // Reordering may change which source wins a channel: every channel is redone.
    entry(SourceColor).onChange = [](EngineActionPaintBase& a, const MemberNotification& n) { CommitPushDirty(a, n); };
}

const EngineActionPaintBase::Members& EngineActionPaintBase::Members::instance()
{
    return kMembers;
}

EngineActionPaintBase::EngineActionPaintBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionBrushBase(owner, copy)
    , colorList_(*this, sourceColor_)
{
}

EngineActionPaintBase::~EngineActionPaintBase()
{
    sourceColor_.clear();
}

const EngineObjectBase::Members* EngineActionPaintBase::members() const
{
    return &Members::instance();
}

const PaintData::DataActionPaintBase& EngineActionPaintBase::copy() const
{
    return *static_cast<const PaintData::DataActionPaintBase*>(snapshot());
}

EngineCompositingBase::DagBranch* EngineActionPaintBase::createBranch(uint32_t channel)
{
    return new DagBranch(*this, channel); // entered into the branch map, which owns it
}

EngineStampPagePools& engineStampPagePools(
    const EngineTileRendererBase* stampsRenderer, std::unique_ptr<EngineStampPagePools>& own)
{
    // A dynamic_cast of a null renderer yields null, so a call outside a render ends at the
    // caller's own store, as does one whose renderer is no stamps host.
    const auto* host = dynamic_cast<const EngineStampsConsumerHost*>(stampsRenderer);
    EngineRenderContext* render = host ? host->glRenderContext() : nullptr;
    if (EngineResourceOwner* owner = render ? render->owner() : nullptr)
        if (EngineStampPagePools* pools = owner->stampPagePools())
            return *pools;
    // The private store is made on first need and kept in the caller's pointer, so later calls get
    // the same one. Each budget is 64 << 20, that is 67,108,864.
    if (!own) {
        EngineBudgets budgets {};
        budgets.fill(uint64_t(64) << 20);
        own = std::make_unique<EngineStampPagePools>(nullptr, budgets);
    }
    return *own;
}

EngineTextureSetContext* enginePaintContext(const EngineActionBrushBase& action)
{
    const auto* host = dynamic_cast<const EngineStampsConsumerHost*>(action.currentStampsRenderer());
    return host ? action.frameTextureSet(host->glRenderContext()) : nullptr;
}

EngineStampDrawing& engineStampDrawing(const EngineTileRendererBase* stampsRenderer)
{
    // One instance serves every action; it holds no data, so nothing passes between them.
    static NoStampDrawing none;
    const auto* host = dynamic_cast<const EngineStampsConsumerHost*>(stampsRenderer);
    EngineRenderContext* render = host ? host->glRenderContext() : nullptr;
    if (EngineResourceOwner* owner = render ? render->owner() : nullptr)
        if (EngineStampDrawing* drawing = owner->stampDrawing())
            return *drawing;
    return none;
}

EngineStampPagePools& EngineActionPaintBase::stampPagePools()
{
    return engineStampPagePools(currentStampsRenderer(), ownPools_);
}

EngineStampDrawing& EngineActionPaintBase::stampDrawing()
{
    return engineStampDrawing(currentStampsRenderer());
}

EngineTextureSetContext* EngineActionPaintBase::paintContext() const
{
    return enginePaintContext(*this);
}

EnginePaintChannelSettings EngineActionPaintBase::channelSettings(uint32_t channel) const
{
    const PaintData::DataActionPaintBase& d = copy();
    EnginePaintChannelSettings s;
    s.channel = channel;
    s.isProjectionPaint = usesProjection();
    s.projSamplingWrap = int32_t(d.projSamplingWrap);
    s.hasStencil = bool(d.sourceStencil);
    s.stencilPostBlending = d.stencilPostBlending;
    s.strokeCount = d.strokes.size();
    // The size is tested before index 0 is read, and the first stroke before it is followed; if
    // either test fails the count is 0. Three strokes, the first with a duplicate count of 4, give
    // a stroke count of 3 and 4 here.
    s.firstStrokeDuplicateCount = d.strokes.size() && d.strokes[0] ? d.strokes[0]->duplicateCount : 0;
    return s;
}

EngineActionPaintBase::DagBranch::DagBranch(EngineActionPaintBase& action, uint32_t channel)
    : EngineActionBrushBase::DagBranch(action, channel)
    , paintAction(action)
{
    // The plan and node members are initialised by now, so the branch is wired before its first
    // change.
    updateNode();
}

EngineActionPaintBase::DagBranch::~DagBranch()
{
    node.reset();
}

void EngineActionPaintBase::DagBranch::applyChange(EngineChannelChange& change)
{
    EngineActionBrushBase::DagBranch::applyChange(change);
    updateNode();
}

void EngineActionPaintBase::DagBranch::updateNode()
{
    // The plan's stamps key holds plain pointers to sources, so it is made anew on each pass; an
    // old plan could name a source that has since been destroyed.
    plan = planPaintChannel(paintAction.channelSettings(channel), sourcesOf(paintAction.sourceColor_),
        sourcesOf(paintAction.transparentSources()));
    if (plan.node == EnginePaintNodeKind::PassThrough) {
        // The result leaves the node first and the node is destroyed last, so the result bridge
        // never points at a deleted node.
        resultBridge.connect(&inputBridge);
        releaseStampsNode();
        node.reset();
        nodeKind_ = EnginePaintNodeKind::PassThrough;
        return;
    }
    // A node of the right kind is kept and just wired again. Going from one colourised source to
    // another keeps the node and changes the stamps key, while a switch from Colorize to
    // BlendNormal replaces the node.
    if (!node || nodeKind_ != plan.node) {
        // The replaced node goes after the result bridge reads the new one.
        std::unique_ptr<EngineDagNodeBase> made;
        if (plan.node == EnginePaintNodeKind::Colorize)
            made = std::make_unique<ColorizeDagNode>(paintAction, channel);
        else if (plan.node == EnginePaintNodeKind::BlendNormal)
            made = std::make_unique<BlendNormalDagNode>(paintAction, channel);
        else
            made = std::make_unique<BlendPremulDagNode>(paintAction, channel);
        resultBridge.connect(made.get());
        // Moving the pointer leaves the new node at its address, so the connection made above
        // stays valid; the assignment then destroys the old node.
        node = std::move(made);
        nodeKind_ = plan.node;
    }
    resultBridge.connect(node.get());
    // Wired on each pass, for a kept node too: input 0 is the content below, input 1 the stamps,
    // input 2 the mask.
    node->input(0).connect(&inputBridge);
    node->input(2).connect(&maskBridge);
    // The plan names its sources as const while the stamps key passed on takes them mutable, hence
    // the casts.
    const EngineStampsKey& k = plan.stampsKey;
    acquireStampsNode(
        { k.channel, const_cast<EngineSourceBase*>(k.color), const_cast<EngineSourceBase*>(k.transparency) });
    if (stampsNode)
        node->input(1).connect(stampsNode);
}

} // namespace Qvx::PaintEngine
