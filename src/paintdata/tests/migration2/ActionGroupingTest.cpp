// Step 17: the actions of every action stack move into a group action.

#include "StoredTrees.h"

using namespace StoredTrees;

namespace {

// An action built without tags has no "tags" member at all, which is not the same input as a
// stored 0. The table below uses both: "unmarked fill first" passes u(0), "unmarked fill first,
// marked tail" passes nothing, and both fills must count as unmarked.
DynamicValue action(const char* typeName, const char* label, DynamicValue tags = empty())
{
    DynamicValue a = dict(typeName, { { "label", bytes(label) } });
    if (!tags.isEmpty())
        a.member("tags") = tags;
    return a;
}

// Called with no actions it still stores an "items" member, so the "empty stack" case differs from
// the "stack without items" case, which builds the dictionary directly.
DynamicValue stackOf(std::initializer_list<DynamicValue> actions)
{
    return dict("DataStackActions", { { "items", list(actions) } });
}

// "G" for a group, else the label, with the tags when the action has some.
std::vector<std::string> shape(const DynamicValue& items)
{
    std::vector<std::string> result;
    for (const DynamicValue& item : *items.array()) {
        std::string text = item.typeName() == "DataActionGroup" ? "G" : bytesAt(item, "label");
        // The tags of a group are not shown, so "G" stands for a group whatever its tags are. For
        // the other actions they are part of the text because the step may clear the low bit: a
        // stored 3 that comes out as 2 reads "fill:2".
        if (item.typeName() != "DataActionGroup" && item.hasMember("tags"))
            text += ":" + std::to_string(item.memberAt("tags").value<std::uint32_t>());
        result.push_back(text);
    }
    return result;
}

// Both stacks have the same class. The member name is all that tells the step which one paints
// channels and which one is the mask.
DynamicValue layerWith(DynamicValue actions, DynamicValue maskActions)
{
    return dict("DataLayerColor", { { "actions", actions }, { "maskActions", maskActions } });
}

using Shape = std::vector<std::string>;

} // namespace

// The two stacks are wrapped independently, each into one group that keeps the order of its
// actions.
TEST(ActionGrouping, LayerAndMaskStacksAreWrappedIntoAGroup)
{
    DynamicValue root
        = layerWith(stackOf({ action("DataActionPaint", "paint"), action("DataActionFilterLevels", "levels") }),
            stackOf({ action("DataActionPaint", "mask paint") }));
    runStep(17, root);

    const DynamicValue& items = at(at(root, "actions"), "items");
    ASSERT_EQ(shape(items), Shape { "G" });
    const DynamicValue& group = items.elementAt(0);
    EXPECT_EQ(shape(at(at(group, "subStack"), "items")), (Shape { "paint", "levels" }));
    EXPECT_EQ(at(group, "subStack").typeName(), "DataStackActions");
    EXPECT_EQ(uintAt(group, "channelTypes"), 0xFFFFFFFFu);
    EXPECT_TRUE(sameTree(at(group, "label"), bytes("")));
    EXPECT_TRUE(sameTree(at(group, "enabled"), b(true)));
    EXPECT_TRUE(sameTree(at(group, "selection"), ref(0)));
    EXPECT_TRUE(sameTree(at(group, "tags"), u(0)));
    // One entry for each bit from 0x1 to 0x800000, all with mode 25. The list ends at bit 23 here;
    // the entries 0x1000000 and 0x2000000 are added to groups by step 26.
    std::vector<std::pair<std::uint32_t, std::int32_t>> passthrough;
    for (std::uint32_t bit = 0; bit < 24; ++bit)
        passthrough.emplace_back(1u << bit, 25);
    EXPECT_EQ(blendings(at(group, "perChannelBlending")), passthrough);

    // The mask's group paints no channel of its own.
    const DynamicValue& maskItems = at(at(root, "maskActions"), "items");
    ASSERT_EQ(shape(maskItems), Shape { "G" });
    EXPECT_EQ(uintAt(maskItems.elementAt(0), "channelTypes"), 0u);
    EXPECT_EQ(shape(at(at(maskItems.elementAt(0), "subStack"), "items")), Shape { "mask paint" });
}

// Two rules meet here. An action is marked when the low bit of its tags is set. An unmarked fill
// in first place keeps the stack from being grouped. Otherwise the unbroken run of marked actions
// at the end stays behind the group and the rest goes into it. Tail actions lose their mark even
// without a group, so tags 1 become 0 and 5 becomes 4, while a marked action before an unmarked
// one keeps its 1.
TEST(ActionGrouping, FillsAndMarkedTrailingActions)
{
    const struct
    {
        const char* name;
        DynamicValue stack;
        Shape items;
        Shape grouped;
    } cases[] = {
        { "empty stack", stackOf({}), { "G" }, {} },
        { "stack without items", dict("DataStackActions"), { "G" }, {} },
        { "unmarked fill first",
            stackOf({ action("DataActionFill", "fill", u(0)), action("DataActionPaint", "paint") }),
            { "fill:0", "paint" }, {} },
        { "marked fill first", stackOf({ action("DataActionFill", "fill", u(1)), action("DataActionPaint", "paint") }),
            { "G" }, { "fill:1", "paint" } },
        { "marked tail",
            stackOf({ action("DataActionPaint", "paint"), action("DataActionFilterLevels", "filter", u(1)),
                action("DataActionFill", "fill", u(3)) }),
            { "G", "filter:0", "fill:2" }, { "paint" } },
        { "every action marked",
            stackOf({ action("DataActionPaint", "a", u(1)), action("DataActionPaint", "b", u(5)) }),
            { "G", "a:0", "b:4" }, {} },
        { "unmarked fill first, marked tail",
            stackOf({ action("DataActionFill", "fill"), action("DataActionPaint", "paint", u(1)) }),
            { "fill", "paint:0" }, {} },
        { "marked action before the last",
            stackOf({ action("DataActionPaint", "a", u(1)), action("DataActionPaint", "b") }), { "G" },
            { "a:1", "b" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicValue root = dict("DataLayerColor", { { "actions", c.stack } });
        runStep(17, root);
        const DynamicValue& items = at(at(root, "actions"), "items");
        EXPECT_EQ(shape(items), c.items);
        // Only a group has a "subStack" to look into. Every case expects at least one item, so
        // front() is valid.
        if (c.items.front() == "G") {
            EXPECT_EQ(shape(at(at(items.elementAt(0), "subStack"), "items")), c.grouped);
        }
    }
}

// The step changes its tree in place, so it runs on root while the const tree stays as the
// expected result.
TEST(ActionGrouping, StacksThatAreNotWrapped)
{
    // The sub-stack of a group already is a group's content.
    const DynamicValue grouped
        = dict("DataActionGroup", { { "subStack", stackOf({ action("DataActionPaint", "p") }) } });
    DynamicValue root = grouped;
    runStep(17, root);
    EXPECT_TRUE(sameTree(root, grouped));

    // A stack at the root has no owner to tell its kind: left as stored.
    const DynamicValue alone = stackOf({ action("DataActionPaint", "p") });
    root = alone;
    runStep(17, root);
    EXPECT_TRUE(sameTree(root, alone));

    // Items that are not a list are left as stored.
    const DynamicValue odd = dict("DataLayerColor", { { "actions", dict("DataStackActions", { { "items", u(1) } }) } });
    root = odd;
    runStep(17, root);
    EXPECT_TRUE(sameTree(root, odd));
}

// A null first slot is not taken for a fill, and a null last slot is not taken for a marked
// action. All three slots therefore move into the group at their old positions.
TEST(ActionGrouping, NullActionSlotsStayNull)
{
    DynamicValue root = dict("DataLayerColor",
        { { "actions",
            dict("DataStackActions", { { "items", list({ empty(), action("DataActionPaint", "p"), empty() }) } }) } });
    runStep(17, root);
    const DynamicValue& grouped = at(at(at(at(root, "actions"), "items").elementAt(0), "subStack"), "items");
    ASSERT_EQ(grouped.size(), 3u);
    EXPECT_TRUE(grouped.elementAt(0).isEmpty());
    EXPECT_TRUE(grouped.elementAt(2).isEmpty());
}

// The "actions" of a layer get a group for all channels, as the first test shows. Here either the
// owner or the member name differs, and each alone is enough for channel types 0. The inner stack
// also shows that the step reaches layers nested in other nodes.
TEST(ActionGrouping, StacksOutsideLayersGetGroupsThatPaintNoChannel)
{
    // A stack held by a selection node, and a layer stack held under another name.
    DynamicValue root = dict("DataSelectionNode",
        { { "actions", stackOf({ action("DataActionPaint", "p") }) },
            { "children",
                dict("DataLayerColor", { { "otherActions", stackOf({ action("DataActionPaint", "q") }) } }) } });
    runStep(17, root);
    EXPECT_EQ(uintAt(at(at(root, "actions"), "items").elementAt(0), "channelTypes"), 0u);
    EXPECT_EQ(uintAt(at(at(at(root, "children"), "otherActions"), "items").elementAt(0), "channelTypes"), 0u);
}
