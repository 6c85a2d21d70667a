/*
 * Mirrors a brush action's document into engine objects and decides how much drawn work survives
 * an edit. The member table routes each field change to a sync method and to a pushed change whose
 * keep mask says whether the stamps drawn so far remain valid. On commit, applyChanges lets the
 * branches update, drops unused stamps nodes and clears the emitter unless the append bit
 * survived. Branches obtain their nodes through acquireStampsNode, which shares one node among
 * equal keys; the action owns the nodes and the branches hold plain pointers.
 */
#include "paintengine/src/actions/EngineActionBrushBase.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/strokes/EngineEmitterBase.h"

#include <algorithm>
#include <stdexcept>

namespace Qvx::PaintEngine {

namespace {

const PaintData::DataActionBrushBase& brushDocument(const PaintData::DataObjectBase* object)
{
    return static_cast<const PaintData::DataActionBrushBase&>(*object);
}

} // namespace

EngineActionBrushBase::Members::Members()
    : MembersBase(PaintData::DataActionBrushBase::staticDescriptor(), &EngineActionBase::Members::instance())
{
    const auto pushDirty = [](EngineActionBrushBase& a, const MemberNotification& n) { CommitPushDirty(a, n); };
    // The loop stops before Strokes, which reports through preChange instead: its keep mask needs
    // the old array, and that is gone once the change has been made.
    for (uint32_t i = Opacity; i < Strokes; ++i)
        entry(i).onChange = pushDirty;
    entry(SourceTransparent).setter = [](EngineActionBrushBase& a, EngineObjectContext& c) { a.syncSources(c); };
    entry(SourceStencil).setter = [](EngineActionBrushBase& a, EngineObjectContext& c) { a.syncStencil(c); };
    entry(Brush).setter = [](EngineActionBrushBase& a, EngineObjectContext& c) { a.syncBrush(c); };
    entry(Strokes).setter = [](EngineActionBrushBase& a, EngineObjectContext& c) { a.syncStrokes(c); };
    entry(Strokes).preChange = [](EngineActionBrushBase& a, const MemberNotification& n) { a.strokesAboutToChange(n); };
}

const EngineActionBrushBase::Members& EngineActionBrushBase::Members::instance()
{
    static const Members table;
    return table;
}

EngineActionBrushBase::EngineActionBrushBase(EngineObjectBase* owner, PaintData::DataObjectBase* snapshot)
    : EngineActionBase(owner, snapshot)
    , EngineSourcesList(sources_)
{
}

// The order matters: stamps nodes are built with pointers to this action, and strokeDocs_ points
// at documents reached through the stroke mirrors, so both go before the mirrors.
EngineActionBrushBase::~EngineActionBrushBase()
{
    stampsNodes_.clear();
    strokeDocs_.clear();
    strokes_.clear();
    brush_.reset();
    stencil_.reset();
    sources_.clear();
}

const EngineObjectBase::Members* EngineActionBrushBase::members() const
{
    return &Members::instance();
}

const PaintData::DataActionBrushBase& EngineActionBrushBase::actionData() const
{
    return brushDocument(snapshot());
}

void EngineActionBrushBase::pushChange(const MemberChange& change)
{
    MemberChange filtered(change, this);
    const auto& strokes = actionData().strokes;
    if (strokes.size() != 0) {
        // Only changes coming from a stroke are filtered; others keep their mask. With strokes 5,
        // 6 and 7, a change from 7 leaves the append bit alone, while one from 5 or 6 clears it,
        // since stamps already emitted would be out of date. A null newest entry also clears it.
        const auto* stroke = dynamic_cast<const EngineStroke*>(change.object);
        const PaintData::DataStroke* newest = strokes[strokes.size() - 1];
        if (stroke && (!newest || stroke->uid() != newest->uid))
            filtered.keepMask &= ~kStrokeAppendBit;
    }
    EngineCompositingBase::pushChange(filtered);
}

// Runs while actionData still returns the old array. Going from strokes 5, 6 to 5, 6, 7 keeps the
// append bit; 5, 8, 7 differs in the second uid and keeps nothing, as does an array of equal or
// smaller length. An empty current array that gains strokes counts as an append.
void EngineActionBrushBase::strokesAboutToChange(const MemberNotification& notification)
{
    int32_t keep = 0;
    const auto& current = actionData().strokes;
    const auto& incoming = brushDocument(notification.newValues).strokes;
    if (incoming.size() > current.size()) {
        keep = kStrokeAppendBit;
        for (std::size_t i = 0; i < current.size(); ++i) {
            if (!current[i] || !incoming[i] || current[i]->uid != incoming[i]->uid) {
                keep = 0;
                break;
            }
        }
    }
    // Calls the compositing base directly, because the mask is already decided here and the
    // newest-stroke filter has nothing to add.
    EngineCompositingBase::pushChange(MemberChange(keep, -1, this));
}

void EngineActionBrushBase::registerInto(EngineObjectContext& context)
{
    EngineActionBase::registerInto(context);
    // A copy mirrored under an instancing key that paints another texture set than its original: it must not
    // touch the original's stamp pages.
    instanced_ = key() != 0 && isInstanceInOtherMaterial(context);
}

void EngineActionBrushBase::syncSources(EngineObjectContext& context)
{
    syncChildList(sources_, actionData().sourceTransparent, this, context);
}

void EngineActionBrushBase::syncStencil(EngineObjectContext& context)
{
    syncChildObject(stencil_, actionData().sourceStencil, context, this);
}

void EngineActionBrushBase::syncBrush(EngineObjectContext& context)
{
    syncChildObject(brush_, actionData().brush, context, this);
}

void EngineActionBrushBase::syncStrokes(EngineObjectContext& context)
{
    syncChildList(strokes_, actionData().strokes, this, context);
    // Rebuilt in full after the sync, as the pointers lead to documents reached through the
    // mirrors, and the sync may have replaced or removed some of those.
    strokeDocs_.clear();
    for (const auto& stroke : strokes_)
        strokeDocs_.push_back(&stroke->copy());
}

int EngineActionBrushBase::strokeStampParameter(const PaintData::DataStroke*) const
{
    return 0;
}

bool EngineActionBrushBase::stencilAfterBlending() const
{
    const PaintData::DataActionBrushBase& doc = actionData();
    return doc.stencilPostBlending && doc.strokes.size() != 0 && doc.strokes[0] && doc.strokes[0]->duplicateCount == 0;
}

bool EngineActionBrushBase::canEmitStamps() const
{
    return emitter() != nullptr && !instanced_;
}

// Reads the nine values as three columns, placing the third value of each in the w row and leaving
// z untouched. The values 1, 0, 0, 0, 1, 0, 5, 7, 1 give a move by 5 in x and 7 in y, with a last
// column of 5, 7, 0, 1.
PaintData::Matrix4 EngineActionBrushBase::projectionMatrix4() const
{
    const float* m = actionData().projMatrix.data();
    PaintData::Matrix4 out;
    out.col(0) << m[0], m[1], 0.f, m[2];
    out.col(1) << m[3], m[4], 0.f, m[5];
    out.col(2) << 0.f, 0.f, 1.f, 0.f;
    out.col(3) << m[6], m[7], 0.f, 1.f;
    return out;
}

const PaintData::DataBrush* EngineActionBrushBase::brushData() const
{
    return brush_ ? &brush_->copy() : nullptr;
}

// Null also when the brush's emitter is of a kind that does not derive from EngineEmitterBase, so
// callers must test the result.
EngineEmitterBase* EngineActionBrushBase::emitter() const
{
    return brush_ ? dynamic_cast<EngineEmitterBase*>(brush_->emitter()) : nullptr;
}

// Each step is taken only if the one before gave a pointer, so a null render context or an owner
// without a current frame ends in null.
EngineTextureSetContext* EngineActionBrushBase::frameTextureSet(EngineRenderContext* render) const
{
    EngineResourceOwner* owner = render ? render->owner() : nullptr;
    EngineFrameContext* frame = owner ? owner->currentFrame() : nullptr;
    EngineMaterial* textureSet = frame ? owningMaterial() : nullptr;
    return textureSet ? &frame->textureSetContext(*textureSet) : nullptr;
}

void EngineActionBrushBase::shareFlattenCache(const std::shared_ptr<EngineStampsFlattenCache>& cache)
{
    for (const auto& node : stampsNodes_)
        if (node->hasCache())
            node->setFlattenCache(cache);
}

void EngineActionBrushBase::applyChanges(EngineUpdateContext& context)
{
    // The base step comes first because branches may switch to other stamps nodes in it; pruning
    // earlier would judge nodes by outdated links.
    EngineActionBase::applyChanges(context);
    pruneStampsNodes();
    EngineEmitterBase* stamps = emitter();
    // An instanced copy leaves the evaluators alone, even when its own change invalidates the
    // stamps.
    if (stamps && !instanced_ && (keepMask() & kStrokeAppendBit) == 0)
        stamps->clearEvaluators();
}

void EngineActionBrushBase::pruneStampsNodes()
{
    // A node a branch still names stays even while unread, so that no branch is left pointing at a dead node.
    const auto named = [this](const EngineDagNodeStamps* node) {
        // The cast is unchecked, so every branch a derived action creates must derive from this
        // class's DagBranch.
        for (const auto& branch : branches())
            if (static_cast<const DagBranch*>(branch.second)->stampsNode == node)
                return true;
        return false;
    };
    stampsNodes_.erase(std::remove_if(stampsNodes_.begin(), stampsNodes_.end(),
                           [&](const std::unique_ptr<EngineDagNodeStamps>& node) {
                               return !node->hasReaders() && !named(node.get());
                           }),
        stampsNodes_.end());
}

EngineActionBrushBase::DagBranch::DagBranch(EngineActionBrushBase& owner, uint32_t branchChannel)
    : EngineActionBase::DagBranch(owner, branchChannel)
    , brushAction(owner)
{
}

EngineActionBrushBase::DagBranch::~DagBranch() = default;

void EngineActionBrushBase::DagBranch::applyChange(EngineChannelChange& change)
{
    // Null until the branch has acquired a node, and again after releaseStampsNode.
    if (stampsNode)
        stampsNode->invalidateChannels(change);
}

EngineDagNodeStamps* EngineActionBrushBase::DagBranch::createStampsNode(const StampsNodeKey& key)
{
    return new EngineDagNodeStamps(&brushAction, &brushAction, { key.channel, key.colourSource, key.secondSource });
}

bool EngineActionBrushBase::DagBranch::acquireStampsNode(const StampsNodeKey& key)
{
    EngineDagNodeStamps* found = nullptr;
    // The search runs to the end, so the last match wins. Two channels whose keys compare equal
    // get the same node, and its stamps serve both.
    for (const auto& node : brushAction.stampsNodes_)
        if (node->sourcesKey() == key)
            found = node.get();
    if (!found) {
        std::unique_ptr<EngineDagNodeStamps> made(createStampsNode(key));
        // Thrown before the list or the branch is touched, so the branch keeps the node it had.
        if (!made)
            throw std::logic_error("Null pointer in 'push_back()'");
        found = made.get();
        brushAction.stampsNodes_.push_back(std::move(made));
    }
    // Compared before the assignment, so the caller learns whether it must rewire. The node given
    // up is not deleted here; pruneStampsNodes removes it once it has no readers and no branch
    // names it.
    const bool changed = found != stampsNode;
    stampsNode = found;
    // Done on every call, even when the node is the same one as before.
    brushAction.attachNode(*found, key.channel, 0);
    return changed;
}

} // namespace Qvx::PaintEngine
