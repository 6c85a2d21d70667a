/*
 * Collects the changes pushed into a compositing object, passes them to its per-channel branches,
 * and decides whether one object may read another without closing a cycle. pushChange folds
 * records into accumulated_ and marks the ancestors dirty; commitChanges later runs applyChanges
 * over the branches and then resets the record. Branches are made on demand and enter themselves
 * in the owner's map. The constructor sets parent, depth and root in one climb, and loopFree
 * relies on these together with stack indices, reader lists and visit stamps.
 */
#include "paintengine/src/core/EngineCompositingBase.h"

#include "paintengine/src/core/EngineTreeRoot.h"
#include "paintengine/src/mirrors/EngineReference.h"

#include <boost/container/small_vector.hpp>

namespace Qvx::PaintEngine {

EngineCompositingBase::EngineCompositingBase(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
    : EngineObjectBase(parent, snapshot)
{
    EngineObjectBase* top = this;
    for (EngineObjectBase* p = parent; p; p = p->parent()) {
        if (!parentCompositing_) {
            parentCompositing_ = dynamic_cast<EngineCompositingBase*>(p);
        }
        // A channel set owner counts only when it is met before any compositing ancestor; once
        // there is such an ancestor, its material stack replaces the one found here, even when it
        // is null.
        if (!parentCompositing_ && !materialStack_) {
            materialStack_ = dynamic_cast<EngineChannelSetOwner*>(p);
        }
        top = p;
    }
    if (parentCompositing_) {
        materialStack_ = parentCompositing_->materialStack_;
        depth_ = parentCompositing_->depth_ + 1;
    }
    // Without a parent, top is this object, which is still only an EngineCompositingBase during
    // this constructor, so root_ stays null.
    root_ = dynamic_cast<EngineTreeRoot*>(top);
}

EngineCompositingBase::~EngineCompositingBase()
{
    referrers_.clear();
    nodes_.clear();
    // Ascending channel order; each branch's bridges notify and detach their readers.
    for (auto& branch : branches_) {
        DagBranch* b = branch.second;
        // The map entry is nulled before the delete, so a lookup made while the branch is being
        // destroyed cannot return the dying pointer.
        branch.second = nullptr;
        delete b;
    }
    branches_.clear();
}

EngineDagPendingList* EngineCompositingBase::pendingNodes() const
{
    return root_ ? &root_->dirtyNodes() : nullptr;
}

void EngineCompositingBase::pushChange(const MemberChange& change)
{
    // Masks combine by AND and channels by OR: keep masks ~1 and ~4 leave ~5, with both bits
    // cleared. A mask of -1 means nothing is pending.
    accumulated_.mask &= change.keepMask;
    accumulated_.channelMask |= change.dirtyBits;
    if (accumulated_.mask != -1) {
        markAncestorsDirty();
    }
}

void EngineCompositingBase::visitItems(EngineItemVisitor, uint32_t, uint32_t) { }

void EngineCompositingBase::applyChanges(EngineUpdateContext&)
{
    for (auto& branch : branches_) {
        // Each branch gets a reference to the same record, so whatever one branch writes into it
        // is seen by the branches of higher channels.
        branch.second->update(accumulated_);
    }
}

int32_t EngineCompositingBase::channelMode(const EngineCompositingBase*) const
{
    // Each step up passes the object just left, so an override is asked about its own compositing
    // child. The answer is 0 if the climb runs out of parents.
    return parentCompositing_ ? parentCompositing_->channelMode(this) : 0;
}

void EngineCompositingBase::commitChanges(EngineUpdateContext& context)
{
    if (accumulated_.mask == -1) {
        return;
    }
    applyChanges(context);
    // The reset comes after the branches have run, so anything folded into this object's record
    // during applyChanges is dropped with it.
    accumulated_ = EngineChannelChange {};
}

EngineCompositingBase::DagBranch* EngineCompositingBase::branchFor(uint32_t channel)
{
    const auto it = branches_.find(channel);
    if (it != branches_.end()) {
        return it->second;
    }
    return createBranch(channel);
}

EngineCompositingBase::BridgePair EngineCompositingBase::channelPin(uint32_t channel)
{
    // Creates the branch if the channel has none yet; the returned pointers point into the branch
    // and die with it.
    DagBranch* b = branchFor(channel);
    return { &b->inputBridge, &b->outputBridge };
}

void EngineCompositingBase::ensureParentBranch(uint32_t channel)
{
    if (parentCompositing_ && !parentCompositing_->branches_.count(channel)) {
        parentCompositing_->createBranch(channel);
    }
}

void EngineCompositingBase::addReferrer(EngineReference& reference)
{
    EngineReferenceReaderHook& hook = reference;
    // A hook can sit in only one list, so the reference leaves its previous source's list first;
    // unlinking a hook that is in no list does nothing.
    hook.unlink();
    referrers_.push_back(hook);
}

std::vector<EngineReference*> EngineCompositingBase::referrers() const
{
    std::vector<EngineReference*> out;
    for (const EngineReferenceReaderHook& hook : referrers_) {
        out.push_back(const_cast<EngineReference*>(static_cast<const EngineReference*>(&hook)));
    }
    return out;
}

bool EngineCompositingBase::markVisited(int32_t stamp)
{
    const bool was = visitStamp_ == stamp;
    visitStamp_ = stamp;
    return was;
}

void EngineCompositingBase::addNode(EngineDagNodeBase& node)
{
    nodes_.push_back(node);
}

void EngineCompositingBase::addCachedNodes(int64_t delta)
{
    // A negative delta works through unsigned wraparound: a count of 5 with delta -2 becomes 3.
    cachedNodeCount_ += uint64_t(delta);
    addCachedNodesBelow(delta);
}

void EngineCompositingBase::collectIdleCachedNodes(std::vector<EngineDagNodeBase*>& out) const
{
    if (cachedNodeCount_ == 0) {
        return;
    }
    for (const EngineDagNodeBase& node : nodes_) {
        if (node.hasCache() && !node.job()) {
            out.push_back(const_cast<EngineDagNodeBase*>(&node));
        }
    }
}

void EngineCompositingBase::invalidateNodes(const EngineChannelChange& change)
{
    for (EngineDagNodeBase& node : nodes_) {
        node.invalidateChannels(change);
    }
}

void EngineCompositingBase::pushSubtree(const MemberChange& change, EngineObjectBase& object)
{
    boost::container::small_vector<EngineObjectBase*, 32> stack { &object };
    while (!stack.empty()) {
        EngineObjectBase* o = stack.back();
        stack.pop_back();
        o->pushChange(change);
        if (auto* c = dynamic_cast<EngineCompositingBase*>(o)) {
            c->invalidateNodes({ change.keepMask, change.dirtyBits });
        }
        // Pushed in reverse so that children come off the stack in key order.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) {
            stack.push_back(it->second);
        }
    }
}

namespace {

// Visit stamps are not cleared after a search, so each search needs a number that earlier ones
// have not left on the objects.
int32_t nextGeneration(EngineCompositingBase* owner)
{
    if (EngineTreeRoot* root = owner->treeRoot()) {
        return root->takeSearchGeneration();
    }
    // Objects outside a document tree share one counter; it only has to differ between searches.
    static int32_t fallback = 1;
    return fallback++;
}

} // namespace

bool EngineCompositingBase::loopFree(EngineCompositingBase* source, EngineCompositingBase* owner)
{
    if (!source || !owner || source == owner) {
        return false;
    }
    // Climb both to their lowest common compositing ancestor.
    boost::container::small_vector<EngineCompositingBase*, 32> s { source };
    boost::container::small_vector<EngineCompositingBase*, 32> o { owner };
    // The deeper side climbs alone until the depths match, then both climb together: with the
    // source at depth 4 and the owner at 2, the source takes two steps first. Both lists keep the
    // whole path, and a null at the end means there is no common ancestor.
    while (s.back() && o.back() && s.back() != o.back()) {
        const uint32_t ds = s.back()->depth_;
        const uint32_t dOwner = o.back()->depth_;
        if (dOwner >= ds) {
            o.push_back(o.back()->parentCompositing_);
            if (dOwner > ds) {
                continue;
            }
        }
        s.push_back(s.back()->parentCompositing_);
    }
    if (o.size() == 1) {
        return true; // the source lies inside the owner
    }
    if (s.size() == 1) {
        return false; // the source is an ancestor of the owner
    }
    if (s.back() && s.back() == o.back()) {
        // The entries before the last are the children of the common ancestor on each path. A
        // source under index 1 may feed an owner under index 3, but not the reverse; an index of
        // -1 leaves the decision to the search below.
        const int32_t sourceIndex = s[s.size() - 2]->indexInStack_;
        const int32_t ownerIndex = o[o.size() - 2]->indexInStack_;
        if (sourceIndex != -1 && ownerIndex != -1) {
            return uint32_t(sourceIndex) < uint32_t(ownerIndex);
        }
    }
    // Search what already depends on the owner: its ancestors, the items composited after each of them, and
    // the owners of the references that read any of those.
    const int32_t generation = nextGeneration(owner);
    owner->markVisited(generation);
    boost::container::small_vector<EngineCompositingBase*, 32> stack { owner };
    bool found = false;
    auto followReaders = [&](EngineCompositingBase& object) {
        for (EngineReferenceReaderHook& hook : object.referrers_) {
            EngineCompositingBase* dependent = static_cast<EngineReference&>(hook).ownerCompositing();
            if (dependent == source) {
                found = true;
                return;
            }
            // The stamp lets an object onto the stack once at most, so the search ends even if
            // references lead back to objects already seen.
            if (dependent && !dependent->markVisited(generation)) {
                stack.push_back(dependent);
            }
        }
    };
    while (!stack.empty() && !found) {
        EngineCompositingBase* p = stack.back();
        stack.pop_back();
        followReaders(*p);
        if (found) {
            break;
        }
        EngineCompositingBase* c = p->parentCompositing_;
        const int32_t k = p->indexInStack_;
        if (k != -1 && c) {
            auto visit = [&](EngineCompositingBase& child) {
                if (found) {
                    return;
                }
                if (&child == source) {
                    found = true;
                    return;
                }
                if (!child.markVisited(generation)) {
                    // Later siblings need only their readers followed, as their parent is the same
                    // c that is pushed below.
                    followReaders(child);
                }
            };
            // Starts just above p: for k = 2, positions 3 and up are visited, because items below
            // p do not depend on it.
            c->visitItems(visit, uint32_t(k) + 1, 4294967295u);
        }
        if (found) {
            break;
        }
        if (c == source) {
            found = true;
        } else if (c && !c->markVisited(generation)) {
            stack.push_back(c);
        }
    }
    return !found;
}

EngineCompositingBase::DagBranch::DagBranch(EngineCompositingBase& owner, uint32_t branchChannel)
    : channel(branchChannel)
{
    // emplace leaves an existing entry alone, so the channel must have no branch yet or the map
    // will not own this one. The owner deletes its branches, so they must come from new.
    owner.branches_.emplace(branchChannel, this);
}

EngineCompositingBase::DagBranch::~DagBranch() = default;

} // namespace Qvx::PaintEngine
