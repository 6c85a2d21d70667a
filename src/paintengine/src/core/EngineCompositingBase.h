#pragma once

// The base of every engine object that contributes to the render graph (stacks, layers, actions, selection
// nodes). Changes pushed into it are folded into one accumulated change and handed to its per-channel
// branches once per update step; each branch is a pair of bridges, input (what lies below the object) and
// output (what it produces). It keeps the lists of its render nodes and of the references that read it, and
// the count of its nodes holding a cached output. Engine thread only.

#include "paintengine/src/core/EngineDagBridge.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineObjectBase.h"

#include <boost/intrusive/list.hpp>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

class EngineReference;
class EngineTreeRoot;

// The update step's context, handed down to commitChanges and applyChanges.
struct EngineUpdateContext
{
    EngineObjectContext* objects = nullptr;
    uint64_t update = 0;
};

// What compositing objects need of the material stack they composite into: its defined channels.
class EngineChannelSetOwner
{
public:
    virtual ~EngineChannelSetOwner() = default;
    virtual uint32_t channelTypes() const = 0;
};

struct EngineReaderTag;
using EngineReaderHook = boost::intrusive::list_base_hook<boost::intrusive::tag<EngineReaderTag>,
    boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
// The hook of a reference in its source's reader list.
class EngineReferenceReaderHook : public EngineReaderHook
{
};
using EngineReaderList = boost::intrusive::list<EngineReferenceReaderHook,
    boost::intrusive::base_hook<EngineReaderHook>, boost::intrusive::constant_time_size<false>>;

// A callable reference to a visitor of items, cheap to pass and never allocating.
class EngineItemVisitor
{
public:
    template <typename F>
    EngineItemVisitor(F& f) // NOLINT: implicit on purpose, like a function reference
        : object_(&f)
        , call_([](void* o, EngineCompositingBase& item) { (*static_cast<F*>(o))(item); })
    {
    }
    void operator()(EngineCompositingBase& item) const { call_(object_, item); }

private:
    void* object_;
    void (*call_)(void*, EngineCompositingBase&);
};

class EngineCompositingBase : public EngineObjectBase
{
public:
    class DagBranch;
    using Branches = std::map<uint32_t, DagBranch*>; // owning
    using BridgePair = std::pair<EngineDagBridge*, EngineDagBridge*>;

    EngineCompositingBase(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot);
    ~EngineCompositingBase() override;

    // Folds the record; it is never passed on.
    void pushChange(const MemberChange& change) override;
    // Calls the visitor for the items at positions first <= i < end in stack order; the base has none.
    virtual void visitItems(EngineItemVisitor visitor, uint32_t first, uint32_t end);
    virtual DagBranch* createBranch(uint32_t channel) = 0;
    using EngineObjectBase::applyChanges;
    // Hands the accumulated change to every branch in ascending channel order.
    virtual void applyChanges(EngineUpdateContext& context);
    // 1 for a single-channel context (a mask), 2 for a per-channel one; the base asks its parent about itself.
    virtual int32_t channelMode(const EngineCompositingBase* child) const;

    void commitChanges(EngineUpdateContext& context);
    BridgePair channelPin(uint32_t channel);
    DagBranch* branchFor(uint32_t channel);
    void ensureParentBranch(uint32_t channel);
    void addReferrer(EngineReference& reference);
    void setIndexInStack(int32_t index) { indexInStack_ = index; }
    bool markVisited(int32_t stamp);
    void addNode(EngineDagNodeBase& node);
    void addCachedNodes(int64_t delta);
    void collectIdleCachedNodes(std::vector<EngineDagNodeBase*>& out) const;
    // The record into O, then into every node of O (when it composites) and the same for O's children in key
    // order: how a texture-set notice or a channel change makes a whole subtree dirty.
    static void pushSubtree(const MemberChange& change, EngineObjectBase& object);
    // Whether the owner's output may read the source's output without making the graph cyclic.
    static bool loopFree(EngineCompositingBase* source, EngineCompositingBase* owner);

    EngineCompositingBase* parentCompositing() const { return parentCompositing_; }
    EngineChannelSetOwner* materialStack() const { return materialStack_; }
    EngineTreeRoot* treeRoot() const { return root_; }
    EngineDagPendingList* pendingNodes() const;
    int32_t keepMask() const { return accumulated_.mask; }
    int32_t channelMask() const { return accumulated_.channelMask; }
    const EngineChannelChange& accumulatedChange() const { return accumulated_; }
    const Branches& branches() const { return branches_; }
    const EngineDagNodeList& nodes() const { return nodes_; }
    EngineDagNodeList& nodes() { return nodes_; }
    uint64_t cachedNodeCount() const { return cachedNodeCount_; }
    uint32_t depth() const { return depth_; }
    int32_t indexInStack() const { return indexInStack_; }
    std::vector<EngineReference*> referrers() const;
    bool hasReferrers() const { return !referrers_.empty(); }
    int32_t visitStamp() const { return visitStamp_; }

    // Names other parts of the engine use for the same operations and fields.
    void commitChange(EngineUpdateContext& context) { commitChanges(context); }
    int32_t childChannelMode(const EngineCompositingBase* child) const { return channelMode(child); }
    int32_t childRole(const EngineCompositingBase* child) const { return channelMode(child); }
    void visitChildren(EngineItemVisitor visitor, uint32_t first, uint32_t end) { visitItems(visitor, first, end); }
    void addReader(EngineReference& reference) { addReferrer(reference); }
    void adjustCachedNodeCount(int64_t delta) { addCachedNodes(delta); }
    void cachedNodesWithoutJob(std::vector<EngineDagNodeBase*>& out) const { collectIdleCachedNodes(out); }
    void invalidateNodes(const EngineChannelChange& change);
    int32_t pendingMask() const { return accumulated_.mask; }
    int32_t pendingChannels() const { return accumulated_.channelMask; }
    int32_t index() const { return indexInStack_; }
    std::vector<EngineReference*> readers() const { return referrers(); }

private:
    friend class DagBranch;
    EngineCompositingBase* parentCompositing_ = nullptr;
    EngineChannelSetOwner* materialStack_ = nullptr;
    EngineTreeRoot* root_ = nullptr;
    EngineChannelChange accumulated_;
    Branches branches_;
    EngineDagNodeList nodes_;
    uint64_t cachedNodeCount_ = 0;
    uint32_t depth_ = 0;
    int32_t indexInStack_ = -1;
    EngineReaderList referrers_;
    int32_t visitStamp_ = 0;
};

// One channel of a compositing object: the bridges its nodes read from and feed. The owner's branch map owns
// it; the constructor enters it there.
class EngineCompositingBase::DagBranch
{
public:
    DagBranch(EngineCompositingBase& owner, uint32_t channel);
    DagBranch(const DagBranch&) = delete;
    DagBranch& operator=(const DagBranch&) = delete;
    // The output bridge goes first, then the input bridge (members in reverse order).
    virtual ~DagBranch();
    // The owner's accumulated change, the fields themselves.
    virtual void update(EngineChannelChange& change) = 0;
    void invalidate(EngineChannelChange& change) { update(change); }

    uint32_t channel;
    EngineDagBridge inputBridge;
    EngineDagBridge outputBridge;
};

} // namespace Qvx::PaintEngine
