// The steps that extend the per-channel blending lists of fills, groups and layers.

#include "StoredTrees.h"
#include "data/src/DataException.h"

using namespace StoredTrees;

namespace {

using Entries = std::vector<std::pair<std::uint32_t, std::int32_t>>;

DynamicValue entry(std::uint32_t channel, std::int32_t mode)
{
    return dict(
        "DataBlending", { { "blendingMode", e(mode) }, { "channelTypes", u(channel) }, { "opacity", f(1.0f) } });
}

} // namespace

TEST(BlendingSteps, FillsGainNormalBlendingForTheTwentyThreeChannelsOfThen)
{
    DynamicValue root = dict("DataStackActions",
        { { "items",
            list(
                { dict("DataActionFill"), dict("DataActionFill", { { "perChannelBlending", list({ entry(0x1, 4) }) } }),
                    dict("DataActionPaint") }) } });
    runStep(10, root);

    Entries expected;
    for (std::uint32_t bit = 0; bit < 23; ++bit)
        expected.emplace_back(1u << bit, 2);
    const DynamicValue& items = at(root, "items");
    EXPECT_EQ(blendings(at(items.elementAt(0), "perChannelBlending")), expected);
    // Entries already there stay in front; duplicates are not looked for.
    Entries withOld = { { 0x1, 4 } };
    withOld.insert(withOld.end(), expected.begin(), expected.end());
    EXPECT_EQ(blendings(at(items.elementAt(1), "perChannelBlending")), withOld);
    EXPECT_FALSE(items.elementAt(2).hasMember("perChannelBlending"));
}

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

TEST(BlendingSteps, EveryChannelBitGetsAnEntryOnce)
{
    const struct
    {
        const char* name;
        DynamicValue stored;
    } cases[] = {
        { "two bits covered by one entry", list({ entry(0x3, 10) }) },
        { "empty list", list() },
        { "all bits covered", list({ entry(0xFFFF, 2), entry(0xFFFF0000, 4) }) },
        { "no list at all", empty() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicValue root = dict("DataLayerGroup");
        if (!c.stored.isEmpty())
            root.member("perChannelBlending") = c.stored;
        const Entries before = c.stored.isArray() ? blendings(c.stored) : Entries {};
        std::uint32_t covered = 0;
        for (const auto& [channel, mode] : before)
            covered |= channel;

        runStep(42, root);

        Entries expected = before;
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            if (!(covered & (1u << bit)))
                expected.emplace_back(1u << bit, 2);
        }
        EXPECT_EQ(blendings(at(root, "perChannelBlending")), expected);
    }

    // The one-entry case spelled out: bits 2 to 31 are appended, in increasing order.
    DynamicValue layer = dict("DataLayerColor", { { "perChannelBlending", list({ entry(0x3, 10) }) } });
    runStep(42, layer);
    const DynamicValue& list = at(layer, "perChannelBlending");
    ASSERT_EQ(list.size(), 31u);
    EXPECT_EQ(uintAt(list.elementAt(1), "channelTypes"), 0x4u);
    EXPECT_EQ(uintAt(list.elementAt(30), "channelTypes"), 0x80000000u);
}

TEST(BlendingSteps, AListThatIsNotAListFailsTheStep)
{
    // Lifting such data would bind a tree with a lost blending list; the decode fails instead.
    DynamicValue fill = dict("DataActionFill", { { "perChannelBlending", u(3) } });
    EXPECT_THROW(runStep(10, fill), Qvx::DataException);
    DynamicValue layer = dict("DataLayerColor", { { "perChannelBlending", dict("DataBlending") } });
    EXPECT_THROW(runStep(26, layer), Qvx::DataException);
}
