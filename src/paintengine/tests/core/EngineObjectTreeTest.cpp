/*
 * Exercises the objects that mirror a document's data inside the engine: how they are keyed,
 * entered into the registry and their parent's map, linked as instances of a master, told of
 * changes and unlinked when destroyed. The tests build small trees by hand from snapshots they
 * own, and recording mirrors write calls to a log whose exact order is then compared. The hash,
 * the factory, the dirty tile grid, the particle hook's weak pointers and the subtree walk are
 * checked beside them. Snapshots and parents are declared before the mirrors that point to them,
 * so they are destroyed after them.
 */
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/core/EngineDirtyTileGrid.h"
#include "utils/src/MurmurHash.h"
#include "paintengine/src/core/EngineObjectHollow.h"
#include "paintengine/src/core/EngineSubtree.h"
#include "paintengine/src/mirrors/EngineReference.h"
#include "paintengine/src/strokes/EngineHookParticles.h"
#include "paintengine/tests/support/EngineTestDoubles.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::PaintEngine::Testing;

namespace {

// A plain mirror that records what reaches it.
class RecordingMirror : public EngineObjectBase
{
public:
    // The log is borrowed and may be null, in which case nothing is recorded. A new mirror starts
    // with its parent's key, so a test that wants a separate one calls setKey afterwards.
    RecordingMirror(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot, std::vector<std::string>* log)
        : EngineObjectBase(parent, snapshot)
        , log_(log)
    {
    }
    void onUnhandledChange(const EngineChangeSet*) override { record("unhandled"); }
    void record(const std::string& what) const
    {
        if (log_) {
            // The suffix is uid xor key, the same value as treeKey(). The master in the tests
            // below has uid 100 and key 0 and logs as "@100"; its instances share the uid but not
            // the key, so their entries can be told apart.
            log_->push_back(what + "@" + std::to_string(uid() ^ key()));
        }
    }

private:
    std::vector<std::string>* log_;
};

// A mirror of DataReference with a table over its three members.
class TableMirror : public RecordingMirror
{
public:
    using RecordingMirror::RecordingMirror;
    // Each entry uses a different kind of hook, so the log shows which path ran: entry 0 when the
    // object is inserted, entry 1 around the copy of new values, entry 2 through CommitPushDirty
    // into pushChange.
    struct Table : MembersBase<TableMirror, 3>
    {
        Table()
            : MembersBase(PaintData::DataReference::staticDescriptor(), nullptr)
        {
            entry(0).apply() = [](TableMirror& m, EngineObjectContext&) { m.record("apply0"); };
            entry(1).before() = [](TableMirror& m, const MemberNotification& n) {
                // The downcast holds only because the tests give each TableMirror a DataReference
                // snapshot. The label is read from the snapshot itself, so the log shows whether
                // the copy had already happened when the hook ran.
                m.record("before1:" + static_cast<const PaintData::DataReference&>(*m.snapshot()).sourceLabel);
                EXPECT_EQ(n.entry.index, 1u);
            };
            entry(1).after() = [](TableMirror& m, const MemberNotification&) {
                m.record("after1:" + static_cast<const PaintData::DataReference&>(*m.snapshot()).sourceLabel);
            };
            entry(2).onChange = &EngineObjectBase::CommitPushDirty;
        }
    };
    const Members* members() const override
    {
        // One table serves all mirrors of this class. That works because the hooks capture nothing
        // and get the mirror as an argument; state kept in the table would be shared between the
        // master and its instances.
        static const Table table;
        return &table;
    }
    void pushChange(const MemberChange& change) override
    {
        // Records the change and does not call the base, so the push ends here. Entry 2 is
        // expected to arrive as "push 0,-1", that is, keepMask 0 and dirtyBits -1.
        record("push " + std::to_string(change.keepMask) + "," + std::to_string(change.dirtyBits));
    }
};

struct Tree
{
    EngineObjectRegistry registry;
    EngineFactory factory;
    // Holds pointers to the two members above, so those are declared first. A copied Tree would
    // still point into the original.
    EngineObjectContext context { &registry, &factory };
};

} // namespace

TEST(EngineMurmurHash, MatchesTheSmHasherVerificationValue)
{
    uint8_t key[256];
    uint8_t hashes[256 * 4];
    for (int i = 0; i < 256; ++i) {
        key[i] = uint8_t(i);
        // Key number i is the i bytes 0 to i-1 with seed 256-i: the empty key gets seed 256 and
        // the 255-byte key seed 1. Together they cover every remainder a four-byte block hash can
        // leave at the end.
        const uint32_t h = murmurHash3_x86_32(key, std::size_t(i), uint32_t(256 - i));
        for (int b = 0; b < 4; ++b) {
            // Stored lowest byte first by shifting, not by copying the integer, so the final hash
            // does not depend on the machine's byte order.
            hashes[i * 4 + b] = uint8_t(h >> (8 * b));
        }
    }
    EXPECT_EQ(murmurHash3_x86_32(hashes, sizeof hashes, 0), 0xB0F57EE3u);
}

TEST(EngineObjectBase, SetKeyReseedsBothHalvesAsTheIndependentModelDoes)
{
    // Values from tests/data/engine_keys.py.
    auto s = snapshotWithUid(7);
    RecordingMirror a(nullptr, s.get(), nullptr);
    a.setKey(0);
    EXPECT_EQ(a.key(), 0x63852AFC63852AFCull); // two equal halves: the same eight zero bytes, seed 0
    RecordingMirror b(nullptr, s.get(), nullptr);
    b.setKey(0x1111);
    RecordingMirror c(&b, s.get(), nullptr); // starts from its parent's key
    c.setKey(0x2222);
    // The halves are equal again because the parent's key already had equal halves, which gives
    // both hashes the same seed.
    EXPECT_EQ(c.key(), 0x4F6E276D4F6E276Dull);
    // The tree key is key xor uid, so a small uid changes only the low half: here 0x4F6E276D ^ 7
    // ends in 6A.
    EXPECT_EQ(c.treeKey(), 0x4F6E276D4F6E276Dull ^ 7u);
    // Different seeds give different halves.
    const uint8_t bytes[8] = { 0x01, 0, 0, 0, 0, 0, 0, 0x80 };
    EXPECT_NE(murmurHash3_x86_32(bytes, 8, 0xFFFFFFFFu), murmurHash3_x86_32(bytes, 8, 1));
}

TEST(EngineObjectBase, RegistersIntoParentAndMasterAndLeavesCleanly)
{
    Tree t;
    auto docSnap = snapshotWithUid(1);
    FakeDocument doc(docSnap.get());
    t.registry.insert(&doc, t.context);
    EXPECT_TRUE(doc.children().empty());

    std::unique_ptr<PaintData::DataReference> masterSnap(new PaintData::DataReference);
    masterSnap->uid = 100;
    auto layer1Snap = snapshotWithUid(201);
    auto layer2Snap = snapshotWithUid(202);
    std::vector<std::string> log;
    // Held by pointer because the master is destroyed in mid-test, while its instances still live.
    auto master = std::make_unique<TableMirror>(&doc, masterSnap.get(), &log);
    t.registry.insert(master.get(), t.context);
    RecordingMirror layer1(&doc, layer1Snap.get(), nullptr);
    RecordingMirror layer2(&doc, layer2Snap.get(), nullptr);
    t.registry.insert(&layer1, t.context);
    t.registry.insert(&layer2, t.context);

    // Two instances of the master under different instancing layers.
    auto i1 = std::make_unique<TableMirror>(&layer1, masterSnap.get(), &log);
    // Must come before the insert, which files the object under its tree key. Without it the
    // instance would keep the key inherited through the layer and share tree key 100 with the
    // master.
    i1->setKey(layer1.uid());
    auto i2 = std::make_unique<TableMirror>(&layer2, masterSnap.get(), &log);
    i2->setKey(layer2.uid());
    // Inserted in the reverse of their creation order, so the checks below can tell registration
    // order from creation order.
    t.registry.insert(i2.get(), t.context);
    t.registry.insert(i1.get(), t.context);
    EXPECT_NE(i1->treeKey(), i2->treeKey());
    ASSERT_EQ(master->instances().size(), 2u);
    EXPECT_EQ(&master->instances().front(), i2.get()); // registration order
    EXPECT_EQ(layer1.children().at(i1->treeKey()), i1.get());
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "apply0@100", "apply0@" + std::to_string(i2->treeKey()), "apply0@" + std::to_string(i1->treeKey()) }));

    // A member change reaches the master first, then each instance; the snapshot is copied in between.
    log.clear();
    PaintData::DataReference newValues;
    newValues.sourceLabel = "new";
    // Same uid as the snapshot these values are copied into, so the suffixes in the log stay
    // comparable before and after the copy.
    newValues.uid = 100;
    masterSnap->sourceLabel = "old";
    // Members 1 and 2 of DataReference have hooks in Table. The last entry names member 0 of the
    // base class, for which Table defines none.
    const MemberEntry entries[] = { { PaintData::DataReference::staticDescriptor(), 1 },
        { PaintData::DataReference::staticDescriptor(), 2 }, { PaintData::DataObjectBase::staticDescriptor(), 0 } };
    // The master's snapshot is shared with the instances here; the copy happens once, at the master.
    master->applyChanges(t.context, nullptr, entries, 3, newValues);
    const std::string k1 = std::to_string(i1->treeKey());
    const std::string k2 = std::to_string(i2->treeKey());
    // Each phase runs over the master, i2 and i1 before the next one starts. All three share one
    // snapshot, so "old" in every before line proves that the copy waited for the last of them.
    EXPECT_EQ(log,
        (std::vector<std::string> { "before1:old@100", "before1:old@" + k2, "before1:old@" + k1, "after1:new@100",
            "after1:new@" + k2, "after1:new@" + k1, "push 0,-1@100", "push 0,-1@" + k2, "push 0,-1@" + k1,
            "unhandled@100", "unhandled@" + k2, "unhandled@" + k1 }));

    // Destroying the master unlinks its instances; destroying an instance leaves its parent's map.
    master.reset();
    // The instance must not keep a pointer to the destroyed master, since it lives on and is
    // destroyed after it.
    EXPECT_FALSE(i1->isInstance());
    i1.reset();
    EXPECT_TRUE(layer1.children().empty());
}

TEST(EngineObjectBase, ADuplicateTreeKeyKeepsTheFirstChildAndItsEntry)
{
    Tree t;
    auto docSnap = snapshotWithUid(1);
    auto childSnap = snapshotWithUid(5);
    FakeDocument doc(docSnap.get());
    auto first = std::make_unique<RecordingMirror>(&doc, childSnap.get(), nullptr);
    auto second = std::make_unique<RecordingMirror>(&doc, childSnap.get(), nullptr);
    // Called directly, without the registry, so only the parent's map is under test. Both children
    // have uid 5 and the document's key, hence the same tree key.
    first->registerInto(t.context);
    second->registerInto(t.context);
    EXPECT_EQ(doc.children().at(5), first.get());
    // The destructor has to compare the stored pointer and not just the key, because the entry
    // under 5 belongs to the first child.
    second.reset(); // must not take the first one's entry away
    ASSERT_EQ(doc.children().count(5), 1u);
    EXPECT_EQ(doc.children().at(5), first.get());
    first.reset();
    EXPECT_TRUE(doc.children().empty());
}

TEST(EngineObjectBase, DirtyMarksStopAtTheFirstDirtyAncestorAndCachedCountsClimbToTheTop)
{
    auto s = snapshotWithUid(9);
    RecordingMirror a(nullptr, s.get(), nullptr);
    RecordingMirror b(&a, s.get(), nullptr);
    RecordingMirror c(&b, s.get(), nullptr);
    RecordingMirror d(&c, s.get(), nullptr);
    // Marking starts at the parent, so d itself stays clean.
    d.markAncestorsDirty();
    EXPECT_TRUE(a.isDirty() && b.isDirty() && c.isDirty());
    EXPECT_FALSE(d.isDirty());
    EXPECT_TRUE(a.takeDirty());
    EXPECT_FALSE(a.takeDirty());
    // Stopping at c means that a cleared ancestor above a dirty one is not marked again.
    d.markAncestorsDirty(); // c already dirty: nothing above changes
    EXPECT_FALSE(a.isDirty());

    // The count goes to the ancestors, not to d: c, b and a each get 2. The -1 from c then reaches
    // b and a only, which leaves c at 2 and the others at 1. Unlike dirty marks, counts may not
    // stop early, or the totals above would drift.
    d.addCachedNodesBelow(2);
    c.addCachedNodesBelow(-1);
    EXPECT_EQ(d.cachedNodesBelow(), 0u);
    EXPECT_EQ(c.cachedNodesBelow(), 2u);
    EXPECT_EQ(b.cachedNodesBelow(), 1u);
    EXPECT_EQ(a.subtreeCachedNodes(), 1u);
}

TEST(EngineDirtyTileGrid, AddsClipsAndUnitesPerTile)
{
    EngineDirtyTileGrid g({ 4, 4, 256, 256 });
    // The right edge is exclusive and results are relative to the tile. Column 1 spans 256 to 512,
    // so it gets 300-256=44 up to 256; column 2 starts at 512 and gets 0 up to 520-512=8.
    g.addRect(EngineRect::make(300, 10, 520, 20));
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const EngineRect r = g.tileRect({ column, row, 256, 256 });
            if (row == 0 && column == 1) {
                EXPECT_EQ(r, EngineRect::make(44, 10, 256, 20));
            } else if (row == 0 && column == 2) {
                EXPECT_EQ(r, EngineRect::make(0, 10, 8, 20));
            } else {
                EXPECT_TRUE(r.isEmpty()) << column << "," << row;
            }
        }
    }
    // With another tile size: the image-space union, whatever tile is asked.
    EXPECT_EQ(g.tileRect({ 3, 3, 128, 128 }), EngineRect::make(300, 10, 520, 20));

    EngineDirtyTileGrid h({ 4, 4, 256, 256 });
    h.addRect(EngineRect::make(-500, 0, -10, 100)); // wholly left of the image
    h.addRect(EngineRect::make(1100, 1100, 1200, 1200)); // wholly past it
    EXPECT_TRUE(h.isEmpty());
    h.addRect(EngineRect::make(-10, -10, 10, 10));
    EXPECT_EQ(h.tileRect({ 0, 0, 256, 256 }), EngineRect::make(0, 0, 10, 10));
    // Both grids have the same layout here, so the union is made tile by tile and column 1 takes
    // over g's part unchanged.
    h.uniteWith(g);
    EXPECT_EQ(h.tileRect({ 1, 0, 256, 256 }), EngineRect::make(44, 10, 256, 20));
    h.markAll();
    EXPECT_EQ(h.tileRect({ 3, 3, 256, 256 }), EngineRect::make(0, 0, 256, 256));
    // A rectangle reaching the largest coordinate still covers the tiles to the right edge.
    EngineDirtyTileGrid wide({ 4, 1, 256, 256 });
    // Adding anything to this right edge would overflow an int. Column 3 starts at 768, so the
    // left edge becomes 1000-768=232, and the right one is clipped to the tile.
    wide.addRect(EngineRect::make(1000, 0, INT_MAX, 10));
    EXPECT_EQ(wide.tileRect({ 3, 0, 256, 256 }), EngineRect::make(232, 0, 256, 10));
    EngineRectGrid plain(3, 2, EngineRect::make(0, 0, 1, 1));
    EXPECT_EQ(plain.at(2, 1), EngineRect::make(0, 0, 1, 1));
    plain.reset(1, 1);
    EXPECT_TRUE(plain.at(0, 0).isEmpty());
    h.clear();
    EXPECT_TRUE(h.rects().empty());
    // Clearing drops the layout as well as the rectangles, so the grid has no tile size
    // afterwards.
    EXPECT_EQ(h.gridOf(), (EngineDirtyTileLayout { 0, 0, 0, 0 }));
}

TEST(EngineObjectRegistry, LinksFollowWhateverIsEnteredUnderTheirKey)
{
    Tree t;
    auto s1 = snapshotWithUid(42);
    auto s2 = snapshotWithUid(42);
    std::vector<std::string> log;
    EngineObjectLink link;
    // The callback reads link.target(), so the registry has to set the target before it calls.
    link.setCallback([&](EngineObjectContext&) {
        log.push_back(link.target() ? "bound " + std::to_string(link.target()->uid()) : "unbound");
    });

    t.registry.subscribe(link, 42); // waits before the object exists
    EXPECT_EQ(t.registry.find(42), nullptr);
    EXPECT_EQ(link.target(), nullptr);
    EXPECT_TRUE(log.empty());

    struct Attaching : RecordingMirror
    {
        using RecordingMirror::RecordingMirror;
        void registerInto(EngineObjectContext& context) override
        {
            record("attach");
            RecordingMirror::registerInto(context);
        }
    };
    Attaching first(nullptr, s1.get(), &log);
    t.registry.insert(&first, t.context);
    EXPECT_EQ(log, (std::vector<std::string> { "attach@42", "bound 42" })); // once, after attaching
    EXPECT_EQ(t.registry.find(42), &first);

    Attaching second(nullptr, s2.get(), &log);
    log.clear();
    // The first object is not removed beforehand; the new one simply takes over key 42.
    t.registry.insert(&second, t.context); // re-insertion rebinds
    EXPECT_EQ(link.target(), &second);
    // These are the attach and one call of the link. Replacing a target gives no "unbound" in
    // between.
    EXPECT_EQ(log.size(), 2u);

    log.clear();
    t.registry.removeSubtree(&second, t.context); // the entry stays for the link
    EXPECT_EQ(log, (std::vector<std::string> { "unbound" }));
    EXPECT_EQ(t.registry.find(42), nullptr);
    // The entry counts although find returns null: it is kept empty so that a later object under
    // 42 can bind the waiting link.
    EXPECT_EQ(t.registry.size(), 1u);

    log.clear();
    t.registry.subscribe(link, 42); // the current key: nothing
    EXPECT_TRUE(log.empty());
    // Key 0 means no subscription, so this detaches the link from 42.
    t.registry.subscribe(link, 0);
    EXPECT_FALSE(link.isLinked());
    EXPECT_EQ(link.key(), 0u);

    // Without links, removal erases the entry.
    t.registry.insert(&first, t.context);
    t.registry.removeSubtree(&first, t.context);
    EXPECT_EQ(t.registry.size(), 0u);

    // clear leaves links unlinked with key and target as they were.
    t.registry.subscribe(link, 7);
    t.registry.clear();
    EXPECT_FALSE(link.isLinked());
    EXPECT_EQ(link.key(), 7u);
}

TEST(EngineObjectRegistry, RemovesAWholeSubtree)
{
    Tree t;
    auto s1 = snapshotWithUid(1);
    auto s2 = snapshotWithUid(2);
    auto s3 = snapshotWithUid(3);
    RecordingMirror a(nullptr, s1.get(), nullptr);
    RecordingMirror b(&a, s2.get(), nullptr);
    RecordingMirror c(&b, s3.get(), nullptr);
    for (EngineObjectBase* o : { static_cast<EngineObjectBase*>(&a), static_cast<EngineObjectBase*>(&b),
             static_cast<EngineObjectBase*>(&c) }) {
        t.registry.insert(o, t.context);
    }
    t.registry.removeSubtree(&a, t.context);
    // Only a was passed in, so b and c were reached through the children maps.
    EXPECT_EQ(t.registry.size(), 0u);
    t.registry.removeSubtree(&a, t.context); // absent keys are skipped

    // An entry that meanwhile holds a newer object under the same key is not the old object's to clear.
    auto s4 = snapshotWithUid(1);
    RecordingMirror newer(nullptr, s4.get(), nullptr);
    t.registry.insert(&a, t.context);
    t.registry.insert(&newer, t.context);
    // Key 1 now leads to the newer object, so removal must compare pointers before it clears the
    // entry.
    t.registry.removeSubtree(&a, t.context);
    EXPECT_EQ(t.registry.find(1), &newer);
}

TEST(IntrusiveWeakObject, DestroyingTheTargetNullsEveryReference)
{
    struct Emitter : EngineParticleEmitter
    {
        void appendParticleBatches(std::vector<EngineParticleBatch>& out) const override
        {
            ++calls;
            // The batch points into this emitter's own array, so it is valid only as long as the
            // emitter.
            out.push_back({ 3, positions, 12, nullptr, 0 });
        }
        float positions[9] = {};
        mutable int calls = 0;
    };
    auto emitter = std::make_unique<Emitter>();
    EngineHookParticles& hook = emitter->particlesHook();
    EXPECT_EQ(&emitter->particlesHook(), &hook);
    EXPECT_EQ(hook.flag(), 1);
    IntrusiveWeakPtr<EngineHookParticles> a(&hook);
    IntrusiveWeakPtr<EngineHookParticles> b(&hook);
    {
        IntrusiveWeakPtr<EngineHookParticles> c(&hook);
        EXPECT_EQ(hook.weakCount(), 3u);
    }
    EXPECT_EQ(hook.weakCount(), 2u);
    EXPECT_EQ(hook.particles().size(), 1u);
    EXPECT_EQ(hook.particles().size(), 1u);
    EXPECT_EQ(emitter->calls, 1); // kept until stale
    // Marking only drops the claim to be current; the emitter is asked again at the next
    // particles() call. The size stays 1, so the old batches are replaced and not added to.
    hook.markStale();
    EXPECT_EQ(hook.particles().size(), 1u);
    EXPECT_EQ(emitter->calls, 2);
    // The hook goes with its emitter, so the reference `hook` must not be used from here on.
    emitter.reset();
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), nullptr);

    // Only engine objects that emit particles have a hook.
    struct EmittingMirror : RecordingMirror, Emitter
    {
        using RecordingMirror::RecordingMirror;
    };
    auto snap = snapshotWithUid(3);
    EmittingMirror emitting(nullptr, snap.get(), nullptr);
    RecordingMirror plain(nullptr, snap.get(), nullptr);
    EXPECT_EQ(emitting.existingParticlesHook(), nullptr); // made on first request
    // Takes the engine object and finds its emitter side, which is a separate base class.
    EngineHookParticles* made = particlesHookOf(&emitting);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(made, emitting.existingParticlesHook());
    EXPECT_EQ(particlesHookOf(&plain), nullptr);
}

namespace {

// Test-only mirrors to show which registered class wins.
struct SeparatorMirror : EngineObjectHollow
{
    using EngineObjectHollow::EngineObjectHollow;
};
struct AnchorMirror : EngineObjectHollow
{
    using EngineObjectHollow::EngineObjectHollow;
};
struct OtherAnchorMirror : EngineObjectHollow
{
    using EngineObjectHollow::EngineObjectHollow;
};
struct Throwing : EngineObjectHollow
{
    Throwing(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
        : EngineObjectHollow(parent, snapshot)
    {
        // The base part is already built at this point, so the language destroys it before the
        // exception leaves the constructor.
        throw std::runtime_error("no");
    }
};

} // namespace

TEST(EngineFactory, TheMostDerivedRegisteredClassWinsAndTheFirstRegistrationStays)
{
    EngineFactory factory;
    factory.registerType<PaintData::DataActionSeparator, SeparatorMirror>();
    factory.registerType<PaintData::DataActionAnchor, AnchorMirror>();
    factory.registerType<PaintData::DataActionAnchor, OtherAnchorMirror>(); // the first stays
    // The order matters: called first, its own rows would win over the test mirrors above.
    registerEngineTypes(factory); // its own anchor and separator rows come second and do not replace these

    PaintData::DataActionAnchor anchor;
    PaintData::DataActionSeparator separator;
    PaintData::DataActionFilterBase filter;
    PaintData::DataObjectBase plain;
    PaintData::DataReference reference;
    std::unique_ptr<EngineObjectBase> o(factory.instantiate(nullptr, &anchor));
    EXPECT_NE(dynamic_cast<AnchorMirror*>(o.get()), nullptr);
    o.reset(factory.instantiate(nullptr, &separator));
    EXPECT_NE(dynamic_cast<SeparatorMirror*>(o.get()), nullptr);
    o.reset(factory.instantiate(nullptr, &filter)); // no row of its own: its base's
    EXPECT_NE(dynamic_cast<SeparatorMirror*>(o.get()), nullptr);
    o.reset(factory.instantiate(nullptr, &plain));
    // Compares the exact type because a dynamic_cast to EngineObjectHollow would also accept the
    // test mirrors derived from it.
    EXPECT_EQ(typeid(*o), typeid(EngineObjectHollow));
    o.reset(factory.instantiate(nullptr, &reference));
    EXPECT_NE(dynamic_cast<EngineReference*>(o.get()), nullptr);

    // Keys are zlib's crc32 of the names (values from tests/data/engine_keys.py).
    EXPECT_EQ(EngineFactory::classKey("123456789"), 0xCBF43926ull);
    EXPECT_EQ(EngineFactory::classKey("DataObjectBase"), 0xAAAC6E03ull);
    EXPECT_EQ(EngineFactory::classKey("DataActionAnchor"), 0xA378795Aull);

    EngineFactory broken;
    // An empty callable is accepted at registration and fails only when an object is to be made.
    broken.registerCallable("DataObjectBase", EngineFactory::Create());
    EXPECT_THROW(broken.instantiate(nullptr, &plain), boost::bad_function_call);
    EngineFactory throwing;
    throwing.registerType<PaintData::DataObjectBase, Throwing>();
    EXPECT_THROW(throwing.instantiate(nullptr, &plain), std::runtime_error);
}

TEST(EngineFactory, CreateKeysBeforeItRegisters)
{
    Tree t;
    registerEngineTypes(t.factory);
    auto docSnap = snapshotWithUid(1);
    FakeDocument doc(docSnap.get());
    t.registry.insert(&doc, t.context);
    auto childSnap = snapshotWithUid(50);
    // A value of 0 leaves the parent's key alone. It cannot simply go through setKey, because
    // setKey(0) hashes too and gives a non-zero key, as the key test above shows.
    std::unique_ptr<EngineObjectBase> plain(t.context.create(&doc, childSnap.get(), 0));
    EXPECT_EQ(plain->key(), doc.key());
    EXPECT_EQ(t.registry.find(50), plain.get());
    auto instSnap = snapshotWithUid(50);
    // Same uid as `plain`, so the key must be set before registering; otherwise this object would
    // be entered under 50 and take over that entry.
    std::unique_ptr<EngineObjectBase> inst(t.context.create(&doc, instSnap.get(), 0x1234));
    EXPECT_EQ(inst->key(), 0x99A5896D99A5896Dull);
    EXPECT_EQ(t.registry.find(50 ^ 0x99A5896D99A5896Dull), inst.get());
    EXPECT_EQ(&plain->instances().front(), inst.get());
}

// Each object before its children, children by ascending tree key; a chain far deeper than a thread's stack
// would allow a recursive walk is visited whole.
TEST(EngineSubtree, VisitsEachObjectBeforeItsChildrenAndWalksLongChains)
{
    Tree t;
    std::vector<std::unique_ptr<PaintData::DataObjectBase>> snapshots;
    snapshots.push_back(snapshotWithUid(1));
    FakeDocument root(snapshots.back().get());
    std::vector<std::unique_ptr<RecordingMirror>> objects;
    const auto add = [&](EngineObjectBase* parent, uint64_t uid) {
        snapshots.push_back(snapshotWithUid(uid));
        objects.push_back(std::make_unique<RecordingMirror>(parent, snapshots.back().get(), nullptr));
        // Enters the object into its parent's map only, which is what the walk reads; the registry
        // stays empty.
        objects.back()->registerInto(t.context);
        return objects.back().get();
    };
    const auto visitedUids = [&]() {
        std::vector<uint64_t> uids;
        visitSubtree(root, [&](EngineObjectBase& o) { uids.push_back(o.uid()); });
        return uids;
    };
    // Children are added after their parents, so popping from the back destroys them first. A
    // vector's own destructor promises no such order, and a child's destructor still reaches into
    // its parent's map.
    const auto destroyDeepestFirst = [&]() {
        while (!objects.empty())
            objects.pop_back();
    };

    EngineObjectBase* a = add(&root, 2);
    add(&root, 3);
    add(a, 5);
    // Object 5 comes before 3 although it was added last and has the larger key, since a's subtree
    // is finished before a's sibling. Level by level it would be 1, 2, 3, 5.
    EXPECT_EQ(visitedUids(), (std::vector<uint64_t> { 1, 2, 5, 3 }));
    // Also empties the root's map, which the exact count for the chain below relies on.
    destroyDeepestFirst();

    constexpr uint64_t depth = 200000;
    EngineObjectBase* parent = &root;
    for (uint64_t uid = 10; uid < 10 + depth; ++uid)
        parent = add(parent, uid);
    const std::vector<uint64_t> uids = visitedUids();
    ASSERT_EQ(uids.size(), depth + 1);
    // Index 0 is the root, and the chain's uids start at 10, so index 1 holds 10 and index 200000
    // holds 200009.
    for (uint64_t i = 1; i <= depth; ++i)
        ASSERT_EQ(uids[i], 9 + i);
    destroyDeepestFirst();
}
