/*
 * Checks what stroke and brush mirrors tell their owner when a batch of fields changes, and how a
 * brush keeps the mirror of its emitter in step. `Engine` supplies the registry, factory and
 * context and a `RecordingOwner` as parent; a mirror is created from a data copy, then `commit`
 * applies the listed fields from an edited object. The mirror pushes its records to the owner,
 * which stores them in order and folds them into one change. The keep mask is 2 for a pure append
 * and 0 for a full change. Mirrors must be taken out of the registry before they are destroyed.
 */
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/mirrors/EngineBrush.h"
#include "paintengine/src/mirrors/EngineStroke.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;

// An owner that keeps every record it receives and folds them as a brush action does (keep AND, channels OR).
class RecordingOwner : public EngineObjectBase
{
public:
    explicit RecordingOwner(DataObjectBase* snapshot)
        : EngineObjectBase(nullptr, snapshot)
    {
    }
    void onUnhandledChange(const EngineChangeSet*) override { }
    // The AND lets one full change win over appends: masks 2 and 2 fold to 2, but 2 and 0 fold to
    // 0. The OR gathers the channels of all records.
    void pushChange(const MemberChange& change) override
    {
        received.push_back(change);
        folded.mask &= change.keepMask;
        folded.channelMask |= change.dirtyBits;
    }
    void reset()
    {
        received.clear();
        // Back to the default value rather than to zero: a mask of 0 would stay 0 through every
        // later AND.
        folded = EngineChannelChange {};
    }
    std::vector<MemberChange> received;
    EngineChannelChange folded;
};

// A mirror kind for emitters that counts how many are alive.
class CountedEmitter : public EngineObjectBase
{
public:
    CountedEmitter(EngineObjectBase* parent, DataObjectBase* snapshot)
        : EngineObjectBase(parent, snapshot)
    {
        ++alive;
    }
    ~CountedEmitter() override { --alive; }
    void onUnhandledChange(const EngineChangeSet*) override { }
    // Shared by all tests in the program, so a test compares it with a value read at its start
    // instead of with zero.
    static inline int alive = 0;
};

// The least an engine mirror needs to live outside a full engine. The context points at the
// registry and factory of this same object, so an `Engine` must not be copied or moved.
struct Engine
{
    Engine()
    {
        // Emitters must be mirrored by the counting class, since the brush tests read its counter;
        // it is registered ahead of the engine's own types.
        factory.registerType<DataEmitterStroke, CountedEmitter>();
        registerEngineTypes(factory);
        context.registry = &registry;
        context.factory = &factory;
        ownerCopy.uid = 1;
    }
    // Runs before the members are destroyed, so the registry is emptied while the owner and the
    // factory still exist.
    ~Engine() { registry.clear(); }
    // A batch of changed fields of one object; `edited` holds the new values.
    template <typename D> void commit(EngineObjectBase& mirror, const D& edited, std::vector<uint32_t> fields)
    {
        // The descriptor comes from the static type `D`, not from the object's real class. Passing
        // the edited object as a `DataObjectBase` therefore addresses field 0 of the base class.
        std::vector<MemberEntry> entries;
        for (uint32_t f : fields)
            entries.push_back({ D::staticDescriptor(), f });
        mirror.applyChanges(context, nullptr, entries.data(), entries.size(), edited);
    }
    EngineObjectRegistry registry;
    EngineFactory factory;
    EngineObjectContext context;
    // Declared before `owner`, which takes its address: members are built in this order and
    // destroyed in reverse, so the snapshot outlives its mirror.
    DataObjectBase ownerCopy;
    RecordingOwner owner { &ownerCopy };
};

DataStrokeKey point(float x, float y, float t)
{
    DataStrokeKey k;
    // The same type for all keys, so that two keys can differ only in position or time.
    k.type = DataKeyType(0);
    k.position = Float2(x, y);
    k.time = t;
    return k;
}

DataTimelineKey sample(float x, float v)
{
    DataTimelineKey k;
    k.type = DataKeyType(0);
    k.x = x;
    k.value = v;
    return k;
}

// Lets a table row spell out its keys in place; an empty array is written as `{}` instead.
template <typename K> DataArray<K> arrayOf(std::initializer_list<K> keys)
{
    DataArray<K> a;
    for (const K& k : keys)
        a.push_back(k);
    return a;
}

// The static comparisons are tested alone, without a mirror: 2 means the array grew and its old
// keys are unchanged, 0 means it has to be taken as wholly changed.
TEST(StrokeAppendTest, PointsAndCurvesKeepTheirStampsOnlyWhenTheyGrewAtTheirEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* name;
        DataArray<DataStrokeKey> old, grown;
        int32_t keep;
    };
    // Growth alone is not enough, as the old keys must compare equal as floats. A NaN never equals
    // itself, so an old key holding one gives 0 even with the same bits, while -0 and +0 are equal
    // and still give 2.
    const Row points[] = {
        { "grown, old keys equal", arrayOf({ point(0, 0, 0) }), arrayOf({ point(0, 0, 0), point(1, 0, 0.1f) }), 2 },
        { "from empty", {}, arrayOf({ point(0, 0, 0) }), 2 },
        { "same size", arrayOf({ point(0, 0, 0) }), arrayOf({ point(0, 0, 0) }), 0 },
        { "shrunk", arrayOf({ point(0, 0, 0), point(1, 0, 0.1f) }), arrayOf({ point(0, 0, 0) }), 0 },
        { "old time moved", arrayOf({ point(0, 0, 0) }), arrayOf({ point(0, 0, 0.5f), point(1, 1, 1) }), 0 },
        { "old position moved", arrayOf({ point(0, 0, 0) }), arrayOf({ point(0, 2, 0), point(1, 1, 1) }), 0 },
        { "NaN in an old key", arrayOf({ point(nan, 0, 0) }), arrayOf({ point(nan, 0, 0), point(1, 1, 1) }), 0 },
        { "-0 equals +0", arrayOf({ point(-0.0f, 0, 0) }), arrayOf({ point(0.0f, 0, 0), point(1, 1, 1) }), 2 },
    };
    for (const Row& row : points)
        EXPECT_EQ(EngineStroke::pointsAppendKeep(row.old, row.grown), row.keep) << row.name;

    struct CurveRow
    {
        const char* name;
        DataArray<DataTimelineKey> old, grown;
        int32_t keep;
    };
    // Curves differ from points in one case: the first key of an empty curve gives 0, where the
    // first point of an empty stroke gives 2.
    const CurveRow curves[] = {
        { "grown", arrayOf({ sample(0, 0.5f) }), arrayOf({ sample(0, 0.5f), sample(1, 1) }), 2 },
        { "from empty: a full change", {}, arrayOf({ sample(0, 0.5f) }), 0 },
        { "old value changed", arrayOf({ sample(0, 0.5f) }), arrayOf({ sample(0, 0.6f), sample(1, 1) }), 0 },
        { "NaN value", arrayOf({ sample(0, nan) }), arrayOf({ sample(0, nan), sample(1, 1) }), 0 },
    };
    for (const CurveRow& row : curves)
        EXPECT_EQ(EngineStroke::curveAppendKeep(row.old, row.grown), row.keep) << row.name;
}

// Edits of a registered stroke as batches, and the records its owner receives.
TEST(StrokeMirrorTest, EditBatchesReachTheOwnerAsRecords)
{
    // One batch: `setup` builds the state before the edit, `edit` changes it, and `fields` lists
    // what the batch reports as changed.
    struct Row
    {
        const char* name;
        std::function<void(DataStroke&)> setup;
        std::function<void(DataStroke&)> edit;
        std::vector<uint32_t> fields;
        std::vector<int32_t> keeps; // one record per entry, in order
        int32_t folded;
    };
    auto none = [](DataStroke&) {};
    // A stroke under way, with one point and one pressure key, so that a further key is an append
    // to a curve that is not empty.
    auto started = [](DataStroke& s) {
        s.points.push_back(point(0, 0, 0));
        s.pressure.push_back(sample(0, 0.5f));
    };
    // In the first row the point gives 2 but the first pressure key gives 0, and 2 & 0 folds to 0;
    // once both have a key, the next append folds 2 & 2 to 2. The last row edits nothing and still
    // expects six records: a listed field counts as changed without a comparison of its values.
    const Row rows[] = {
        { "first point and pressure key in one batch", none,
            [](DataStroke& s) {
                s.points.push_back(point(0, 0, 0));
                s.pressure.push_back(sample(0, 0.5f));
            },
            { EngineStroke::Points, EngineStroke::Pressure }, { 2, 0 }, 0 },
        { "later append of both", started,
            [](DataStroke& s) {
                s.points.push_back(point(1, 0, 0.1f));
                s.pressure.push_back(sample(0.1f, 0.7f));
            },
            { EngineStroke::Points, EngineStroke::Pressure }, { 2, 2 }, 2 },
        { "tilt appended: full", started, [](DataStroke& s) { s.tilt.push_back(sample(0, 0.1f)); },
            { EngineStroke::Tilt }, { 0 }, 0 },
        { "a point removed", started, [](DataStroke& s) { s.points.clear(); }, { EngineStroke::Points }, { 0 }, 0 },
        { "seed and lazy distance", none,
            [](DataStroke& s) {
                s.randomSeed = 7;
                s.lazyDistance = 2;
            },
            { EngineStroke::RandomSeed, EngineStroke::LazyDistance }, { 0, 0 }, 0 },
        { "every other field", none, none,
            { EngineStroke::ViewType, EngineStroke::ViewMatrix, EngineStroke::ProjectionMatrix,
                EngineStroke::DuplicateCount, EngineStroke::DuplicateMatrix, EngineStroke::CloneTranslation },
            { 0, 0, 0, 0, 0, 0 }, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Engine engine;
        DataStroke copy;
        copy.uid = 50;
        row.setup(copy);
        // The stroke is declared after `copy` and `engine`, so it is destroyed before the data it
        // reads and the owner it reports to.
        std::unique_ptr<EngineObjectBase> stroke(engine.context.create(&engine.owner, &copy, 0));
        ASSERT_NE(dynamic_cast<EngineStroke*>(stroke.get()), nullptr);
        EXPECT_TRUE(engine.owner.received.empty()) << "registration pushes nothing";
        // Built by the same `setup` as the copy, so the two differ only by what `edit` does.
        DataStroke edited;
        edited.uid = 50;
        row.setup(edited);
        row.edit(edited);
        engine.commit(*stroke, edited, row.fields);
        std::vector<int32_t> keeps;
        for (const MemberChange& c : engine.owner.received) {
            keeps.push_back(c.keepMask);
            // -1 has all bits set, so a stroke record marks every channel, even when its keep mask
            // says append.
            EXPECT_EQ(c.dirtyBits, -1);
            EXPECT_EQ(c.object, stroke.get());
        }
        EXPECT_EQ(keeps, row.keeps);
        EXPECT_EQ(engine.owner.folded.mask, row.folded);
        // The copy has taken the new values.
        EXPECT_EQ(static_cast<EngineStroke&>(*stroke).copy().points.size(), edited.points.size());
        // Must come before the end of the scope, while the stroke is still alive; its destruction
        // follows when the pointer goes.
        engine.registry.removeSubtree(stroke.get(), engine.context);
    }
}

TEST(StrokeMirrorTest, AChangeOfTheUidPushesNothing)
{
    Engine engine;
    DataStroke copy;
    copy.uid = 50;
    std::unique_ptr<EngineObjectBase> stroke(engine.context.create(&engine.owner, &copy, 0));
    DataStroke edited;
    edited.uid = 51;
    // The cast makes `D` the base class, so the entry names field 0 of `DataObjectBase` and not
    // field 0 of the stroke.
    engine.commit(*stroke, static_cast<const DataObjectBase&>(edited), { 0 });
    EXPECT_TRUE(engine.owner.received.empty());
    engine.registry.removeSubtree(stroke.get(), engine.context);
}

class BrushMirrorTest : public ::testing::Test
{
protected:
    std::unique_ptr<DataEmitterStroke> emitter(uint64_t uid)
    {
        auto e = std::make_unique<DataEmitterStroke>();
        e->uid = uid;
        return e;
    }
    // Valid only after `make`, which creates the mirror from a `DataBrush`.
    EngineBrush& brush() { return static_cast<EngineBrush&>(*mirror); }
    // Not done in a `SetUp`, so that a test can first put an emitter into `copy` and see it
    // mirrored at creation.
    void make()
    {
        copy.uid = 60;
        mirror.reset(engine.context.create(&engine.owner, &copy, 0));
    }
    // Gives the slot a new emitter with this uid, or empties it when the uid is 0. The other
    // fields of `edited` keep their defaults, but only the emitter is listed as changed.
    void commitEmitter(uint64_t uid)
    {
        DataBrush edited;
        edited.uid = 60;
        if (uid)
            edited.stampsEmitter.reset(emitter(uid));
        engine.commit(*mirror, edited, { EngineBrush::StampsEmitter });
    }

    Engine engine;
    DataBrush copy;
    // Last, so that it is destroyed first, while the copy and the registry are still there.
    std::unique_ptr<EngineObjectBase> mirror;
};

TEST_F(BrushMirrorTest, TheEmitterMirrorIsKeptReplacedOrDeletedWithItsObject)
{
    copy.stampsEmitter.reset(emitter(70));
    // Read before `make`, so the emitter mirror created along with the brush is counted.
    const int before = CountedEmitter::alive;
    make();
    ASSERT_NE(brush().emitter(), nullptr);
    EXPECT_EQ(engine.registry.find(70), brush().emitter());
    EXPECT_EQ(CountedEmitter::alive, before + 1);

    // A change that leaves the emitter alone keeps its mirror.
    EngineObjectBase* first = brush().emitter();
    DataBrush same;
    same.uid = 60;
    engine.commit(*mirror, static_cast<const DataObjectBase&>(same), { 0 }); // an unlisted field: nothing
    EXPECT_EQ(brush().emitter(), first);

    commitEmitter(71);
    ASSERT_NE(brush().emitter(), nullptr);
    EXPECT_EQ(brush().emitter()->uid(), 71u);
    EXPECT_EQ(engine.registry.find(70), nullptr);
    EXPECT_EQ(engine.registry.find(71), brush().emitter());
    // Still one more than at the start: the mirror of 70 was deleted when that of 71 was made, not
    // kept beside it.
    EXPECT_EQ(CountedEmitter::alive, before + 1);

    commitEmitter(0);
    EXPECT_EQ(brush().emitter(), nullptr);
    EXPECT_EQ(engine.registry.find(71), nullptr);
    EXPECT_EQ(CountedEmitter::alive, before);

    commitEmitter(72);
    EXPECT_EQ(CountedEmitter::alive, before + 1);
    // Unregister the brush with all below it first, then destroy it; the emitter mirror must go
    // with its brush, which brings the counter back to its start.
    engine.registry.removeSubtree(mirror.get(), engine.context);
    mirror.reset();
    EXPECT_EQ(CountedEmitter::alive, before);
}

TEST_F(BrushMirrorTest, EveryFieldIsAFullChangeOfEveryChannel)
{
    make();
    // Relies on the brush's field numbers running without a gap from `Flow` to `StampsEmitter`; a
    // field numbered outside this range would go untested.
    for (uint32_t field = EngineBrush::Flow; field <= EngineBrush::StampsEmitter; ++field) {
        // Clears the records of the previous field, so that exactly one record is expected per
        // round.
        engine.owner.reset();
        DataBrush edited;
        edited.uid = 60;
        engine.commit(*mirror, edited, { field }); // also values that change nothing
        ASSERT_EQ(engine.owner.received.size(), 1u) << field;
        EXPECT_EQ(engine.owner.received[0].keepMask, 0) << field;
        EXPECT_EQ(engine.owner.received[0].dirtyBits, -1) << field;
    }
    engine.registry.removeSubtree(mirror.get(), engine.context);
}

} // namespace
} // namespace Qvx::PaintEngine
