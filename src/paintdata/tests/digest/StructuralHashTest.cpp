// The structural digest of preset data: its worked values, the member order of every class it walks, the
// exact-class dispatch, and that it allocates nothing.

#include "paintdata/src/StructuralHash.h"

#include "AllocationCounter.h"
#include "paintdata/src/DataToolPreset.h"
#include "paintdata/src/PaintDataClasses.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Qvx::PaintData {
namespace {

// Builds a root with its own fields set and no action attached; callers add one through the preset
// member when they need it.
std::unique_ptr<DataToolPreset> preset(uint64_t uid, uint32_t dataVersion, const std::string& uuid, uint32_t type)
{
    auto root = std::make_unique<DataToolPreset>();
    root->uid = uid;
    root->preset_dataversion = dataVersion;
    root->uuid = uuid;
    root->type = type;
    return root;
}

// Sets members that DataActionBase already has, as the function is also instantiated for that
// class. Fixing them gives actions of different classes the same base content, so a difference in
// digest comes from the class or from what a test sets afterwards.
template <typename Action> std::unique_ptr<Action> separatorLike()
{
    auto action = std::make_unique<Action>();
    action->uid = 5;
    action->enabled = true;
    action->channelTypes = 1;
    action->selection = DataWeakRef<DataSelectionNode>(0);
    action->tags = 0;
    return action;
}

// Runs the string step on a state of zero, which shows its result apart from any class or member
// mixed before it.
uint64_t stringDigest(const std::string& text)
{
    uint64_t h = 0;
    hashString(text, h);
    return h;
}

TEST(StructuralHash, WorkedValues)
{
    EXPECT_EQ(stringDigest(""), 0x009BED104B13DC71ull);
    EXPECT_EQ(stringDigest("abc"), 0x009E7F42256CA164ull);
    // A zero byte ends the string; the stored length does not count.
    EXPECT_EQ(stringDigest(std::string("abc\0def", 7)), stringDigest("abc"));
    // The first step of a root's digest: the seed of its class name combined into a state of zero.
    uint64_t first = 0;
    hashCombine(first, classSeed("DataToolPreset"));
    EXPECT_EQ(first, 0x0CC336214F63143Full);

    // Inputs with the exact digest expected for them. Changing a mixing rule, a class seed or the
    // member order shows up here as a changed constant.
    struct Row
    {
        uint64_t uid;
        uint32_t dataVersion;
        const char* uuid;
        uint32_t type;
        bool separator;
        uint64_t digest;
    } rows[] = {
        { 0, 22, "", 4, false, 0x6D5A69D6BD938A2Bull },
        { 0, 0, "", 0, false, 0x6D5A69D6BD93AF4Eull },
        { 1, 22, "abc", 2, false, 0xC041BE801A3E120Bull },
        { 7, 22, "u", 4, true, 0x86B0D142B92E30F0ull },
    };
    for (const Row& row : rows) {
        auto root = preset(row.uid, row.dataVersion, row.uuid, row.type);
        // Only this row walks through the pointer into an action; the other rows digest the root
        // with no action attached.
        if (row.separator) {
            auto separator = separatorLike<DataActionSeparator>();
            separator->label = "L";
            root->preset.reset(std::move(separator));
        }
        EXPECT_EQ(structuralHash(*root), row.digest) << row.uid << " " << row.uuid;
    }
}

// Pins the seeds of several classes, then digests the two other roots. The seed is computed from
// the name given, so renaming a class in the digest changes the digest of data holding it.
TEST(StructuralHash, SmartMaterialAndSmartMaskRoots)
{
    const struct
    {
        const char* name;
        uint64_t seed;
    } seeds[] = {
        { "DataLayersPreset", 0x79BAEAD4EE1538B6ull },
        { "DataSmartMask", 0x80036BC64F873090ull },
        { "DataLayerGroup", 0x1E45AC101D5B0369ull },
        { "DataStackActions", 0xE5AC1D227C3D5AE8ull },
        { "DataTweakBool", 0x52FC365954205487ull },
        { "Data2DTransformation", 0x5FCC593F8DE2DBF4ull },
    };
    for (const auto& row : seeds)
        EXPECT_EQ(classSeed(row.name), row.seed) << row.name;

    DataLayersPreset layers;
    layers.uid = 0;
    layers.uuid = "abc";
    // The version is never set here, so the digests that follow rest on this default.
    EXPECT_EQ(layers.preset_dataversion, 51u);
    EXPECT_EQ(structuralHash(layers), 0x9732E098340148F4ull);
    layers.uuid = "";
    EXPECT_EQ(structuralHash(layers), 0x5ADAB03D3732056Cull);

    // A layer group mixes at least its seed and uid; a null one mixes nothing.
    const uint64_t withoutGroup = structuralHash(layers);
    layers.layerGroup.reset(std::make_unique<DataLayerGroup>());
    EXPECT_NE(structuralHash(layers), withoutGroup);

    // A null mask stack differs from an empty one, and the stack's items count.
    DataSmartMask mask;
    mask.uuid = "abc";
    const uint64_t nullStack = structuralHash(mask);
    mask.actionsStack.reset(std::make_unique<DataStackActions>());
    const uint64_t emptyStack = structuralHash(mask);
    EXPECT_NE(nullStack, emptyStack);
    // The stack takes over the separator. The digest must then move away from that of the empty
    // stack, which shows that the items are walked.
    mask.actionsStack->items.push_back(separatorLike<DataActionSeparator>());
    EXPECT_NE(structuralHash(mask), emptyStack);

    // Nothing but the two digests runs between this reading and the next one, so a single
    // allocation inside structuralHash makes the counts differ.
    const long long before = Bench::allocationCount();
    const uint64_t again = structuralHash(mask) ^ structuralHash(layers);
    EXPECT_EQ(Bench::allocationCount(), before);
    // Digesting again must give the same value, so the walk leaves the trees and its own state as
    // they were.
    EXPECT_EQ(again, structuralHash(mask) ^ structuralHash(layers));
}

// The digest's own member lists against the reflection: the root base's fields first, then each class's own.
TEST(StructuralHash, MemberOrderIsTheReflectionOrder)
{
    const auto orders = structuralHashMemberOrders();
    // Without a lower bound, an empty or shortened table would pass the loop below with little or
    // nothing checked.
    EXPECT_GE(orders.size(), 70u);
    for (const auto& [descriptor, names] : orders) {
        std::vector<const ClassDescriptor*> chain;
        // Rebuilds the order from the reflection: following the base links and inserting at the
        // front puts the root base first.
        for (const ClassDescriptor* c = descriptor; c; c = c->base)
            chain.insert(chain.begin(), c);
        std::vector<std::string> expected;
        for (const ClassDescriptor* c : chain) {
            for (auto [f, end] = c->ownFields(); f != end; ++f)
                expected.emplace_back(f->name);
        }
        // Comparing whole lists of text catches a missing, extra or swapped member alike. A member
        // added to a reflected class therefore has to be added to the digest's list at the same
        // place.
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), expected) << descriptor->name;
    }
}

// A class the digest does not know (a subclass of a paint class that keeps its base's reflection) is hashed as
// the member's declared class: its class step and the declared class's members only.
struct TestOnlyPaint : DataActionPaint
{
};

// The root's preset member is declared as a pointer to DataActionBase, so that is the class the
// unknown object falls back to, not DataActionPaint, its nearest known base.
TEST(StructuralHash, UnknownSubclassHashesAsDeclaredClass)
{
    const auto withAction = [](std::unique_ptr<DataActionBase> action) {
        auto root = preset(7, 22, "u", 4);
        root->preset.reset(std::move(action));
        return structuralHash(*root);
    };
    // Both paint objects get the same opacity, a member that the fallback leaves out. Were the
    // unknown class hashed as a paint action, its digest would match that of the known one and the
    // last check would fail.
    auto unknown = separatorLike<TestOnlyPaint>();
    unknown->opacity = 0.5f;
    auto paint = separatorLike<DataActionPaint>();
    paint->opacity = 0.5f;
    const uint64_t asUnknown = withAction(std::move(unknown));
    EXPECT_EQ(asUnknown, withAction(separatorLike<DataActionBase>()));
    EXPECT_NE(asUnknown, withAction(std::move(paint)));
}

// Pairs of trees that differ only where the digest must tell them apart, or must not.
TEST(StructuralHash, WhatChangesTheDigest)
{
    // Builds root, paint, brush and physics emitter from the inside out, since each object is
    // moved into its owner. The arguments vary the uid of the selection, the emitter time and the
    // list that holds the last tweak.
    const auto physicsPreset = [](uint64_t selection, float time, int moved) {
        auto root = preset(1, 51, "id", 2);
        auto paint = separatorLike<DataActionPaint>();
        paint->selection = DataWeakRef<DataSelectionNode>(selection);
        auto brush = std::make_unique<DataBrush>();
        auto emitter = std::make_unique<DataEmitterPhysics>();
        emitter->time = time;
        for (int i = 0; i < 3; ++i) {
            auto tweak = std::make_unique<DataTweakInt>();
            tweak->identifier = "t" + std::to_string(i);
            tweak->value = -1;
            // The first two tweaks stay in the emitter list. With moved set, the lists are t0, t1
            // and t2 instead of t0, t1, t2 and nothing.
            if (i < 2 || moved == 0)
                emitter->tweaksEmitter.push_back(std::move(tweak));
            else
                emitter->tweaksReceiver.push_back(std::move(tweak));
        }
        brush->stampsEmitter.reset(std::move(emitter));
        paint->brush.reset(std::move(brush));
        root->preset.reset(std::move(paint));
        return structuralHash(*root);
    };
    const uint64_t base = physicsPreset(3, 1.0f, 0);
    EXPECT_NE(base, physicsPreset(4, 1.0f, 0)) << "a weak reference's uid is mixed";
    EXPECT_NE(base, physicsPreset(3, -1.0f, 0));
    // The two zeros compare equal as floats, so the digest has to take their bits rather than
    // their value.
    EXPECT_NE(physicsPreset(3, 0.0f, 0), physicsPreset(3, -0.0f, 0)) << "+0 and -0 differ";
    // Holds as long as the two tweak lists are mixed back to back: the tweaks then arrive as t0,
    // t1, t2 in both cases. Mixing a count, or another member between the lists, would break it
    // and change existing digests.
    EXPECT_EQ(base, physicsPreset(3, 1.0f, 1)) << "counts are not mixed: the last element moved across";
}

// Uses a larger tree than the checks above, with nested pointers, arrays of values and long texts.
TEST(StructuralHash, AllocatesNothing)
{
    auto root = preset(9, 51, "uuid", 4);
    auto paint = separatorLike<DataActionPaint>();
    for (int i = 0; i < 4; ++i) {
        auto source = std::make_unique<DataSourceProcedural>();
        auto graph = std::make_unique<DataProcedural>();
        // Long enough that a temporary string copy would normally need heap memory, which the
        // counter would then show.
        graph->urlToTvsRes = "resource://shelf/graph.tvar?version=0123456789abcdef0123456789";
        graph->outputs.resize(3);
        auto tweak = std::make_unique<DataTweakFloat3>();
        tweak->identifier = "colour-with-a-long-identifier";
        graph->tweaks.push_back(std::move(tweak));
        source->procedural.reset(std::move(graph));
        paint->sourceColor.push_back(std::move(source));
    }
    auto stroke = std::make_unique<DataStroke>();
    stroke->pressure.resize(100);
    paint->strokes.push_back(std::move(stroke));
    root->preset.reset(std::move(paint));

    // Read after the whole tree is built, so its own allocations are already counted.
    const long long before = Bench::allocationCount();
    const uint64_t digest = structuralHash(*root);
    EXPECT_EQ(Bench::allocationCount(), before);
    EXPECT_EQ(digest, structuralHash(*root));
}

} // namespace
} // namespace Qvx::PaintData
