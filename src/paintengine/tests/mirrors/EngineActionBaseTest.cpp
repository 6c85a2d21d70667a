// The action base: which bridge leaves each branch, how the selection's mask reaches every branch (also when
// the selection node registers later), and whether an instance copy paints into another texture set. Changes
// go through the member table as the back end applies them.
#include "paintengine/src/mirrors/EngineActionBase.h"

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"
#include "paintengine/tests/support/EngineTestDoubles.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Testing::FakeDocument;
using Testing::TestCompositing;
using Testing::TestNode;

// An action kind made for the tests: per channel one node between the branch input and the result bridge.
class TestAction : public EngineActionBase
{
public:
    class Branch : public EngineActionBase::DagBranch
    {
    public:
        Branch(TestAction& owner, uint32_t channel)
            : DagBranch(owner, channel)
            , node(&owner, channel)
        {
            node.input(0).connect(inputBridge.asPin());
            resultBridge.asLink()->connect(&node);
        }
        void update(EngineChannelChange& change) override { node.invalidateChannels(change); }
        TestNode node; // after the bridges: destroyed before them
    };

    using EngineActionBase::EngineActionBase;
    DagBranch* createBranch(uint32_t channel) override
    {
        ++branchesMade;
        return new Branch(*this, channel);
    }
    Branch& branch(uint32_t channel) { return static_cast<Branch&>(*branchFor(channel)); }
    int branchesMade = 0;
};

// A document, a texture set with one material stack, a stack of actions under it; each action's branch
// input reads a node of its own that stands for everything below the action.
struct ActionScene
{
    EngineObjectRegistry registry;
    EngineObjectContext context { &registry, nullptr };
    std::vector<std::unique_ptr<PaintData::DataObjectBase>> snapshots;
    std::unique_ptr<FakeDocument> doc;
    std::vector<std::unique_ptr<EngineObjectBase>> owned; // destroyed last first
    TestCompositing* stack = nullptr;

    ActionScene()
    {
        doc = std::make_unique<FakeDocument>(keep(Testing::snapshotWithUid(1)));
        stack = addTextureSet(10);
    }
    ~ActionScene()
    {
        while (!owned.empty())
            owned.pop_back();
        registry.clear();
    }
    PaintData::DataObjectBase* keep(std::unique_ptr<PaintData::DataObjectBase> s)
    {
        snapshots.push_back(std::move(s));
        return snapshots.back().get();
    }
    template <typename T> T* add(std::unique_ptr<T> o, bool enter = true)
    {
        T* raw = o.get();
        owned.push_back(std::move(o));
        if (enter)
            registry.insert(raw, context);
        return raw;
    }
    // A texture set (uid), its material stack (uid + 1) and an action stack (uid + 2); returns the stack.
    TestCompositing* addTextureSet(uint64_t uid)
    {
        auto* material = add(std::make_unique<EngineMaterial>(doc.get(), keep(material_(uid))), false);
        auto* materialStack
            = add(std::make_unique<EngineMaterialStack>(material, keep(materialStack_(uid + 1))), false);
        return add(std::make_unique<TestCompositing>(materialStack, keep(Testing::snapshotWithUid(uid + 2))));
    }
    static std::unique_ptr<PaintData::DataObjectBase> material_(uint64_t uid)
    {
        auto m = std::make_unique<PaintData::DataMaterial>();
        m->uid = uid;
        return m;
    }
    static std::unique_ptr<PaintData::DataObjectBase> materialStack_(uint64_t uid)
    {
        auto m = std::make_unique<PaintData::DataMaterialStack>();
        m->uid = uid;
        return m;
    }
    static std::unique_ptr<PaintData::DataActionBase> actionData(
        uint64_t uid, bool enabled, uint32_t channelTypes, uint64_t selection = 0)
    {
        auto a = std::make_unique<PaintData::DataActionBase>();
        a->uid = uid;
        a->enabled = enabled;
        a->channelTypes = channelTypes;
        a->selection.uid = selection;
        return a;
    }
    // An action (registered, so its table has followed the selection) with `salt` as its instancing key.
    TestAction* addAction(EngineObjectBase* parent, std::unique_ptr<PaintData::DataActionBase> data, uint64_t salt = 0)
    {
        auto a = std::make_unique<TestAction>(parent, keep(std::move(data)));
        if (salt)
            a->setKey(salt);
        return add(std::move(a));
    }
    // A compositing object registered under uid; a selection node when its snapshot is one.
    TestCompositing* addSelection(uint64_t uid, bool isSelectionNode = true, uint64_t salt = 0)
    {
        std::unique_ptr<PaintData::DataObjectBase> s;
        if (isSelectionNode)
            s = std::make_unique<PaintData::DataSelectionNode>();
        else
            s = std::make_unique<PaintData::DataObjectBase>();
        s->uid = uid;
        auto o = std::make_unique<TestCompositing>(stack->parent(), keep(std::move(s)));
        if (salt)
            o->setKey(salt);
        return add(std::move(o));
    }
    // The commit of one field of `action`, holding the new values in `edited`.
    void commit(TestAction& action, const PaintData::DataActionBase& edited, uint32_t field)
    {
        const MemberEntry entry { PaintData::DataActionBase::staticDescriptor(), field };
        action.applyChanges(context, nullptr, &entry, 1, edited);
    }
    const PaintData::DataActionBase& data(const TestAction& a) { return *a.action(); }
};

// What a reader of the branch output sees: the action's own node, or what lies below it.
EngineDagNodeBase* outputSource(TestAction::Branch& b)
{
    return upstreamNode(b.outputBridge.asPin());
}

EngineDagPinBase* selectionOutput(TestCompositing& selection)
{
    return selection.channelPin(0).second->asPin();
}

TEST(EngineActionBase, BranchOutputFollowsThePassThroughRule)
{
    struct Case
    {
        bool enabled;
        uint32_t channelTypes;
        uint32_t channel;
        bool result;
    };
    const Case cases[] = {
        { true, 0x0, 0x0, true }, // channel 0 takes the result whatever the mask holds
        { true, 0x12, 0x0, true },
        { false, 0x0, 0x0, false },
        { true, 0x12, 0x2, true },
        { true, 0x12, 0x10, true },
        { true, 0x12, 0x1, false },
        { true, 0x0, 0x1, false },
        { false, 0x12, 0x2, false },
        { true, 0xFFFFFFFFu, 0x80000000u, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "enabled " << c.enabled << " types " << c.channelTypes << " channel " << c.channel);
        ActionScene s;
        TestAction* a = s.addAction(s.stack, ActionScene::actionData(100, c.enabled, c.channelTypes));
        TestNode below(s.stack, c.channel);
        TestAction::Branch& b = a->branch(c.channel);
        b.inputBridge.asLink()->connect(&below);
        EXPECT_EQ(outputSource(b), c.result ? static_cast<EngineDagNodeBase*>(&b.node) : &below);
        EXPECT_EQ(b.passesThrough(), !c.result);
        // The parent compositing object has a branch of the same channel.
        EXPECT_EQ(s.stack->branches().count(c.channel), 1u);
    }
}

TEST(EngineActionBase, EnabledAndChannelTypesReconnectWithoutRebuildingBranches)
{
    ActionScene s;
    TestAction* a = s.addAction(s.stack, ActionScene::actionData(100, true, 0x2));
    TestNode below0(s.stack, 0);
    TestNode below2(s.stack, 2);
    TestAction::Branch& b0 = a->branch(0);
    TestAction::Branch& b2 = a->branch(2);
    b0.inputBridge.asLink()->connect(&below0);
    b2.inputBridge.asLink()->connect(&below2);
    ASSERT_EQ(a->branchesMade, 2);

    auto edited = ActionScene::actionData(100, false, 0x2);
    s.commit(*a, *edited, EngineActionBase::Enabled);
    EXPECT_FALSE(s.data(*a).enabled);
    EXPECT_EQ(outputSource(b0), &below0);
    EXPECT_EQ(outputSource(b2), &below2);

    edited->enabled = true;
    s.commit(*a, *edited, EngineActionBase::Enabled);
    EXPECT_EQ(outputSource(b0), &b0.node);
    EXPECT_EQ(outputSource(b2), &b2.node);

    edited->channelTypes = 0x1;
    s.commit(*a, *edited, EngineActionBase::ChannelTypes);
    EXPECT_EQ(outputSource(b0), &b0.node);
    EXPECT_EQ(outputSource(b2), &below2);
    EXPECT_EQ(a->branchesMade, 2);
    EXPECT_EQ(&a->branch(0), &b0);
}

TEST(EngineActionBase, TagsChangeNothing)
{
    ActionScene s;
    TestCompositing* sel = s.addSelection(50);
    TestAction* a = s.addAction(s.stack, ActionScene::actionData(100, true, 0x2, 50));
    TestNode below(s.stack, 2);
    TestAction::Branch& b = a->branch(2);
    b.inputBridge.asLink()->connect(&below);
    s.doc->discardPendingNodes();

    auto edited = ActionScene::actionData(100, true, 0x2, 50);
    edited->tags = 7;
    s.commit(*a, *edited, EngineActionBase::Tags);
    EXPECT_EQ(s.data(*a).tags, 7u);
    EXPECT_EQ(outputSource(b), &b.node);
    EXPECT_EQ(b.maskBridge.pin(), selectionOutput(*sel));
    EXPECT_TRUE(s.doc->dirtyNodes().empty());
    EXPECT_EQ(a->keepMask(), -1); // nothing pushed
}

TEST(EngineActionBase, MaskLinksFollowTheSelectionThroughTheRegistry)
{
    ActionScene s;
    TestCompositing* first = s.addSelection(50);
    TestAction* a = s.addAction(s.stack, ActionScene::actionData(100, true, 0x2, 50));
    TestAction::Branch& b0 = a->branch(0);
    TestAction::Branch& b2 = a->branch(2);
    EXPECT_EQ(a->selectionListener().key(), 50u);
    EXPECT_EQ(b0.maskBridge.pin(), selectionOutput(*first));
    EXPECT_EQ(b2.maskBridge.pin(), selectionOutput(*first));

    // A uid nobody is registered under yet: both masks come loose.
    auto edited = ActionScene::actionData(100, true, 0x2, 60);
    s.commit(*a, *edited, EngineActionBase::Selection);
    EXPECT_EQ(a->selectionListener().key(), 60u);
    EXPECT_EQ(b0.maskBridge.pin(), nullptr);
    EXPECT_EQ(b2.maskBridge.pin(), nullptr);

    // The selection node registers later: the listener reconnects every branch.
    TestCompositing* later = s.addSelection(60);
    EXPECT_EQ(b0.maskBridge.pin(), selectionOutput(*later));
    EXPECT_EQ(b2.maskBridge.pin(), selectionOutput(*later));

    // It leaves the registry: the masks come loose again.
    s.registry.removeSubtree(later, s.context);
    EXPECT_EQ(b0.maskBridge.pin(), nullptr);

    // Selection 0: nothing is followed and nothing is connected.
    edited->selection.uid = 50;
    s.commit(*a, *edited, EngineActionBase::Selection);
    EXPECT_EQ(b0.maskBridge.pin(), selectionOutput(*first));
    edited->selection.uid = 0;
    s.commit(*a, *edited, EngineActionBase::Selection);
    EXPECT_EQ(a->selectionListener().key(), 0u);
    EXPECT_FALSE(a->selectionListener().isLinked());
    EXPECT_EQ(b0.maskBridge.pin(), nullptr);
    EXPECT_EQ(b2.maskBridge.pin(), nullptr);
}

TEST(EngineActionBase, OnlyASelectionNodeGivesAMask)
{
    ActionScene s;
    s.addSelection(50, false); // a compositing object, but not a selection node
    TestAction* a = s.addAction(s.stack, ActionScene::actionData(100, true, 0x2, 50));
    EXPECT_NE(a->selectionListener().target(), nullptr);
    EXPECT_EQ(a->selectionPin(), nullptr);
    EXPECT_EQ(a->branch(0).maskBridge.pin(), nullptr);
}

TEST(EngineActionBase, AnInstanceFollowsTheSelectionUnderItsOwnKey)
{
    ActionScene s;
    const uint64_t salt = 0x5A17u;
    TestCompositing* bare = s.addSelection(50);
    TestCompositing* salted = s.addSelection(50, true, salt);
    TestAction* a = s.addAction(s.stack, ActionScene::actionData(100, true, 0x2, 50), salt);
    EXPECT_EQ(a->selectionListener().key(), 50u ^ a->key());
    EXPECT_EQ(a->branch(0).maskBridge.pin(), selectionOutput(*salted));
    EXPECT_NE(a->branch(0).maskBridge.pin(), selectionOutput(*bare));
}

TEST(EngineActionBase, DestroyingTheActionLeavesTheSelectionEntry)
{
    ActionScene s;
    TestAction* a = s.addAction(s.stack, ActionScene::actionData(100, true, 0x2, 60));
    a->branch(0);
    s.registry.removeSubtree(a, s.context);
    for (auto& o : s.owned)
        if (o.get() == a)
            o.reset();
    // Registering the selection now must call nobody.
    TestCompositing* later = s.addSelection(60);
    EXPECT_EQ(s.registry.find(60), later);
}

TEST(EngineActionBase, InstanceInOtherMaterial)
{
    ActionScene s;
    TestCompositing* otherStack = s.addTextureSet(20);
    const uint64_t salt = 0x77u;
    TestAction* master = s.addAction(s.stack, ActionScene::actionData(100, true, 0x2));
    TestAction* sameSet = s.addAction(s.stack, ActionScene::actionData(100, true, 0x2), salt);
    TestAction* otherSet = s.addAction(otherStack, ActionScene::actionData(100, true, 0x2), salt + 1);
    EXPECT_FALSE(master->isInstanceInOtherMaterial(s.context));
    EXPECT_FALSE(sameSet->isInstanceInOtherMaterial(s.context));
    EXPECT_TRUE(otherSet->isInstanceInOtherMaterial(s.context));

    // No object under the bare uid, or one that is not an action.
    TestAction* orphan = s.addAction(otherStack, ActionScene::actionData(200, true, 0x2), salt);
    EXPECT_FALSE(orphan->isInstanceInOtherMaterial(s.context));
    s.addSelection(300, false);
    TestAction* overOther = s.addAction(otherStack, ActionScene::actionData(300, true, 0x2), salt);
    EXPECT_FALSE(overOther->isInstanceInOtherMaterial(s.context));
}

} // namespace
} // namespace Qvx::PaintEngine
