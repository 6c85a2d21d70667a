// Selection nodes under a texture set's material stack, built and edited through the factory and member tables
// as the back end does: where each node starts (a root's constant, a child's parent), its actions in channel
// 0, and the actions that read it through their selection.

#include "paintengine/src/mirrors/EngineSelectionNode.h"

#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"
#include "paintengine/tests/support/StrokeMirrorFixture.h"

#include <array>

namespace Qvx::PaintEngine::Test {
namespace {

// Layer actions are looked at in this channel, whereas selection nodes do their work in channel 0.
constexpr uint32_t kBase = DataChannelType_BaseColor;

class SelectionNodeTest : public ::testing::Test
{
protected:
    SelectionNodeTest()
        : doc({ DataChannelType_BaseColor })
        , engine(registerPaintLayerRows)
    {
    }
    // A negative count leaves the node with no action stack at all, which is not the same as 0, an
    // empty stack.
    std::unique_ptr<DataSelectionNode> node(DataMaskInitial initial, int actions)
    {
        auto n = std::make_unique<DataSelectionNode>();
        n->uid = doc.uid++;
        n->maskInitial = initial;
        if (actions >= 0)
            n->actions.reset(makeActionStack(doc.uid, actions));
        return n;
    }
    DataMaterialStack& materialStack() const { return *doc.source->materials[0]->stacks[0]; }
    // A root of `initial` holding one child; both without actions unless asked.
    void build(DataMaskInitial initial, int rootActions = -1, int childActions = -1)
    {
        // Uids are noted before each node is moved into its owner, since the local pointer is
        // empty afterwards. The document is handed to the engine last, when the tree is complete,
        // so these edits need no commit.
        auto root = node(initial, rootActions);
        auto child = node(DataMaskInitial_None, childActions);
        childUid = child->uid;
        root->children.pushBack(std::move(child));
        rootUid = root->uid;
        materialStack().selections.pushBack(std::move(root));
        doc.layer().enabled = true;
        doc.layer().actions.reset(makeActionStack(doc.uid, 1));
        engine.setDocument(*doc.source);
    }
    // Looked up by uid at each call and not kept, so a test that rebuilds the document or deletes
    // a node does not hold on to an old mirror.
    EngineSelectionNode* root() const { return engine.mirror<EngineSelectionNode>(rootUid); }
    EngineSelectionNode* child() const { return engine.mirror<EngineSelectionNode>(childUid); }
    DataSelectionNode& rootData() const { return *materialStack().selections[0]; }
    // Gives -1 in all four places when the node is null or no uniform. No test expects that value,
    // so a wrong node fails the comparison and does not crash.
    static std::array<float, 4> valueOf(EngineDagNodeBase* node)
    {
        auto* uniform = dynamic_cast<EngineDagNodeUniform*>(node);
        if (!uniform)
            return { -1, -1, -1, -1 };
        return { uniform->value[0], uniform->value[1], uniform->value[2], uniform->value[3] };
    }

    // Declared before the engine and so destroyed after it, because the engine is given this
    // document's source.
    PaintLayerDocument doc;
    MirrorHarness engine;
    uint64_t rootUid = 0, childUid = 0;
};

TEST_F(SelectionNodeTest, ARootStartsFromItsConstantAndAChildFromItsParent)
{
    struct Row
    {
        const char* name;
        DataMaskInitial initial;
        std::array<float, 4> value;
    };
    const Row rows[] = {
        { "all", DataMaskInitial_All, { 1, 1, 1, 1 } },
        { "none", DataMaskInitial_None, { 0, 0, 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh document; building again into the old one would append a second
        // root to the same stack.
        doc = PaintLayerDocument({ DataChannelType_BaseColor });
        build(row.initial);
        ASSERT_NE(root(), nullptr);
        ASSERT_NE(child(), nullptr);
        EXPECT_EQ(root()->parentSelection(), nullptr);
        EXPECT_EQ(child()->parentSelection(), root());
        EXPECT_EQ(root()->initialSource(), nullptr); // made with the first branch
        EXPECT_EQ(child()->channelMode(nullptr), 1);
        // Asking the child for its pin also makes the root's branch, and with it the constant that
        // was still null just above. The second pin of the pair is the output.
        EngineDagPinBase* childOut = child()->channelPin(0).second;
        ASSERT_NE(root()->initialSource(), nullptr);
        EXPECT_EQ(upstreamNode(childOut), root()->initialSource());
        EXPECT_EQ(upstreamNode(root()->channelPin(0).second), root()->initialSource());
        EXPECT_EQ(valueOf(root()->initialSource()), row.value);
        // The child makes no constant of its own; what comes out of it is the root's.
        EXPECT_EQ(child()->initialSource(), nullptr);
        EXPECT_EQ(child()->selectionBranch(0)->inputBridge.pin(), nullptr);
    }
}

TEST_F(SelectionNodeTest, ActionsRunInChannelZeroOverTheStart)
{
    // Two actions on the root and one on the child give the chain constant, first, second, child
    // action, child output. The checks walk it backwards from the outputs.
    build(DataMaskInitial_All, 2, 1);
    // Taken before the branches are inspected, as asking for the pin is what makes them, and kept
    // to show below that the same output pin follows the removal.
    const EngineCompositingBase::BridgePair rootPins = root()->channelPin(0);
    EngineStackActions* actions = root()->selectionActions();
    ASSERT_NE(actions, nullptr);
    auto* first = static_cast<TestAction*>(actions->items()[0].get());
    auto* second = static_cast<TestAction*>(actions->items()[1].get());
    EXPECT_EQ(upstreamNode(rootPins.second), &second->branch(0)->node);
    EXPECT_EQ(upstreamNode(first->branch(0)->node.input(0).pin()), root()->initialSource());
    auto* childAction = static_cast<TestAction*>(child()->selectionActions()->items()[0].get());
    EngineDagPinBase* childOut = child()->channelPin(0).second;
    ASSERT_NE(childAction->branch(0), nullptr);
    EXPECT_EQ(upstreamNode(childOut), &childAction->branch(0)->node);
    // The child starts from the root's result after both actions, not from the root's constant.
    EXPECT_EQ(upstreamNode(childAction->branch(0)->node.input(0).pin()), &second->branch(0)->node);

    // Actions removed: the start goes through unchanged.
    rootData().actions.reset();
    // Editing the data alone does not reach the mirror; the commit names the changed member.
    engine.commit(rootData(), EngineSelectionNode::Actions);
    EXPECT_EQ(root()->selectionActions(), nullptr);
    EXPECT_EQ(upstreamNode(rootPins.second), root()->initialSource());
}

TEST_F(SelectionNodeTest, ARootsNewStartValueInvalidatesItAndAChildsChangesNothing)
{
    build(DataMaskInitial_All);
    rootData().maskInitial = DataMaskInitial_None; // before any branch: read when the constant is made
    engine.commit(rootData(), EngineSelectionNode::MaskInitial);
    EXPECT_EQ(root()->initialSource(), nullptr);
    // The first request makes the constant, which by now reads the edited value and gives 0, not
    // the 1 it was built with.
    child()->channelPin(0);
    EXPECT_EQ(valueOf(root()->initialSource()), (std::array<float, 4> { 0, 0, 0, 0 }));
    // Brings the constant to -1, nothing pending, so that any later invalidation can be told from
    // the one it was created with.
    engine.settle();
    ASSERT_EQ(root()->initialSource()->invalidation(), -1);

    DataSelectionNode& childData = *rootData().children[0];
    // A child takes its start from its parent, so this value must neither touch the root's
    // constant nor make one for the child.
    childData.maskInitial = DataMaskInitial_All;
    engine.commit(childData, EngineSelectionNode::MaskInitial);
    EXPECT_EQ(root()->initialSource()->invalidation(), -1);
    EXPECT_EQ(child()->initialSource(), nullptr);

    rootData().maskInitial = DataMaskInitial_All;
    // The constant exists this time, so the commit has to write the new value into it and also
    // invalidate it.
    engine.commit(rootData(), EngineSelectionNode::MaskInitial);
    EXPECT_EQ(valueOf(root()->initialSource()), (std::array<float, 4> { 1, 1, 1, 1 }));
    EXPECT_NE(root()->initialSource()->invalidation(), -1);
}

TEST_F(SelectionNodeTest, AnActionNamingANodeReadsItsMaskUntilTheNodeGoes)
{
    build(DataMaskInitial_All);
    DataActionBase& actionData = *doc.layer().actions->items[0];
    // Set after the document was handed over, hence the commit of Selection below.
    actionData.selection.uid = childUid;
    auto* action = engine.mirror<TestAction>(actionData.uid);
    ASSERT_NE(action, nullptr);
    engine.commit(actionData, EngineActionBase::Selection);
    EngineLayerColor* layer = engine.mirror<EngineLayerColor>(doc.layer().uid);
    // Requesting the layer's pin makes the action's branch in this channel, and the mask is linked
    // on that branch.
    layer->contentStack()->channelPin(kBase);
    ASSERT_NE(action->branch(kBase), nullptr);
    EXPECT_EQ(action->branch(kBase)->maskBridge.pin(), child()->channelPin(0).second);
    // The child has no actions, so the walk passes through it to the root's constant.
    EXPECT_EQ(upstreamNode(&action->branch(kBase)->maskBridge), root()->initialSource());

    // The child deleted: it leaves the registry and the action's mask is unlinked.
    rootData().children.clear();
    // The action's data still names the deleted uid; only the link in the graph goes, leaving a
    // null pin.
    engine.commit(rootData(), EngineSelectionNode::Children);
    EXPECT_EQ(engine.registry.find(childUid), nullptr);
    EXPECT_EQ(action->branch(kBase)->maskBridge.pin(), nullptr);
}

TEST(EngineSelectionNodeTable, ThreeEntriesOfTheSelectionNodesFields)
{
    const auto& table = EngineSelectionNode::Members::instance();
    EXPECT_EQ(table.size(), 3u);
    // No base table, so the three entries are the class's own and match its field count. A field
    // added to the class has to be reflected in both numbers.
    EXPECT_EQ(table.base(), nullptr);
    EXPECT_STREQ(table.documentClass()->name, "DataSelectionNode");
    EXPECT_EQ(table.documentClass()->fieldCount, 3u);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
