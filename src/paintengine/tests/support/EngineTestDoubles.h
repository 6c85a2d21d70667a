#pragma once

// Stand-ins for the engine tree's root and for compositing kinds, and a driver for the update step: apply a
// batch, walk the tree committing in key order, evaluate the pending nodes upstream first.

#include "data/src/DataObjectBase.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/core/EngineTreeRoot.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::PaintEngine::Testing {

inline std::unique_ptr<PaintData::DataObjectBase> snapshotWithUid(uint64_t uid)
{
    std::unique_ptr<PaintData::DataObjectBase> s(new PaintData::DataObjectBase);
    s->uid = uid;
    return s;
}

// The document mirror's place: absorbs every change, keeps the pending nodes.
class FakeDocument : public EngineObjectBase, public EngineTreeRoot
{
public:
    explicit FakeDocument(PaintData::DataObjectBase* snapshot)
        : EngineObjectBase(nullptr, snapshot)
    {
    }
    void onUnhandledChange(const EngineChangeSet*) override { }
    void pushChange(const MemberChange&) override { ++absorbed; }
    int absorbed = 0;
};

// A material stack with a fixed set of defined channels.
class FakeMaterialStack : public EngineObjectBase, public EngineChannelSetOwner
{
public:
    FakeMaterialStack(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot, uint32_t channels)
        : EngineObjectBase(parent, snapshot)
        , channels_(channels)
    {
    }
    void onUnhandledChange(const EngineChangeSet*) override { }
    uint32_t channelTypes() const override { return channels_; }
    void setChannelTypes(uint32_t channels) { channels_ = channels; }

private:
    uint32_t channels_;
};

// A node that reads input 0; its traits are set by the test.
class TestNode : public EngineDagNodeBase
{
public:
    TestNode(EngineCompositingBase* owner, uint32_t channel, uint32_t traits = 0)
        : EngineDagNodeBase(owner, channel)
        , traits_(traits)
    {
    }
    uint32_t jobTraits() const override { return traits_; }
    void createTileRenderer(EngineNodeRenderContext&) override { ++renderers; }
    bool usesInput(uint32_t index) const override { return index != unusedInput; }
    void setTraits(uint32_t traits) { traits_ = traits; }

    uint32_t unusedInput = 0xFFFFFFFFu;
    int renderers = 0;

private:
    uint32_t traits_;
};

// A compositing kind with one node per branch: input bridge -> node -> output bridge.
class TestCompositing : public EngineCompositingBase
{
public:
    class Branch : public DagBranch
    {
    public:
        Branch(TestCompositing& owner, uint32_t channel)
            : DagBranch(owner, channel)
            , node(&owner, channel)
        {
            node.input(0).connect(inputBridge.asPin());
            outputBridge.asLink()->connect(&node);
            owner.ensureParentBranch(channel);
        }
        void update(EngineChannelChange& change) override
        {
            updates.push_back(change);
            node.invalidateChannels(change);
        }
        TestNode node; // after the bridges of the base: destroyed before them
        std::vector<EngineChannelChange> updates;
    };

    TestCompositing(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
        : EngineCompositingBase(parent, snapshot)
    {
    }
    void onUnhandledChange(const EngineChangeSet*) override { pushChange(MemberChange(0, -1, this)); }
    DagBranch* createBranch(uint32_t channel) override { return new Branch(*this, channel); }
    int32_t channelMode(const EngineCompositingBase* child) const override
    {
        return mode ? mode : EngineCompositingBase::channelMode(child);
    }
    Branch& branch(uint32_t channel) { return static_cast<Branch&>(*branchFor(channel)); }

    int32_t mode = 0;
};

// A stack that orders the compositing objects given to it and chains them per channel like the real stacks.
class TestStack : public TestCompositing
{
public:
    using TestCompositing::TestCompositing;
    void setItems(std::vector<EngineCompositingBase*> items)
    {
        items_ = std::move(items);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            items_[i]->setIndexInStack(int32_t(i));
        }
    }
    void visitItems(EngineItemVisitor visitor, uint32_t first, uint32_t end) override
    {
        for (uint32_t i = first; i < end && i < items_.size(); ++i) {
            visitor(*items_[i]);
        }
    }

private:
    std::vector<EngineCompositingBase*> items_;
};

// The update step of the back end, reduced to what the tree needs: commit walk over dirty objects in key
// order, then every pending node evaluated upstream first (the list grows behind the cursor), then the
// pending list is emptied.
// A document with one bare compositing owner whose nodes the tests wire by hand.
struct TestGraph
{
    std::unique_ptr<PaintData::DataObjectBase> docSnap = snapshotWithUid(1);
    std::unique_ptr<PaintData::DataObjectBase> ownerSnap = snapshotWithUid(2);
    FakeDocument doc { docSnap.get() };
    TestCompositing owner { &doc, ownerSnap.get() };

    std::unique_ptr<TestNode> node(uint32_t traits = 0, uint32_t channel = 0)
    {
        return std::make_unique<TestNode>(&owner, channel, traits);
    }
    void settle()
    {
        for (EngineDagNodeBase& n : doc.dirtyNodes()) {
            n.evaluate(0);
        }
        while (!doc.dirtyNodes().empty()) {
            doc.dirtyNodes().front().leavePendingList();
        }
    }
    std::size_t pendingCount() { return std::size_t(std::distance(doc.dirtyNodes().begin(), doc.dirtyNodes().end())); }
};

inline void commitWalk(EngineObjectBase& object, EngineUpdateContext& context)
{
    commitDirtySubtree(object, context);
}

inline void orderUpstreamFirst(EngineDagNodeBase& node, std::vector<EngineDagNodeBase*>& order)
{
    if (node.orderMark() != -1) {
        return;
    }
    node.setOrderMark(-2);
    for (std::size_t i = 0; i < node.inputCount(); ++i) {
        EngineDagNodeInput* in = node.existingInput(uint32_t(i));
        EngineDagNodeBase* up = in ? upstreamNode(*in) : nullptr;
        if (up && up->invalidation() != -1) {
            orderUpstreamFirst(*up, order);
        }
    }
    node.setOrderMark(int64_t(order.size()));
    order.push_back(&node);
}

inline void runUpdate(EngineObjectBase& root, EngineTreeRoot& tree, EngineUpdateContext& context)
{
    ++context.update;
    commitWalk(root, context);
    EngineDagPendingList& pending = tree.dirtyNodes();
    for (;;) {
        std::vector<EngineDagNodeBase*> order;
        for (EngineDagNodeBase& node : pending) {
            if (node.invalidation() != -1) {
                orderUpstreamFirst(node, order);
            }
        }
        if (order.empty()) {
            break;
        }
        for (EngineDagNodeBase* node : order) {
            node->setOrderMark(-1);
        }
        for (EngineDagNodeBase* node : order) {
            node->evaluate(context.update);
        }
    }
    while (!pending.empty()) {
        pending.front().leavePendingList();
    }
}

} // namespace Qvx::PaintEngine::Testing
