#include "paintdata/src/DataSources.h"
#include "paintengine/src/mirrors/EngineReference.h"
#include "paintengine/tests/support/CriticalLines.h"
#include "paintengine/tests/support/EngineTestDoubles.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::PaintEngine::Testing;
using Qvx::PaintEngine::Test::CriticalLines;

namespace {

// A document, a material stack defining base colour, height and channel 0x10, and a layer stack under it.
struct Scene
{
    EngineObjectRegistry registry;
    EngineFactory factory;
    EngineObjectContext context { &registry, &factory };
    EngineUpdateContext update { &context, 0 };
    std::vector<std::unique_ptr<PaintData::DataObjectBase>> snapshots;
    std::unique_ptr<FakeDocument> doc;
    std::unique_ptr<FakeMaterialStack> material;
    std::unique_ptr<TestStack> stack;

    Scene()
    {
        doc = std::make_unique<FakeDocument>(snap(1));
        registry.insert(doc.get(), context);
        material = std::make_unique<FakeMaterialStack>(doc.get(), snap(2), 0x1 | 0x2 | 0x10);
        registry.insert(material.get(), context);
        stack = std::make_unique<TestStack>(material.get(), snap(3));
        stack->mode = 2;
        registry.insert(stack.get(), context);
    }
    PaintData::DataObjectBase* snap(uint64_t uid)
    {
        snapshots.push_back(snapshotWithUid(uid));
        return snapshots.back().get();
    }
    template <typename T> std::unique_ptr<T> make(EngineObjectBase* parent, uint64_t uid)
    {
        auto o = std::make_unique<T>(parent, snap(uid));
        registry.insert(o.get(), context);
        return o;
    }
    // A reference under `parent` whose document object reads `source` with the given bindings.
    std::unique_ptr<EngineReference> reference(EngineObjectBase* parent, uint64_t uid, uint64_t source,
        std::vector<std::pair<int32_t, int32_t>> bindings = {}, const char* label = "Anchor")
    {
        auto data = std::make_unique<PaintData::DataReference>();
        data->uid = uid;
        data->source.uid = source;
        data->sourceLabel = label;
        for (auto [from, to] : bindings) {
            PaintData::DataReferenceBinding b;
            b.source = PaintData::DataChannelType(from);
            b.output = PaintData::DataChannelType(to);
            data->bindings.push_back(b);
        }
        auto ref = std::make_unique<EngineReference>(parent, data.get());
        snapshots.push_back(std::move(data));
        registry.insert(ref.get(), context);
        return ref;
    }
};

} // namespace

TEST(EngineCompositing, FoldsRecordsAndCommitsThemOncePerUpdate)
{
    struct Case
    {
        const char* name;
        std::vector<MemberChange> records;
        int32_t keep;
        int32_t channels;
    };
    const Case cases[] = {
        { "two partial kinds mean a full redo", { { 2, 0x1, nullptr }, { 4, 0x2, nullptr } }, 0, 0x3 },
        { "one kind over two channels", { { 2, 0x1, nullptr }, { 2, 0x80, nullptr } }, 2, 0x81 },
        { "nothing to redo", { { -1, 0x4, nullptr } }, -1, 0x4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        auto layer = s.make<TestCompositing>(s.stack.get(), 10);
        layer->channelPin(0x1);
        for (const MemberChange& r : c.records) {
            layer->pushChange(r);
        }
        EXPECT_EQ(layer->keepMask(), c.keep);
        EXPECT_EQ(layer->channelMask(), c.channels);
        EXPECT_EQ(s.stack->isDirty(), c.keep != -1); // the owners are flagged, not the object
        EXPECT_EQ(layer->isDirty(), false);
        EXPECT_EQ(s.doc->absorbed, 0); // never passed on
        layer->commitChanges(s.update);
        auto& updates = layer->branch(0x1).updates;
        if (c.keep == -1) {
            EXPECT_TRUE(updates.empty());
            EXPECT_EQ(layer->channelMask(), c.channels); // waits for a real change
            layer->pushChange(MemberChange(0, 0x8, nullptr));
            layer->commitChanges(s.update);
            ASSERT_EQ(updates.size(), 1u);
            EXPECT_EQ(updates[0].channelMask, 0x4 | 0x8);
        } else {
            ASSERT_EQ(updates.size(), 1u);
            EXPECT_EQ(updates[0].mask, c.keep);
            EXPECT_EQ(updates[0].channelMask, c.channels);
        }
        EXPECT_EQ(layer->keepMask(), -1);
        EXPECT_EQ(layer->channelMask(), 0);
    }
}

TEST(EngineCompositing, BranchesAreMadeOncePerChannelAndParentsGetOneToo)
{
    Scene s;
    auto layer = s.make<TestCompositing>(s.stack.get(), 10);
    EXPECT_EQ(layer->parentCompositing(), s.stack.get());
    EXPECT_EQ(layer->materialStack(), s.material.get());
    EXPECT_EQ(layer->depth(), 1u);
    EXPECT_EQ(s.stack->depth(), 0u);
    const auto first = layer->channelPin(0x2);
    const auto second = layer->channelPin(0x2);
    EXPECT_EQ(first, second);
    EXPECT_EQ(layer->branches().size(), 1u);
    EXPECT_EQ(s.stack->branches().count(0x2), 1u); // ensured by the branch
    EXPECT_EQ(s.stack->branches().size(), 1u);
    // A compositing object without parent: mode 0, and no parent branch to ensure.
    EXPECT_EQ(s.stack->EngineCompositingBase::channelMode(nullptr), 0);
    EXPECT_EQ(layer->channelMode(nullptr), 2); // asks the stack about itself
    s.stack->ensureParentBranch(0x4);
    EXPECT_EQ(s.stack->branches().size(), 1u);
    // Without branches a commit still resets the accumulated change.
    auto bare = s.make<TestCompositing>(s.stack.get(), 11);
    bare->pushChange(MemberChange(0, -1, nullptr));
    bare->commitChanges(s.update);
    EXPECT_EQ(bare->keepMask(), -1);
    EXPECT_TRUE(bare->markVisited(0)); // starts at 0
    EXPECT_FALSE(bare->markVisited(5));
    EXPECT_TRUE(bare->markVisited(5));
}

TEST(EngineCompositing, CountsCachedNodesAndCollectsTheIdleOnes)
{
    Scene s;
    auto layer = s.make<TestCompositing>(s.stack.get(), 10);
    std::vector<EngineDagNodeBase*> idle;
    layer->collectIdleCachedNodes(idle);
    EXPECT_TRUE(idle.empty());
    TestNode& a = layer->branch(0x1).node;
    TestNode& b = layer->branch(0x2).node;
    a.setCache(EngineTiledSurface(nullptr, 2, OglUtils::OglTextureDesc {}));
    b.setCache(EngineTiledSurface(nullptr, 2, OglUtils::OglTextureDesc {}));
    EXPECT_EQ(layer->cachedNodeCount(), 2u);
    EXPECT_EQ(s.stack->cachedNodesBelow(), 2u);
    EXPECT_EQ(s.doc->cachedNodesBelow(), 2u);
    EXPECT_EQ(layer->cachedNodesBelow(), 0u);
    b.setJob(reinterpret_cast<EngineRenderJob*>(&b)); // any non-null job
    layer->collectIdleCachedNodes(idle);
    EXPECT_EQ(idle, (std::vector<EngineDagNodeBase*> { &a }));
    b.setJob(nullptr);
    layer.reset(); // its nodes drop their caches on the way out
    EXPECT_EQ(s.doc->cachedNodesBelow(), 0u);
}

TEST(EngineCompositing, PushSubtreeReachesEveryNodeBelow)
{
    Scene s;
    auto layer = s.make<TestCompositing>(s.stack.get(), 10);
    auto inner = s.make<TestCompositing>(layer.get(), 11);
    TestNode& red = inner->branch(0x1).node;
    TestNode& height = inner->branch(0x2).node;
    runUpdate(*s.doc, *s.doc, s.update);
    ASSERT_EQ(red.invalidation(), -1);
    EngineCompositingBase::pushSubtree(MemberChange(4, 0x2, nullptr), *s.doc);
    EXPECT_EQ(red.invalidation(), -1);
    EXPECT_EQ(height.invalidation(), 4);
    EXPECT_EQ(inner->keepMask(), 4);
    EXPECT_EQ(s.doc->absorbed, 2); // its own record, and the material stack's passed up
}

TEST(EngineCompositing, TheUpdateStepCommitsAndEvaluatesUpstreamFirst)
{
    Scene s;
    // Two layers chained in the stack for channel 0x1: stack input -> lower -> upper -> stack output.
    auto lower = s.make<TestCompositing>(s.stack.get(), 10);
    auto upper = s.make<TestCompositing>(s.stack.get(), 11);
    s.stack->setItems({ lower.get(), upper.get() });
    auto sPin = s.stack->channelPin(0x1);
    auto lPin = lower->channelPin(0x1);
    auto uPin = upper->channelPin(0x1);
    // The stack's own node is not part of this chain: it reads nothing.
    s.stack->branch(0x1).node.input(0).connect(nullptr);
    lPin.first->asLink()->connect(sPin.first->asPin());
    uPin.first->asLink()->connect(lPin.second->asPin());
    struct Output : EngineDagDirtyBase
    {
        ~Output() override { connect(nullptr); }
        void markDirty() override { ++dirty; }
        int dirty = 0;
    } output;
    output.connect(uPin.second->asPin());
    runUpdate(*s.doc, *s.doc, s.update);
    TestNode& lowerNode = lower->branch(0x1).node;
    TestNode& upperNode = upper->branch(0x1).node;
    EXPECT_EQ(lowerNode.invalidation(), -1);
    EXPECT_EQ(upperNode.lastUpdate(), 1u);
    EXPECT_TRUE(s.doc->dirtyNodes().empty());

    output.dirty = 0;
    lowerNode.setContentMask(-1);
    upperNode.setContentMask(-1);
    lower->pushChange(MemberChange(4, 0x1, nullptr)); // a partial change of the lower layer
    runUpdate(*s.doc, *s.doc, s.update);
    EXPECT_EQ(lowerNode.lastUpdate(), 2u);
    EXPECT_EQ(upperNode.lastUpdate(), 2u); // reached downstream in the same update
    EXPECT_EQ(upperNode.contentMask(), 4); // partial stays partial downstream
    EXPECT_EQ(output.dirty, 1);
    EXPECT_FALSE(s.stack->isDirty());
    EXPECT_EQ(lower->keepMask(), -1);
}

TEST(EngineReference, ConnectsPerChannelOrThroughOneBridge)
{
    CriticalLines lines;
    Scene s;
    auto anchor = s.make<TestCompositing>(s.stack.get(), 10);
    auto reader = s.make<TestCompositing>(s.stack.get(), 11);
    s.stack->setItems({ anchor.get(), reader.get() });

    // Per channel, no bindings: each requested channel reads the same channel of the source; bits 28-31 are
    // not channels; an undefined channel stays unconnected and says so.
    auto ref = s.reference(reader.get(), 20, 10);
    EXPECT_EQ(ref->sourceObject(), anchor.get());
    EXPECT_EQ(ref->sourceWatcher().key(), 10u);
    ref->connectReference(0x1 | 0x2 | 0x10 | 0x4 | 0xF0000000u);
    EXPECT_EQ(ref->connectMode(), 2);
    EXPECT_EQ(ref->sourceMode(), 2);
    EXPECT_EQ(ref->nodeFor(0x1), &anchor->branch(0x1).node);
    EXPECT_EQ(ref->nodeFor(0x2), &anchor->branch(0x2).node);
    EXPECT_EQ(ref->nodeFor(0x10), &anchor->branch(0x10).node);
    EXPECT_NE(ref->bridgeFor(0x4), nullptr);
    EXPECT_EQ(ref->nodeFor(0x4), nullptr);
    for (uint32_t slot = 28; slot < 32; ++slot) {
        EXPECT_FALSE(ref->hasBridge(slot));
    }
    QStringList logged = lines.take();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("[EngineReference]"));
    EXPECT_TRUE(logged[0].endsWith("Reference source 'Anchor': channel 0x4 not defined.")) << logged[0].toStdString();
    EXPECT_EQ(anchor->referrers(), (std::vector<EngineReference*> { ref.get() }));

    // A second request for a connected channel changes nothing.
    EngineDagBridge* red = ref->bridgeFor(0x1);
    ref->connectReference(0x1);
    EXPECT_EQ(ref->bridgeFor(0x1), red);
    EXPECT_EQ(ref->nodeFor(0x1), &anchor->branch(0x1).node);

    // Channel 16 logs as hex 10 when the source lacks it.
    auto narrow = std::make_unique<FakeMaterialStack>(s.doc.get(), s.snap(30), 0x1);
    s.registry.insert(narrow.get(), s.context);
    auto narrowStack = s.make<TestStack>(narrow.get(), 31);
    narrowStack->mode = 2;
    auto narrowAnchor = s.make<TestCompositing>(narrowStack.get(), 32);
    auto ref16 = s.reference(reader.get(), 21, 32, {}, "Narrow");
    ref16->connectReference(0x10);
    logged = lines.take();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].endsWith("Reference source 'Narrow': channel 0x10 not defined."));

    // A first binding feeding channel 0 makes it single-bridge, reading that binding's source channel.
    auto single = s.reference(reader.get(), 22, 10, { { 0x2, 0 } });
    single->connectReference(0x1 | 0x2);
    EXPECT_EQ(single->connectMode(), 1);
    EXPECT_EQ(single->nodeFor(0x1), &anchor->branch(0x2).node);
    EXPECT_EQ(single->nodeFor(0), &anchor->branch(0x2).node);

    // Bindings remap channels: reference channel 0x1 reads source channel 0x10.
    auto mapped = s.reference(reader.get(), 23, 10, { { 0x10, 0x1 } });
    mapped->connectReference(0x1);
    EXPECT_EQ(mapped->connectMode(), 2);
    EXPECT_EQ(mapped->nodeFor(0x1), &anchor->branch(0x10).node);
    EXPECT_TRUE(lines.take().isEmpty());

    // A source outside a per-channel context reads its channel 0.
    auto flat = s.make<TestCompositing>(s.doc.get(), 40);
    auto refFlat = s.reference(reader.get(), 24, 40, { { 0x2, 0 } });
    refFlat->connectReference(0x1);
    EXPECT_EQ(refFlat->sourceMode(), 0);
    EXPECT_EQ(refFlat->nodeFor(0x1), &flat->branch(0).node);
}

TEST(EngineReference, FailuresAreLoggedAndRetried)
{
    CriticalLines lines;
    Scene s;
    auto reader = s.make<TestCompositing>(s.stack.get(), 11);

    auto none = s.reference(reader.get(), 20, 0);
    none->connectReference(0x1);
    EXPECT_FALSE(none->isConnected());
    EXPECT_FALSE(none->connectAttempted());
    EXPECT_TRUE(lines.take().isEmpty());

    auto missing = s.reference(reader.get(), 21, 99, {}, "Gone");
    missing->connectReference(0x1);
    missing->connectReference(0x1);
    QStringList logged = lines.take();
    ASSERT_EQ(logged.size(), 2); // once per attempt
    EXPECT_TRUE(logged[0].endsWith("Reference source 'Gone' not found."));

    auto plain = s.reference(reader.get(), 22, 2, {}, "Material"); // the material stack is no compositing object
    plain->connectReference(0x1);
    logged = lines.take();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].endsWith("Reference source 'Material' is not a compositing object."));

    auto self = s.reference(reader.get(), 23, 11, {}, "Self");
    self->connectReference(0x1);
    logged = lines.take();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].endsWith("Reference source 'Self' cannot be connected: loopback creation."));

    // The source appears after a first attempt: a full change resets the reference and reaches its parent.
    reader->commitChanges(s.update);
    auto late = s.make<TestCompositing>(s.stack.get(), 99);
    EXPECT_EQ(missing->sourceObject(), late.get());
    EXPECT_EQ(reader->keepMask(), 0);
    EXPECT_EQ(reader->channelMask(), -1);
    missing->connectReference(0x1);
    EXPECT_TRUE(missing->isConnected());
    EXPECT_EQ(missing->nodeFor(0x1), &late->branch(0x1).node);

    // The source's branch goes away: bit 1 of a channel notice retries the channels left unconnected.
    s.registry.removeSubtree(late.get(), s.context);
    late.reset();
    EXPECT_EQ(missing->nodeFor(0x1), nullptr);
    EXPECT_EQ(missing->sourceObject(), nullptr);
    auto again = s.make<TestCompositing>(s.stack.get(), 99);
    // The new object's arrival already reset the reference; connect, cut the branch, retry.
    missing->connectReference(0x1);
    again->branches().at(0x1)->outputBridge.teardown();
    EXPECT_EQ(missing->nodeFor(0x1), nullptr);
    again->branch(0x1).outputBridge.asLink()->connect(&again->branch(0x1).node);
    missing->onChannelsChanged(s.context, 1);
    EXPECT_EQ(missing->nodeFor(0x1), &again->branch(0x1).node);
}

TEST(EngineReference, ItsTableSubscribesUnderTheInstanceKeyAndPushesFullChanges)
{
    Scene s;
    auto reader = s.make<TestCompositing>(s.stack.get(), 11);
    auto anchor = s.make<TestCompositing>(s.stack.get(), 10);
    auto ref = s.reference(reader.get(), 20, 10);
    ref->connectReference(0x1);
    ASSERT_TRUE(ref->isConnected());
    reader->commitChanges(s.update);

    PaintData::DataReference next;
    next.uid = 20;
    next.source.uid = 0;
    const MemberEntry source { PaintData::DataReference::staticDescriptor(), 0 };
    ref->applyChanges(s.context, nullptr, &source, 1, next);
    EXPECT_FALSE(ref->sourceWatcher().isSubscribed());
    EXPECT_FALSE(ref->isConnected());
    EXPECT_FALSE(ref->hasBridge(0));
    EXPECT_EQ(reader->keepMask(), 0);
    reader->commitChanges(s.update);

    const MemberEntry label { PaintData::DataReference::staticDescriptor(), 1 };
    next.sourceLabel = "renamed";
    ref->applyChanges(s.context, nullptr, &label, 1, next);
    EXPECT_EQ(reader->keepMask(), -1); // a label change invalidates nothing
    EXPECT_EQ(ref->reference()->sourceLabel, "renamed");

    // Inside an instanced subtree the source is watched under source XOR the instance key.
    auto instanced = std::make_unique<PaintData::DataReference>();
    instanced->uid = 20;
    instanced->source.uid = 10;
    EngineReference inst(reader.get(), instanced.get());
    inst.setKey(77);
    s.registry.insert(&inst, s.context);
    EXPECT_EQ(inst.sourceWatcher().key(), 10u ^ inst.key());
    EXPECT_EQ(EngineReference::Members::instance().size(), 3u);
}

TEST(EngineReference, LoopFreeRefusesWhatAlreadyDependsOnTheOwner)
{
    CriticalLines lines;
    Scene s;
    // stack: a (0), b (1), group g (2) holding g0 (0), g1 (1); and a second stack elsewhere.
    auto a = s.make<TestCompositing>(s.stack.get(), 10);
    auto b = s.make<TestCompositing>(s.stack.get(), 11);
    auto g = s.make<TestStack>(s.stack.get(), 12);
    s.stack->setItems({ a.get(), b.get(), g.get() });
    auto g0 = s.make<TestCompositing>(g.get(), 13);
    auto g1 = s.make<TestCompositing>(g.get(), 14);
    g->setItems({ g0.get(), g1.get() });
    auto other = s.make<TestStack>(s.material.get(), 20);
    auto o0 = s.make<TestCompositing>(other.get(), 21);
    auto o1 = s.make<TestCompositing>(other.get(), 22);
    other->setItems({ o0.get(), o1.get() });

    struct Case
    {
        const char* name;
        EngineCompositingBase* source;
        EngineCompositingBase* owner;
        bool free;
    };
    const Case cases[] = {
        { "itself", a.get(), a.get(), false },
        { "null source", nullptr, a.get(), false },
        { "an ancestor of the owner", g.get(), g0.get(), false },
        { "the stack of the owner", s.stack.get(), a.get(), false },
        { "inside the owner", g1.get(), g.get(), true },
        { "the lower sibling", a.get(), b.get(), true },
        { "the upper sibling", b.get(), a.get(), false },
        { "lower in the common ancestor's stack", a.get(), g1.get(), true },
        { "upper in the common ancestor's stack", g1.get(), a.get(), false },
        { "another stack", o0.get(), a.get(), true },
        { "another stack, other way", a.get(), o1.get(), true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineCompositingBase::loopFree(c.source, c.owner), c.free) << c.name;
    }
    EXPECT_TRUE(s.registry.canConnect(10, 11));
    EXPECT_FALSE(s.registry.canConnect(11, 10));
    EXPECT_FALSE(s.registry.canConnect(2, 11)); // not a compositing object
    EXPECT_FALSE(s.registry.canConnect(999, 11));

    // A cycle closed through references in different stacks: o1 reads a (o1's reference is a reader of a);
    // a reference in a that reads o1 would close the loop.
    auto oRef = s.reference(o1.get(), 30, 10);
    oRef->connectReference(0x1);
    ASSERT_TRUE(oRef->isConnected());
    EXPECT_FALSE(EngineCompositingBase::loopFree(o1.get(), a.get()));
    // Whatever sits above o1 in its stack is fine to read from a, and what lies below o1 is too.
    EXPECT_TRUE(EngineCompositingBase::loopFree(o0.get(), a.get()));
    auto aRef = s.reference(a.get(), 31, 22);
    aRef->connectReference(0x1);
    EXPECT_FALSE(aRef->isConnected());
    EXPECT_EQ(lines.take().size(), 1);
}
