/*
 * Mirrors a decal action's hit list and draws it into each channel, redoing as little as possible.
 * Before new values are copied in, appendDecalHits compares the old and incoming lists and pushes
 * a change whose keep mask reaches each concerned branch's decal node. The node then creates a
 * tile renderer that starts at its drawn count, sends the remaining hits through the expander
 * matching their granularity, and records the new count. That count is meaningful only together
 * with the kept output, so the two must change in step.
 */
#include "paintengine/src/actions/EngineActionDecal.h"

#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/tiles/EngineDecalRenderer.h"

#include <memory>

namespace Qvx::PaintEngine {

namespace {

const EngineActionDecal::Members kMembers;

} // namespace

EngineActionDecal::Members::Members()
    : MembersBase(PaintData::DataActionDecal::staticDescriptor(), &EngineActionBase::Members::instance())
{
    // appendDecalHits pushes the change itself: no push follows the copy.
    entry(Hits).setter = [](EngineActionDecal& a, EngineObjectContext& c) { a.syncHitMirrors(c); };
    // Must run before the copy: it needs the old list still in place to compare with the incoming
    // one.
    entry(Hits).preChange = [](EngineActionDecal& a, const MemberNotification& n) { a.appendDecalHits(n); };
}

const EngineActionDecal::Members& EngineActionDecal::Members::instance()
{
    return kMembers;
}

EngineActionDecal::EngineActionDecal(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionBase(owner, copy)
{
}

EngineActionDecal::~EngineActionDecal()
{
    hits_.clear();
}

const EngineObjectBase::Members* EngineActionDecal::members() const
{
    return &Members::instance();
}

const PaintData::DataActionDecal& EngineActionDecal::copy() const
{
    return *static_cast<const PaintData::DataActionDecal*>(snapshot());
}

void EngineActionDecal::registerInto(EngineObjectContext& context)
{
    EngineActionBase::registerInto(context);
    instanced_ = key() != 0 && isInstanceInOtherMaterial(context);
}

EngineCompositingBase::DagBranch* EngineActionDecal::createBranch(uint32_t channel)
{
    return new DagBranch(*this, channel); // entered into the branch map, which owns it
}

EngineActionDecal::DagBranch* EngineActionDecal::decalBranch(uint32_t channel) const
{
    // Only looks the branch up and never creates one, so a channel without a branch gives null.
    const auto it = branches().find(channel);
    return it == branches().end() ? nullptr : static_cast<DagBranch*>(it->second);
}

void EngineActionDecal::syncHitMirrors(EngineObjectContext& context)
{
    syncChildList(hits_, copy().hits, this, context);
}

int32_t EngineActionDecal::appendKeepMask(const PaintData::DataPointerArray<PaintData::DataDecalHitBase>& current,
    const PaintData::DataPointerArray<PaintData::DataDecalHitBase>& incoming)
{
    // An equal length is not an append. With uids 7, 9 now, incoming 7, 9, 12 gives 2, incoming 7,
    // 9 gives 0, and incoming 9, 7, 12 gives 0 at the first position.
    if (incoming.size() <= current.size())
        return 0;
    for (std::size_t i = 0; i < current.size(); ++i) {
        // A null entry on either side cannot be matched by uid, so it forces a full redraw.
        if (!current[i] || !incoming[i] || current[i]->uid != incoming[i]->uid)
            return 0;
    }
    return kAppendKeep;
}

void EngineActionDecal::appendDecalHits(const MemberNotification& notification)
{
    const auto* incoming = static_cast<const PaintData::DataActionDecal*>(notification.newValues);
    // copy() still holds the old hits here. Without incoming values nothing can be compared, and
    // keep falls to 0.
    const int32_t keep = incoming ? appendKeepMask(copy().hits, incoming->hits) : 0;
    // -1 has every bit set, so the channel test in DagBranch::update passes for all channels.
    pushChange(MemberChange(keep, -1, this));
}

std::array<float, 4> EngineActionDecal::hitColour(const PaintData::Float3& c, bool fourComponents)
{
    if (fourComponents)
        return { c.x(), c.y(), c.z(), 1.f };
    // One value has to stand for the colour: (0.2, 0.4, 0.9) becomes a mean of 0.5, giving (0.5,
    // 1, 1, 1).
    const float mean = (c.x() + c.y() + c.z()) / 3.f;
    return { mean, 1.f, 1.f, 1.f };
}

EngineActionDecal::DagNode::DagNode(EngineActionDecal& owner, uint32_t channel)
    : EngineDagNodeBase(&owner, channel)
    , action(&owner)
{
}

void EngineActionDecal::DagNode::createTileRenderer(EngineNodeRenderContext& context)
{
    // drawnCount() is read now and fixed in the renderer. It is 0 when the node has no cached
    // output, which makes the draw start from the first hit.
    auto renderer
        = std::make_unique<TileRenderer>(tileRendererContext(context, *this), *this, context.textureSet, drawnCount());
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

EngineActionDecal::DagBranch::DagBranch(EngineActionDecal& action, uint32_t channel)
    : EngineActionBase::DagBranch(action, channel)
    , decalNode(action, channel)
    , blendNode(&action, channel, EngineBlending { BlendNormal, 1.0f })
{
    blendNode.input(0).connect(&inputBridge);
    blendNode.input(1).connect(&decalNode);
    blendNode.input(2).connect(&maskBridge);
    resultBridge.connect(&blendNode);
}

EngineActionDecal::DagBranch::~DagBranch()
{
    // Nothing reads the nodes once the result bridge lets go of them.
    resultBridge.connect(nullptr);
}

void EngineActionDecal::DagBranch::update(EngineChannelChange& change)
{
    // Channel 0 takes every change. Otherwise the bits must overlap: a mask of 3 reaches channel 1
    // but not channel 4, whose decal node is left untouched.
    if (channel == 0 || (uint32_t(change.channelMask) & channel) != 0)
        decalNode.setFlags(change.mask);
}

EngineActionDecal::TileRenderer::TileRenderer(const EngineTileRendererContext& context, DagNode& decalNode,
    EngineTextureSetContext* textureSetContext, uint64_t drawn)
    : EngineTileRendererSingleBase(context)
    , node(&decalNode)
    , textureSet(textureSetContext)
    , colour(context.format.count == 4)
    , done(drawn)
{
    // A kept output is copied once, by the pass that draws the new hits, when others still hold it.
    flags |= DrawsThroughTarget;
}

// Draws hits from `done` up to the list's end into the output that already holds the earlier ones.
// With done 3 and five hits, only indices 3 and 4 are emitted.
void EngineActionDecal::TileRenderer::drawContent(EngineTilePosition)
{
    EngineActionDecal& action = *node->action;
    const EngineChildList<EngineDecalHitBase>& hits = action.hitMirrors();
    const uint64_t count = hits.size();
    EngineMeshCache* cache = textureSet ? EngineMeshCache::acquire(*textureSet) : nullptr;
    if (done < count && !action.instanced() && cache) {
        EngineDecalRenderer decals(*this, *cache, textureSet);
        {
            // The expanders hold a reference to `decals`, so they live in an inner block that ends
            // before it does and before the count is recorded.
            EmitterPolygon polygon(textureSet, decals, textureSet->meshes());
            EmitterElement byPosition(textureSet, decals, cache->elementsPos());
            EmitterElement byUv(textureSet, decals, cache->elementsUv());
            // hitColour sets the fourth component to 1, so this all-zero start differs from any
            // real colour and the first hit always opens a colour run.
            std::array<float, 4> previous { { 0.f, 0.f, 0.f, 0.f } };
            for (uint64_t i = done; i < count; ++i) {
                EngineDecalHitBase& hit = *hits[std::size_t(i)];
                const std::array<float, 4> c = hitColour(hit.copy().color, colour);
                decals.colour = c;
                // Neighbouring hits of equal converted colour share a run. In a channel without
                // four components, (1, 0, 0) and (0, 1, 0) both average to a third, so the second
                // starts no new run.
                if (c != previous) {
                    byPosition.startColourRun();
                    byUv.startColourRun();
                    previous = c;
                }
                // A granularity not listed below goes straight to the decal renderer, without an
                // expander.
                EngineDecalConsumerBase* consumer = &decals;
                switch (hit.copy().granularity) {
                case PaintData::DataDecalGranularity_Polygon:
                    consumer = &polygon;
                    break;
                case PaintData::DataDecalGranularity_Element:
                    consumer = &byPosition;
                    break;
                case PaintData::DataDecalGranularity_UVChunk:
                    consumer = &byUv;
                    break;
                default:
                    break;
                }
                // Comes after the colour and run are set, because the triangles emitted here
                // belong to them.
                hit.emitHit(*consumer);
            }
        }
        node->setDrawnCount(count);
        return; // the decal renderer draws what is pending as it goes
    }
    // Reached when no hit is new, the action is instanced, or no texture set or mesh cache is
    // available. The count still moves to the full list.
    node->setDrawnCount(count);
}

} // namespace Qvx::PaintEngine
