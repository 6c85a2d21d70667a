// The short steps that read stored values, move members or build nested dictionaries.

#include "StoredTrees.h"

#include <cmath>
#include <limits>

using namespace StoredTrees;

TEST(RestructuringSteps, ColorSelectionWithoutPickedBitmapNamesTheIdentifierMap)
{
    const struct
    {
        const char* name;
        // The value of the member before the step; the last case has the member present but null,
        // which differs from the missing member tested after the loop.
        DynamicValue sourceBitmap;
        DynamicValue expected;
    } cases[] = {
        { "empty URL", dict("DataBitmap", { { "urlToBitmapRes", bytes("") } }),
            dict("DataBitmap", { { "urlToBitmapRes", bytes("resourcealias:ID") } }) },
        { "picked bitmap", dict("DataBitmap", { { "urlToBitmapRes", bytes("resource://shelf/a.png") } }),
            dict("DataBitmap", { { "urlToBitmapRes", bytes("resource://shelf/a.png") } }) },
        { "URL of another kind", dict("DataBitmap", { { "urlToBitmapRes", u(0) } }),
            dict("DataBitmap", { { "urlToBitmapRes", u(0) } }) },
        // A null bitmap stays null: a typeless dictionary would make the document unloadable.
        { "null bitmap", empty(), empty() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicValue root = dict("DataActionFilterColorSelection", { { "sourceBitmap", c.sourceBitmap } });
        // The step replaces the URL if it is a byte string of length zero. A URL of another kind
        // does not count as empty and stays as stored.
        runStep(11, root);
        EXPECT_TRUE(sameTree(root, dict("DataActionFilterColorSelection", { { "sourceBitmap", c.expected } })));
    }
    DynamicValue withoutBitmap = dict("DataActionFilterColorSelection");
    // Without the member there is nothing to fill in, and the step must not add a bitmap.
    runStep(11, withoutBitmap);
    EXPECT_TRUE(sameTree(withoutBitmap, dict("DataActionFilterColorSelection")));
}

TEST(RestructuringSteps, NormalMapSystemMovesToTheDocumentFromTheFirstTextureSet)
{
    // The two texture sets disagree, 1 and 0, so the result tells which one was read: the document
    // gets 1, and both sets lose the member.
    DynamicValue root = dict("DataDocument",
        { { "materials",
            list({ dict("DataMaterial", { { "normalMapSyscoord", e(1) } }),
                dict("DataMaterial", { { "normalMapSyscoord", e(0) } }) }) } });
    runStep(13, root);
    EXPECT_TRUE(sameTree(root,
        dict("DataDocument",
            { { "materials", list({ dict("DataMaterial"), dict("DataMaterial") }) }, { "normalMapSyscoord", e(1) },
                { "tangentSpaceMode", e(0) } })));

    // A document without texture sets gets the default system.
    DynamicValue bare = dict("DataDocument");
    // With no "materials" list at all the step still adds both members, each with the enum value
    // 0.
    runStep(13, bare);
    EXPECT_TRUE(sameTree(bare, dict("DataDocument", { { "normalMapSyscoord", e(0) }, { "tangentSpaceMode", e(0) } })));

    // The second entry builds a dictionary without a type name. The cast is needed because the
    // braced list must deduce a single element type.
    for (const char* typeName : { "DataActionPaint", static_cast<const char*>(nullptr) }) {
        const DynamicValue stored
            = dict(typeName, { { "materials", list({ dict("DataMaterial", { { "normalMapSyscoord", e(1) } }) }) } });
        DynamicValue other = stored;
        // The members match those of a document, but the type does not, so the step has to go by
        // the type name and leave the tree alone.
        runStep(13, other);
        EXPECT_TRUE(sameTree(other, stored));
    }
}

TEST(RestructuringSteps, UvScaleRatioLockedWhenBothScalesAreEqual)
{
    const struct
    {
        // NaN differs from itself, so two NaN scales count as unequal and stay unlocked. A value
        // that is not a pair falls back to (0, 0), whose halves are equal, and is locked.
        DynamicValue scale;
        bool locked;
    } cases[] = {
        { f2(2.0f, 2.0f), true }, { f2(2.0f, 2.5f), false },
        { f2(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()), false },
        { empty(), true }, // reads (0, 0)
        { f3(1.0f, 2.0f, 3.0f), true }, // another kind reads (0, 0) too
    };
    for (const auto& c : cases) {
        // The cases have no name, so the dumped value identifies the one that failed.
        SCOPED_TRACE(dump(c.scale));
        DynamicValue fill = dict("DataActionFill", { { "uvScale", c.scale } });
        runStep(14, fill);
        EXPECT_TRUE(sameTree(at(fill, "GUIUvScaleRatioLocked"), b(c.locked)));
    }
}

TEST(RestructuringSteps, DefaultUserChannelNamesBecomeEmpty)
{
    const struct
    {
        // The default name depends on the type: 0x8000 goes with "User1" and 0x10000 with "User2".
        // The comparison is exact, so other case or a trailing space keeps the name.
        std::int32_t type;
        DynamicValue name;
        // For type 0x1 the name ends up empty whatever was stored, even a number. For 0x8000 a
        // number is kept as it is, because it does not equal "User1".
        DynamicValue expected;
    } cases[] = {
        { 0x8000, bytes("User1"), bytes("") },
        { 0x10000, bytes("User2"), bytes("") },
        { 0x8000, bytes("Wetness"), bytes("Wetness") },
        { 0x8000, bytes("User0"), bytes("User0") }, // another channel's default
        { 0x8000, bytes("user1"), bytes("user1") },
        { 0x8000, bytes("User1 "), bytes("User1 ") },
        { 0x1, bytes("Albedo"), bytes("") }, // not a user channel
        { 0x8000, u(3), u(3) }, // reads as the empty name, which is not the default
        { 0x1, u(3), bytes("") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + dump(c.name));
        DynamicValue channel = dict("DataChannel", { { "type", e(c.type) }, { "userName", c.name } });
        runStep(19, channel);
        // Comparing the whole channel also shows that the type is untouched and no member was
        // added.
        EXPECT_TRUE(sameTree(channel, dict("DataChannel", { { "type", e(c.type) }, { "userName", c.expected } })));
    }
}

TEST(RestructuringSteps, TextureSetContentMovesIntoANewMaterialStack)
{
    const DynamicValue channels = list({ dict("DataChannel", { { "type", e(1) } }) });
    const DynamicValue stack = dict("DataStackLayers", { { "items", list() } });
    const DynamicValue selections
        = list({ dict("DataSelectionNode", { { "uid", u64(4) } }), dict("DataSelectionNode", { { "uid", u64(5) } }) });
    // A stack that is already in the list must stay first; the new one is appended behind it.
    const DynamicValue earlier = dict("DataMaterialStack", { { "label", bytes("earlier") } });

    // The member shaderId is not part of the content that moves, so it has to remain on the
    // texture set.
    DynamicValue material = dict("DataMaterial",
        { { "channels", channels }, { "stack", stack }, { "selections", selections }, { "stacks", list({ earlier }) },
            { "shaderId", u64(2) } });
    // The channels, layer stack and selections leave the texture set and reappear unchanged in the
    // new stack, whose label is an empty byte string.
    runStep(21, material);
    EXPECT_TRUE(sameTree(material,
        dict("DataMaterial",
            { { "shaderId", u64(2) },
                { "stacks",
                    list({ earlier,
                        dict("DataMaterialStack",
                            { { "label", bytes("") }, { "channels", channels }, { "stack", stack },
                                { "selections", selections } }) }) } })));

    // What the texture set lacked arrives empty.
    DynamicValue sparse = dict("DataMaterial", { { "stack", stack } });
    // With no "stacks" member the step creates the list. Missing channels and selections become
    // empty members of the new stack, not absent ones.
    runStep(21, sparse);
    EXPECT_TRUE(sameTree(sparse,
        dict("DataMaterial",
            { { "stacks",
                list({ dict("DataMaterialStack",
                    { { "label", bytes("") }, { "channels", empty() }, { "stack", stack },
                        { "selections", empty() } }) }) } })));
}

TEST(RestructuringSteps, BrushOpacityBecomesFlowAndActionsGetTheirOwnOpacity)
{
    // Three different values make a mix-up visible: 0.25 must arrive in flow, 0.5 in flowJitter
    // and 0.75 in pressure2Flow.
    DynamicValue root = dict("DataActionPaint",
        { { "brush", dict("DataBrush", { { "opacity", f(0.25f) }, { "opacityJitter", f(0.5f) } }) },
            { "emitter", dict("DataEmitterStroke", { { "pressure2Opacity", f(0.75f) } }) } });
    // The paint action's new opacity is a fixed 1, not the brush's former 0.25, which lives on as
    // flow.
    runStep(30, root);
    EXPECT_TRUE(sameTree(root,
        dict("DataActionPaint",
            { { "opacity", f(1.0f) },
                { "brush", dict("DataBrush", { { "flow", f(0.25f) }, { "flowJitter", f(0.5f) } }) },
                { "emitter", dict("DataEmitterStroke", { { "pressure2Flow", f(0.75f) } }) } })));

    DynamicValue bare = dict("DataBrush");
    // The renaming is unconditional: a brush that had neither member gets both new ones, empty.
    runStep(30, bare);
    EXPECT_TRUE(sameTree(bare, dict("DataBrush", { { "flow", empty() }, { "flowJitter", empty() } })));
}

TEST(RestructuringSteps, LevelsParametersMoveIntoANestedLevels)
{
    // The label is not a levels parameter. It is there to show that the step moves the six named
    // members and leaves the rest of the filter in place.
    DynamicValue filter = dict("DataActionFilterLevels",
        { { "inputMinimum", f3(0, 0, 0) }, { "inputMaximum", f3(1, 1, 1) }, { "gamma", f3(0.5f, 0.5f, 0.5f) },
            { "outputMinimum", f3(0.1f, 0.1f, 0.1f) }, { "outputMaximum", f3(0.9f, 0.9f, 0.9f) }, { "clamp", e(1) },
            { "label", bytes("L") } });
    // The values are carried over as stored, including the clamp enum; the old names must be gone
    // from the filter itself.
    runStep(33, filter);
    EXPECT_TRUE(sameTree(filter,
        dict("DataActionFilterLevels",
            { { "label", bytes("L") },
                { "levels",
                    dict("DataLevels",
                        { { "inputMinimum", f3(0, 0, 0) }, { "inputMaximum", f3(1, 1, 1) },
                            { "gamma", f3(0.5f, 0.5f, 0.5f) }, { "outputMinimum", f3(0.1f, 0.1f, 0.1f) },
                            { "outputMaximum", f3(0.9f, 0.9f, 0.9f) }, { "clamp", e(1) } }) } })));
}

TEST(RestructuringSteps, FillPlacementBecomesTransformationsThenWrapModes)
{
    // The placement that changes nothing: no offset, no rotation, scale 1. It has no pivot yet,
    // because step 41 adds that.
    const DynamicValue neutral = dict("Data2DTransformation",
        { { "translation", f2(0, 0) }, { "rotation", f(0) }, { "scale", f2(1, 1) },
            { "GUIScaleRatioLocked", b(true) } });
    DynamicValue withPivot = neutral;
    withPivot.member("GUIPivot") = f2(0.5f, 0.5f);

    // None of these placement values is the neutral one, so a member that was not carried over
    // would show.
    DynamicValue fill = dict("DataActionFill",
        { { "uvPosition", f2(0.25f, 0.5f) }, { "uvRotation", f(30.0f) }, { "uvScale", f2(2, 3) },
            { "GUIUvScaleRatioLocked", b(false) }, { "addressing", e(2) } });
    // The old placement goes into uvTransformation and the three Sub transformations start
    // neutral. The addressing stays for now, as step 46 still reads it.
    runStep(39, fill);
    const DynamicValue placed = dict("Data2DTransformation",
        { { "translation", f2(0.25f, 0.5f) }, { "rotation", f(30.0f) }, { "scale", f2(2, 3) },
            { "GUIScaleRatioLocked", b(false) } });
    EXPECT_TRUE(sameTree(fill,
        dict("DataActionFill",
            { { "addressing", e(2) }, { "uvTransformation", placed }, { "uvTransformationSub0", neutral },
                { "uvTransformationSub1", neutral }, { "uvTransformationSub2", neutral } })));

    // Every transformation of the fill gets the pivot.
    runStep(41, fill);
    for (const char* name :
        { "uvTransformation", "uvTransformationSub0", "uvTransformationSub1", "uvTransformationSub2" })
        EXPECT_TRUE(sameTree(at(at(fill, name), "GUIPivot"), f2(0.5f, 0.5f))) << name;

    // The copy is made before the pivot is set, so the expectation for step 39 above remains as it
    // was.
    DynamicValue placedWithPivot = placed;
    placedWithPivot.member("GUIPivot") = f2(0.5f, 0.5f);
    // Four transformations become two: uvTransformation carries on as uvTransformation0, and
    // uvTransformation1 is a neutral one with its pivot. Addressing 2 turns into sampling wrap 3.
    runStep(46, fill);
    EXPECT_TRUE(sameTree(fill,
        dict("DataActionFill",
            { { "uvSamplingWrap", e(3) }, { "dddWrap", e(1) }, { "uvTransformation0", placedWithPivot },
                { "uvTransformation1", withPivot } })));

    // A missing placement member arrives empty.
    DynamicValue sparse = dict("DataActionFill", { { "uvPosition", f2(0, 0) } });
    // The step fills gaps with empty values, not neutral ones: a missing rotation does not become
    // 0.
    runStep(39, sparse);
    EXPECT_TRUE(at(at(sparse, "uvTransformation"), "rotation").isEmpty());
}

TEST(RestructuringSteps, UvWrapFollowsTheFormerAddressing)
{
    const struct
    {
        // Enum values 1 and 2 both lead to wrap 3 and 0 stays 0. An unsigned 2 is not an enum, so
        // it reads as 0, just as an empty value does.
        DynamicValue addressing;
        std::int32_t wrap;
    } cases[] = { { e(2), 3 }, { e(1), 3 }, { e(0), 0 }, { empty(), 0 }, { u(2), 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(dump(c.addressing));
        DynamicValue fill = dict("DataActionFill", { { "addressing", c.addressing } });
        runStep(46, fill);
        EXPECT_EQ(enumAt(fill, "uvSamplingWrap"), c.wrap);
        // The second wrap member does not depend on the addressing; it is 1 in each case.
        EXPECT_EQ(enumAt(fill, "dddWrap"), 1);
        EXPECT_FALSE(fill.hasMember("addressing"));
    }
}

TEST(RestructuringSteps, DepthCullingLeavesTheProjectionModes)
{
    const struct
    {
        DynamicValue projection;
        // Mode 6 was mode 1 with depth culling, so it splits into 1 and a true flag. Mode 7 then
        // moves down to the freed 6.
        std::int32_t expected;
        bool depthCulling;
    } cases[] = {
        { e(6), 1, true },
        { e(7), 6, false },
        { e(0), 0, false },
        { e(5), 5, false },
        { e(8), 8, false },
        { empty(), 0, false },
    };
    // The value 8 stays 8, so the step maps particular modes and does not shift everything above
    // 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(dump(c.projection));
        DynamicValue fill = dict("DataActionFill", { { "projection", c.projection } });
        // Mapping 7 to 6 must happen once: a second pass over the result would take the new 6 for
        // the old one and turn it into 1.
        runStep(47, fill);
        EXPECT_TRUE(sameTree(
            fill, dict("DataActionFill", { { "projection", e(c.expected) }, { "depthCulling", b(c.depthCulling) } })));
    }
}

TEST(RestructuringSteps, BackfaceCullingStartsOffAndDepthHardnessFollowsTheSides)
{
    // The hardness of 0.3 differs from the fixed 0.5 of the backface members, so a copied value
    // can be told from a default.
    DynamicValue fill = dict("DataActionFill", { { "sideHardness", f(0.3f) } });
    runStep(48, fill);
    EXPECT_TRUE(sameTree(fill,
        dict("DataActionFill",
            { { "sideHardness", f(0.3f) }, { "depthCullingHardness", f(0.3f) }, { "backfaceCulling", b(false) },
                { "backfaceCullingAngle", f(0.5f) }, { "backfaceCullingHardness", f(0.5f) } })));

    DynamicValue bare = dict("DataActionFill");
    runStep(48, bare);
    EXPECT_TRUE(at(bare, "sideHardness").isEmpty());
    // The depth hardness copies whatever sideHardness reads as; if that is missing the result is
    // empty and not 0.5.
    EXPECT_TRUE(at(bare, "depthCullingHardness").isEmpty());
}

TEST(RestructuringSteps, ReadingAMissingMemberDoesNotCreateIt)
{
    // An empty member left behind could not be bound to its class.
    DynamicValue fill = dict("DataActionFill");
    runStep(14, fill);
    // The missing scale reads as (0, 0), so the ratio is locked, yet uvScale itself must not
    // appear in the fill.
    EXPECT_TRUE(sameTree(fill, dict("DataActionFill", { { "GUIUvScaleRatioLocked", b(true) } })));

    DynamicValue channel = dict("DataChannel", { { "type", e(0x8000) } });
    runStep(19, channel);
    // For this type the step has to read the name to compare it with the default, and that read
    // must leave no userName behind.
    EXPECT_TRUE(sameTree(channel, dict("DataChannel", { { "type", e(0x8000) } })));

    DynamicValue layer = dict("DataLayerColor", { { "perChannelBlending", list({ dict("DataBlending") }) } });
    // The one stored blending has no channelTypes. The step looks for that member and extends the
    // list to 33 entries, but the stored entry must not gain it.
    runStep(42, layer);
    EXPECT_FALSE(at(layer, "perChannelBlending").elementAt(0).hasMember("channelTypes"));
    EXPECT_EQ(at(layer, "perChannelBlending").size(), 33u);

    DynamicValue unplaced = dict("DataActionFill");
    runStep(47, unplaced);
    // Unlike the scale above, projection is written back by its step, so here a missing member
    // does become a stored 0.
    EXPECT_TRUE(sameTree(unplaced, dict("DataActionFill", { { "depthCulling", b(false) }, { "projection", e(0) } })));
}
