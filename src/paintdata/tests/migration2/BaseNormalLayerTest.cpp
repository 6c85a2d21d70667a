// Step 16: ambient-occlusion blending, and the normal map of a texture set as a "Base Normal" layer.

#include "StoredTrees.h"
#include "data/src/DataException.h"

using namespace StoredTrees;

namespace {

using Entries = std::vector<std::pair<std::uint32_t, std::int32_t>>;

// The blending list starts empty, so whatever it holds after the step was added by the step.
DynamicValue layer(const char* label)
{
    return dict("DataLayerColor", { { "label", bytes(label) }, { "perChannelBlending", list() } });
}

// Channels and the layer stack sit directly in the material, as step 16 expects them. Channel
// types are stored in the given order and may repeat, which one test uses to store the normal
// channel 0x400000 twice.
DynamicValue textureSet(const DynamicValue& normalMap, std::initializer_list<std::int32_t> channelTypes,
    std::initializer_list<const char*> layerLabels)
{
    DynamicValue channels = list();
    for (std::int32_t type : channelTypes)
        channels.append(dict("DataChannel", { { "type", e(type) } }));
    DynamicValue items = list();
    for (const char* label : layerLabels)
        items.append(layer(label));
    return dict("DataMaterial",
        { { "normalMapBitmap", normalMap }, { "channels", channels },
            { "stack", dict("DataStackLayers", { { "items", items } }) } });
}

// Only the URL is stored. The colour space and alpha type found in the created layer's bitmap must
// therefore come from the step.
DynamicValue normalBitmap(const char* url)
{
    return dict("DataBitmap", { { "urlToBitmapRes", bytes(url) } });
}

// An empty syscoord is still stored as a member. A test that needs the member to be missing has to
// remove it afterwards.
DynamicValue document(std::initializer_list<DynamicValue> textureSets, DynamicValue syscoord = e(0))
{
    DynamicValue materials = list();
    for (const DynamicValue& t : textureSets)
        materials.append(t);
    return dict("DataDocument", { { "materials", materials }, { "normalMapSyscoord", syscoord } });
}

// Returns a reference into the tree, so take it after the step has run: the step rebuilds the
// layer list.
const DynamicValue& itemsOf(const DynamicValue& root, std::size_t textureSet)
{
    return at(at(at(root, "materials").elementAt(textureSet), "stack"), "items");
}

// The argument must be a list, since array() is dereferenced unchecked.
std::vector<std::string> labels(const DynamicValue& items)
{
    std::vector<std::string> result;
    for (const DynamicValue& item : *items.array())
        result.push_back(bytesAt(item, "label"));
    return result;
}

// Height adds, normal details, ambient occlusion multiplies, the other 21 channel types blend normally.
Entries defaultBlending()
{
    // The order is part of the expectation: the three special entries come first, then the normal
    // ones by increasing bit. The loop covers bits 0 to 21 and so ends below 0x400000 and
    // 0x800000, which leaves only 0x2 to be skipped. Together that makes 24 entries.
    Entries entries = { { 0x2, 10 }, { 0x400000, 27 }, { 0x800000, 4 } };
    for (std::uint32_t bit = 1; bit <= 0x200000; bit <<= 1) {
        if (bit != 0x2)
            entries.emplace_back(bit, 2);
    }
    return entries;
}

} // namespace

// Covers the full result for one texture set: the new list of two items, the former layers inside
// the group, the members of both created layers, and the fill that carries the normal map.
TEST(BaseNormalLayer, NormalMapBecomesABaseLayerUnderWhichTheFormerLayersAreGrouped)
{
    DynamicValue root = document({ textureSet(
        normalBitmap("resource://project/normal.png"), { 0x1, 0x400000 }, { "first", "second", "third" }) });
    runStep(16, root);

    const DynamicValue& items = itemsOf(root, 0);
    // Stops the test if the pair is missing, because both items are accessed by index below.
    ASSERT_EQ(labels(items), (std::vector<std::string> { "Base Normal", "Group" }));

    const DynamicValue& group = items.elementAt(1);
    EXPECT_EQ(group.typeName(), "DataLayerGroup");
    EXPECT_TRUE(sameTree(at(group, "GUIcollapsedState"), b(true)));
    const DynamicValue& former = at(at(group, "subStack"), "items");
    EXPECT_EQ(at(group, "subStack").typeName(), "DataStackLayers");
    ASSERT_EQ(labels(former), (std::vector<std::string> { "first", "second", "third" }));
    // Each former layer ends with exactly one ambient-occlusion entry.
    for (const DynamicValue& old : *former.array())
        EXPECT_EQ(blendings(at(old, "perChannelBlending")), (Entries { { 0x800000, 4 } }));

    const DynamicValue& base = items.elementAt(0);
    EXPECT_EQ(base.typeName(), "DataLayerColor");
    // The base layer and the group share these members, so one loop checks both. Their lists hold
    // a single 0x800000 entry: if the step also gave created layers the entry it appends to former
    // ones, this comparison would fail.
    for (const DynamicValue* created : { &base, &group }) {
        EXPECT_TRUE(sameTree(at(*created, "enabled"), b(true)));
        EXPECT_TRUE(sameTree(at(*created, "maskInitial"), e(1)));
        EXPECT_TRUE(sameTree(at(*created, "maskEnabled"), b(true)));
        EXPECT_TRUE(at(*created, "maskActions").isEmpty());
        EXPECT_EQ(blendings(at(*created, "perChannelBlending")), defaultBlending());
        EXPECT_FALSE(created->hasMember("uid"));
    }

    const DynamicValue& actions = at(base, "actions");
    EXPECT_EQ(actions.typeName(), "DataStackActions");
    ASSERT_EQ(at(actions, "items").size(), 1u);
    // A copy, since the blending list is checked separately and then removed. The remaining
    // members can then be compared as one tree without spelling out the 24 entries again.
    DynamicValue fill = at(actions, "items").elementAt(0);
    EXPECT_EQ(blendings(at(fill, "perChannelBlending")), defaultBlending());
    fill.removeMember("perChannelBlending");
    // Colour space 5 follows from the document's default syscoord of 0.
    const DynamicValue bitmap = dict("DataBitmap",
        { { "urlToBitmapRes", bytes("resource://project/normal.png") }, { "colorSpace", e(5) },
            { "alphaType", e(0) } });
    // The fill is open to all channels, and its single source narrows it to the normal channel
    // 0x400000.
    EXPECT_TRUE(sameTree(fill,
        dict("DataActionFill",
            { { "enabled", b(true) }, { "label", bytes("") }, { "projection", e(0) }, { "uvPosition", f2(0, 0) },
                { "uvRotation", f(0) }, { "uvScale", f2(1, 1) }, { "dddPosition", f3(0, 0, 0) },
                { "dddEulerAngles", f3(0, 0, 0) }, { "dddSize", f3(1, 1, 1) }, { "filtering", e(0) },
                { "addressing", e(1) }, { "channelTypes", u(0xFFFFFFFF) }, { "sideHardness", f(0.5f) },
                { "GUIUvScaleRatioLocked", b(true) }, { "selection", ref(0) }, { "tags", u(0) },
                { "sources",
                    list({ dict("DataSourceBitmap",
                        { { "opacity", f(1.0f) }, { "channelTypes", u(0x400000) }, { "bitmap", bitmap } }) }) } })));

    // The texture set keeps its normal map.
    EXPECT_TRUE(sameTree(
        at(at(root, "materials").elementAt(0), "normalMapBitmap"), normalBitmap("resource://project/normal.png")));
}

// Each case breaks one condition: a normal channel must exist, the bitmap must not be null, and
// its URL must be a non-empty byte string. The ambient-occlusion entry does not depend on these
// conditions, so the layers still gain it.
TEST(BaseNormalLayer, TextureSetsWithoutAUsableNormalMapKeepTheirLayers)
{
    const struct
    {
        const char* name;
        DynamicValue textureSet;
    } cases[] = {
        { "no normal channel", textureSet(normalBitmap("n.png"), { 0x1, 0x2 }, { "a", "b", "c" }) },
        { "null normal map", textureSet(empty(), { 0x400000 }, { "a", "b", "c" }) },
        { "empty URL", textureSet(normalBitmap(""), { 0x400000 }, { "a", "b", "c" }) },
        { "URL of another kind",
            textureSet(dict("DataBitmap", { { "urlToBitmapRes", u(1) } }), { 0x400000 }, { "a", "b", "c" }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicValue root = document({ c.textureSet });
        runStep(16, root);
        EXPECT_EQ(labels(itemsOf(root, 0)), (std::vector<std::string> { "a", "b", "c" }));
        for (const DynamicValue& old : *itemsOf(root, 0).array())
            EXPECT_EQ(blendings(at(old, "perChannelBlending")), (Entries { { 0x800000, 4 } }));
    }
}

// Only system 1 gives colour space 6. System 0 and a document without the member both give 5.
TEST(BaseNormalLayer, ColourSpaceFollowsTheDocumentNormalSystem)
{
    const struct
    {
        DynamicValue syscoord;
        std::int32_t colorSpace;
    } cases[] = { { e(1), 6 }, { e(0), 5 }, { empty(), 5 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(dump(c.syscoord));
        DynamicValue root = document({ textureSet(normalBitmap("n.png"), { 0x400000 }, {}) }, c.syscoord);
        // Turns the empty value stored by document() into a missing member.
        if (c.syscoord.isEmpty())
            root.removeMember("normalMapSyscoord");
        runStep(16, root);
        // The texture set has no layers of its own, yet the base layer is still created as item 0.
        const DynamicValue& fill = at(at(itemsOf(root, 0).elementAt(0), "actions"), "items").elementAt(0);
        const DynamicValue& bitmap = at(at(fill, "sources").elementAt(0), "bitmap");
        EXPECT_EQ(enumAt(bitmap, "colorSpace"), c.colorSpace);
    }
}

// The first set has two normal channels; in the second the normal channel comes after another one,
// so the search must go past the first channel.
TEST(BaseNormalLayer, EachTextureSetGetsItsOwnPairAndAnEmptyStackAnEmptyGroup)
{
    DynamicValue root = document({ textureSet(normalBitmap("one.png"), { 0x400000, 0x400000 }, { "x" }),
        textureSet(normalBitmap("two.png"), { 0x1, 0x400000 }, {}) });
    runStep(16, root);
    const char* urls[] = { "one.png", "two.png" };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // A second normal channel does not give a second pair.
        const DynamicValue& items = itemsOf(root, i);
        ASSERT_EQ(labels(items), (std::vector<std::string> { "Base Normal", "Group" }));
        const DynamicValue& fill = at(at(items.elementAt(0), "actions"), "items").elementAt(0);
        EXPECT_EQ(bytesAt(at(at(fill, "sources").elementAt(0), "bitmap"), "urlToBitmapRes"), urls[i]);
    }
    // The single former layer of the first set is in its group. The group of the second set holds
    // an empty list, not a missing one.
    EXPECT_EQ(at(at(itemsOf(root, 0).elementAt(1), "subStack"), "items").size(), 1u);
    EXPECT_TRUE(sameTree(at(at(itemsOf(root, 1).elementAt(1), "subStack"), "items"), list()));
}

// Three kinds of damage with three outcomes: the set is skipped, the step throws, or only the part
// that needs no texture set runs.
TEST(BaseNormalLayer, DamagedTextureSets)
{
    // A layer stack that is not a stack is skipped; the texture set after it still gets its layers.
    DynamicValue broken = textureSet(normalBitmap("n.png"), { 0x400000 }, {});
    // The normal map and channel are usable, so the missing stack is the only reason to skip this
    // set.
    broken.member("stack") = empty();
    DynamicValue root = document({ broken, textureSet(normalBitmap("m.png"), { 0x400000 }, { "kept" }) });
    runStep(16, root);
    EXPECT_TRUE(at(at(root, "materials").elementAt(0), "stack").isEmpty());
    EXPECT_EQ(labels(itemsOf(root, 1)), (std::vector<std::string> { "Base Normal", "Group" }));

    // A channel without a type cannot be told apart from a normal channel: the decode fails.
    DynamicValue untyped = textureSet(normalBitmap("n.png"), {}, {});
    // This is the only channel, so no normal channel can be found before the one without a type is
    // read.
    untyped.member("channels").append(dict("DataChannel"));
    DynamicValue failing = document({ untyped });
    EXPECT_THROW(runStep(16, failing), std::out_of_range);

    // A root without texture sets only gets the ambient-occlusion entries.
    DynamicValue stack = dict("DataStackLayers", { { "items", list({ layer("a") }) } });
    runStep(16, stack);
    EXPECT_EQ(blendings(at(at(stack, "items").elementAt(0), "perChannelBlending")), (Entries { { 0x800000, 4 } }));
}
