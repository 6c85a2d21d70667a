// Step 28: a material stack gets its own copies of the selection nodes of other stacks that its actions select.

#include "StoredTrees.h"

#include <algorithm>

using namespace StoredTrees;

namespace {

// The children can be a list or a single node; step 28 treats the two differently, and the tests
// below pass both forms.
DynamicValue node(std::uint64_t uid, DynamicValue children = list())
{
    // The members besides uid and children are there to show that a copied node keeps them.
    return dict("DataSelectionNode",
        { { "uid", u64(uid) }, { "children", children }, { "maskInitial", e(1) }, { "actions", empty() } });
}

// An action refers to a node by uid alone, so whether the selection is foreign depends on which
// stack lists that node.
DynamicValue selecting(std::uint64_t actionUid, std::uint64_t selection)
{
    return dict("DataActionPaint", { { "uid", u64(actionUid) }, { "selection", ref(selection) } });
}

// A stack whose one layer holds the actions.
DynamicValue materialStack(
    std::uint64_t uid, std::initializer_list<DynamicValue> nodes, std::initializer_list<DynamicValue> actions)
{
    // The layer takes the stack's uid plus one. That counts when a test works out the largest uid:
    // a stack 30 brings a 31 even without actions.
    const DynamicValue layer = dict("DataLayerColor",
        { { "uid", u64(uid + 1) }, { "actions", dict("DataStackActions", { { "items", list(actions) } }) } });
    return dict("DataMaterialStack",
        { { "uid", u64(uid) }, { "selections", list(nodes) },
            { "stack", dict("DataStackLayers", { { "items", list({ layer }) } }) } });
}

// A test can raise the document's uid above the others, which fixes the first new uid: with 50,
// copies start at 51.
DynamicValue document(std::initializer_list<DynamicValue> stacks, std::uint64_t documentUid = 1)
{
    return dict("DataDocument",
        { { "uid", u64(documentUid) },
            { "materials", list({ dict("DataMaterial", { { "uid", u64(2) }, { "stacks", list(stacks) } }) }) } });
}

// The result refers into the given tree, so it should be fetched again after a step has run; a
// value to compare with later has to be copied first.
const DynamicValue& stackAt(const DynamicValue& root, std::size_t index)
{
    return at(at(root, "materials").elementAt(0), "stacks").elementAt(index);
}

const DynamicValue& actionsOf(const DynamicValue& stack)
{
    const DynamicValue& layer = at(at(stack, "stack"), "items").elementAt(0);
    return at(at(layer, "actions"), "items");
}

std::vector<std::uint64_t> selectionsOf(const DynamicValue& stack)
{
    std::vector<std::uint64_t> result;
    for (const DynamicValue& action : *actionsOf(stack).array())
        result.push_back(uidAt(action, "selection"));
    return result;
}

// Lists the top-level nodes of the stack; uids of child nodes do not appear here.
std::vector<std::uint64_t> nodeUids(const DynamicValue& stack)
{
    std::vector<std::uint64_t> result;
    for (const DynamicValue& n : *at(stack, "selections").array())
        result.push_back(uidAt(n));
    return result;
}

using Uids = std::vector<std::uint64_t>;

} // namespace

TEST(SharedSelection, ForeignNodeIsCopiedWithTheNextFreeUid)
{
    // The channel sits among the stacks just to bring in uid 100. It shows that the largest uid is
    // sought in the whole document, so the copy gets 101.
    DynamicValue root = document({ materialStack(10, { node(5) }, { selecting(11, 5) }),
        materialStack(20, {}, { selecting(21, 5) }), dict("DataChannel", { { "uid", u64(100) } }) });
    // This is a copy, not a reference, so it still holds the owning stack as it was before the
    // step.
    const DynamicValue owner = stackAt(root, 0);
    runStep(28, root);

    EXPECT_TRUE(sameTree(stackAt(root, 0), owner));
    const DynamicValue& user = stackAt(root, 1);
    // The assertion also guards the element access further down, which needs one node in the list.
    ASSERT_EQ(nodeUids(user), Uids { 101 });
    EXPECT_EQ(selectionsOf(user), Uids { 101 });
    // The copy keeps every other member of the node.
    DynamicValue expected = node(5);
    expected.member("uid") = u64(101);
    EXPECT_TRUE(sameTree(at(user, "selections").elementAt(0), expected));
}

TEST(SharedSelection, OneCopyPerSelectingStack)
{
    // Stack 20 selects node 5 twice and stack 30 once. The copies are made per stack and not per
    // action, so two new nodes are expected, not three.
    DynamicValue root = document({ materialStack(10, { node(5) }, {}),
        materialStack(20, {}, { selecting(21, 5), selecting(22, 5) }), materialStack(30, {}, { selecting(31, 5) }) });
    runStep(28, root);
    // Largest uid: the action 31.
    EXPECT_EQ(nodeUids(stackAt(root, 1)), Uids { 32 });
    // Both actions are redirected to the same copy.
    EXPECT_EQ(selectionsOf(stackAt(root, 1)), (Uids { 32, 32 }));
    EXPECT_EQ(nodeUids(stackAt(root, 2)), Uids { 33 });
    EXPECT_EQ(selectionsOf(stackAt(root, 2)), Uids { 33 });
}

TEST(SharedSelection, ChildChainIsCopiedWithItsAncestorWhicheverActionComesFirst)
{
    // In the second round the child is met before its parent, which must not lead to a separate
    // copy of the child.
    for (bool childFirst : { false, true }) {
        SCOPED_TRACE(childFirst ? "child selected first" : "parent selected first");
        const DynamicValue selectParent = selecting(21, 5);
        const DynamicValue selectChild = selecting(22, 6);
        // Node 6 is stored as the children value itself, not in a list; this is the form the step
        // follows down.
        DynamicValue root = document({ materialStack(10, { node(5, node(6)) }, {}),
                                         childFirst ? materialStack(20, {}, { selectChild, selectParent })
                                                    : materialStack(20, {}, { selectParent, selectChild }) },
            50);
        runStep(28, root);

        const DynamicValue& user = stackAt(root, 1);
        // One top-level copy, 51, is expected in either order, with the child's copy 52 inside it.
        // The parent is numbered first even if the child was selected first.
        ASSERT_EQ(nodeUids(user), Uids { 51 });
        EXPECT_EQ(uidAt(at(at(user, "selections").elementAt(0), "children")), 52u);
        // The selections keep the order of the actions, so the two expected lists differ although
        // the copied nodes are the same.
        EXPECT_EQ(selectionsOf(user), childFirst ? (Uids { 52, 51 }) : (Uids { 51, 52 }));
    }
}

TEST(SharedSelection, NodesOfAChildListAreRenumberedButNotFollowed)
{
    // Here the children of node 5 are a real list. The document uid 40 is the largest, so new uids
    // start at 41.
    DynamicValue root = document({ materialStack(10, { node(5, list({ node(6), node(7) })) }, {}),
                                     materialStack(20, {}, { selecting(21, 5), selecting(22, 6) }) },
        40);
    runStep(28, root);
    const DynamicValue& user = stackAt(root, 1);
    // The node 5 copy holds fresh copies of 6 and 7; the action on 6 gets a copy of its own.
    ASSERT_EQ(at(user, "selections").size(), 2u);
    const DynamicValue& copy5 = at(user, "selections").elementAt(0);
    // Which copy gets which number is left open. Sorting the four uids checks that they are
    // distinct and run from 41 to 44 without a gap.
    Uids all = { uidAt(copy5) };
    for (const DynamicValue& child : *at(copy5, "children").array())
        all.push_back(uidAt(child));
    all.push_back(uidAt(at(user, "selections").elementAt(1)));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (Uids { 41, 42, 43, 44 }));
    // The second action points to the separate copy of node 6, not to the one renumbered inside
    // the copy of node 5.
    EXPECT_EQ(selectionsOf(user), (Uids { uidAt(copy5), uidAt(at(user, "selections").elementAt(1)) }));
}

TEST(SharedSelection, CopiesAreAppendedInTheOrderTheNodesWereFound)
{
    // Many nodes make any hash order show; the copies must follow the stored order of the nodes.
    DynamicValue owner = materialStack(10, {}, {});
    DynamicValue user = materialStack(20, {}, {});
    for (std::uint64_t i = 0; i < 40; ++i) {
        // The uids fall from 1000 to 727, so a result sorted by uid would come out reversed and
        // fail as well.
        const std::uint64_t uid = 1000 - i * 7;
        owner.member("selections").append(node(uid));
        user.member("stack").member("items").elementAt(0).member("actions").member("items").append(
            selecting(2000 + i, uid));
    }
    DynamicValue root = document({ owner, user });
    runStep(28, root);
    Uids expected;
    for (std::uint64_t i = 0; i < 40; ++i)
        expected.push_back(2040 + i);
    // The actions reach up to 2039, so the first copy is 2040. Action i selects node i, which
    // makes the selections run through the same numbers as the nodes.
    EXPECT_EQ(nodeUids(stackAt(root, 1)), expected);
    EXPECT_EQ(selectionsOf(stackAt(root, 1)), expected);
}

TEST(SharedSelection, DocumentsWithoutForeignSelectionsAreLeftAsStored)
{
    // The first document selects nodes of the stack itself, the uid 0 and the unknown uid 999; the
    // second selects a node that no stack holds.
    const DynamicValue cases[] = {
        document({ materialStack(10, { node(5) }, { selecting(11, 5), selecting(12, 0) }),
            materialStack(20, { node(6) }, { selecting(21, 6), selecting(22, 999) }) }),
        document({ materialStack(10, {}, { selecting(11, 5) }) }),
        // A stack without uid is not indexed: its nodes are nobody's.
        document({ dict("DataMaterialStack", { { "selections", list({ node(5) }) } }),
            materialStack(20, {}, { selecting(21, 5) }) }),
    };
    for (const DynamicValue& stored : cases) {
        DynamicValue root = stored;
        runStep(28, root);
        // The comparison covers the whole tree, so it would also reveal an added empty member or a
        // changed uid.
        EXPECT_TRUE(sameTree(root, stored));
    }
}

TEST(SharedSelection, SelectionsThatCannotBeCopiedAreKept)
{
    // The selecting stack has no uid, or holds no selection list: no copy, the action keeps its selection.
    DynamicValue unindexed = materialStack(20, {}, { selecting(21, 5) });
    // The uid is removed after building, so the layer and its action remain and still select node
    // 5 of the first stack.
    unindexed.removeMember("uid");
    DynamicValue noList = materialStack(30, {}, { selecting(31, 5) });
    // The member exists but is a number, so there is no list to which a copy could be appended.
    noList.member("selections") = u(0);
    DynamicValue root = document({ materialStack(10, { node(5) }, {}), unindexed, noList });
    const DynamicValue stored = root;
    runStep(28, root);
    // Node 5 does exist and is foreign to both stacks, so an unchanged tree shows that the action
    // is not redirected when its stack cannot take the copy.
    EXPECT_TRUE(sameTree(root, stored));
}
