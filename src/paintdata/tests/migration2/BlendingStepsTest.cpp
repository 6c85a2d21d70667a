// The steps that extend the per-channel blending lists of fills, groups and layers.

#include "StoredTrees.h"
#include "data/src/DataException.h"

using namespace StoredTrees;

namespace {

using Entries = std::vector<std::pair<std::uint32_t, std::int32_t>>;

// The channel argument is a bit mask and may cover several channels: 0x3 covers bits 0 and 1 with
// one entry.
DynamicValue entry(std::uint32_t channel, std::int32_t mode)
{
    return dict(
        "DataBlending", { { "blendingMode", e(mode) }, { "channelTypes", u(channel) }, { "opacity", f(1.0f) } });
}

// Normal blending (mode 2) for the single bits first..last, in increasing order.
Entries normalForBits(std::uint32_t first, std::uint32_t last)
{
    // The shift is unsigned, so bit 31 gives 0x80000000 without overflow; last must not exceed 31.
    // Equal bounds give one entry: (1, 1) is just { 0x2, 2 }.
    Entries entries;
    for (std::uint32_t bit = first; bit <= last; ++bit)
        entries.emplace_back(1u << bit, 2);
    return entries;
}

// Keeps the order of the parts, so stored entries can be placed before the appended ones.
Entries joined(std::initializer_list<Entries> parts)
{
    Entries all;
    for (const Entries& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// Bits 0 to 22 are 0x1 to 0x400000. A fill without a list gets one, and a paint action gets none.
TEST(BlendingSteps, FillsGainNormalBlendingForTheTwentyThreeChannelsOfThen)
{
    DynamicValue root = dict("DataStackActions",
        { { "items",
            list(
                { dict("DataActionFill"), dict("DataActionFill", { { "perChannelBlending", list({ entry(0x1, 4) }) } }),
                    dict("DataActionPaint") }) } });
    runStep(10, root);

    const Entries expected = normalForBits(0, 22);
    const DynamicValue& items = at(root, "items");
    EXPECT_EQ(blendings(at(items.elementAt(0), "perChannelBlending")), expected);
    // Entries already there stay in front; duplicates are not looked for.
    Entries withOld = { { 0x1, 4 } };
    // Channel 0x1 now appears twice, first with its stored mode 4 and then with mode 2, for 24
    // entries in all.
    withOld.insert(withOld.end(), expected.begin(), expected.end());
    EXPECT_EQ(blendings(at(items.elementAt(1), "perChannelBlending")), withOld);
    EXPECT_FALSE(items.elementAt(2).hasMember("perChannelBlending"));
}

// The two new entries are bits 24 and 25, appended behind the stored one. Paint actions stay
// without a list.
TEST(BlendingSteps, DiffuseAndSpecularLevelEntriesForGroupsFillsAndLayers)
{
    for (const char* typeName : { "DataActionGroup", "DataActionFill", "DataLayerColor", "DataLayerGroup" }) {
        SCOPED_TRACE(typeName);
        DynamicValue root = dict(typeName, { { "perChannelBlending", list({ entry(0x2, 10) }) } });
        runStep(26, root);
        EXPECT_EQ(
            blendings(at(root, "perChannelBlending")), (Entries { { 0x2, 10 }, { 0x1000000, 2 }, { 0x2000000, 2 } }));
    }
    DynamicValue paint = dict("DataActionPaint");
    runStep(26, paint);
    EXPECT_FALSE(paint.hasMember("perChannelBlending"));
}

// Unlike step 10, step 42 looks at what is already covered, bit by bit across all masks. In
// "scattered bits", 0x5 and 0x80000000 cover bits 0, 2 and 31, so bit 1 and bits 3 to 30 are
// appended.
TEST(BlendingSteps, EveryChannelBitGetsAnEntryOnce)
{
    const struct
    {
        const char* name;
        DynamicValue stored;
        Entries expected;
    } cases[] = {
        { "two bits covered by one entry", list({ entry(0x3, 10) }),
            joined({ { { 0x3, 10 } }, normalForBits(2, 31) }) },
        { "scattered bits", list({ entry(0x5, 4), entry(0x80000000, 7) }),
            joined({ { { 0x5, 4 }, { 0x80000000, 7 } }, normalForBits(1, 1), normalForBits(3, 30) }) },
        { "empty list", list(), normalForBits(0, 31) },
        { "all bits covered", list({ entry(0xFFFF, 2), entry(0xFFFF0000, 4) }), { { 0xFFFF, 2 }, { 0xFFFF0000, 4 } } },
        { "no list at all", empty(), normalForBits(0, 31) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicValue root = dict("DataLayerGroup");
        // An empty value in the table means that the member is not stored at all, so the step has
        // to create the list.
        if (!c.stored.isEmpty())
            root.member("perChannelBlending") = c.stored;
        runStep(42, root);
        EXPECT_EQ(blendings(at(root, "perChannelBlending")), c.expected);
    }

    // The one-entry case by position: bits 2 to 31 are appended, in increasing order.
    DynamicValue layer = dict("DataLayerColor", { { "perChannelBlending", list({ entry(0x3, 10) }) } });
    runStep(42, layer);
    // This name hides the list() helper for the rest of the test.
    const DynamicValue& list = at(layer, "perChannelBlending");
    // One stored entry plus 30 appended ones. The stored entry takes two bits, so index i holds
    // bit i + 1 from index 1 on.
    ASSERT_EQ(list.size(), 31u);
    EXPECT_EQ(uintAt(list.elementAt(1), "channelTypes"), 0x4u);
    EXPECT_EQ(uintAt(list.elementAt(30), "channelTypes"), 0x80000000u);
}

// A missing list is created, but a member of another kind is an error, be it a number or a single
// blending entry that was not put into a list.
TEST(BlendingSteps, AListThatIsNotAListFailsTheStep)
{
    // Lifting such data would bind a tree with a lost blending list; the decode fails instead.
    DynamicValue fill = dict("DataActionFill", { { "perChannelBlending", u(3) } });
    EXPECT_THROW(runStep(10, fill), Qvx::DataException);
    DynamicValue layer = dict("DataLayerColor", { { "perChannelBlending", dict("DataBlending") } });
    EXPECT_THROW(runStep(26, layer), Qvx::DataException);
}
