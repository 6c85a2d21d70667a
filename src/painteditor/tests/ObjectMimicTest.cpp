// The live copy of an object in another context: each kind of change reaches the copy along its path, a source
// batch is one update of the copy, and changes outside the source or on paths the copy lacks change nothing.
#include "painteditor/src/ObjectMimic.h"

#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Struct.h"
#include "datautils/src/DataModifier.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/PaintDataClassMacros.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx {

// clang-format off
#define QVX_TEST_MIMIC_LEAF_FIELDS_(F) \
    F(float, value, 0)
#define QVX_TEST_MIMIC_CHILD_FIELDS_(F) \
    F(PaintData::DataPointerArray<TestMimicLeaf>, leaves, 0)
// The root has one member for each kind of path: a primitive, a single object, an array of
// objects, an array of structs and a single struct.
#define QVX_TEST_MIMIC_ROOT_FIELDS_(F) \
    F(float, weight, 0) \
    F(PaintData::DataPointer<TestMimicChild>, child, 0) \
    F(PaintData::DataPointerArray<TestMimicLeaf>, items, 0) \
    F(PaintData::DataArray<PaintData::DataBlending>, blends, 0) \
    F(PaintData::DataBlending, single, 0)
// clang-format on

class TestMimicLeaf : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(TestMimicLeaf)
    QVX_PAINTDATA_MEMBERS(QVX_TEST_MIMIC_LEAF_FIELDS_)
};
class TestMimicChild : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(TestMimicChild)
    QVX_PAINTDATA_MEMBERS(QVX_TEST_MIMIC_CHILD_FIELDS_)
};
class TestMimicRoot : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(TestMimicRoot)
    QVX_PAINTDATA_MEMBERS(QVX_TEST_MIMIC_ROOT_FIELDS_)
};
// The descriptors take the same field lists as the classes above, so a field added to a list
// reaches both the member and its description.
QVX_PAINTDATA_DESCRIPTOR(TestMimicLeaf, PaintData::DataObjectBase, QVX_TEST_MIMIC_LEAF_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(TestMimicChild, PaintData::DataObjectBase, QVX_TEST_MIMIC_CHILD_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(TestMimicRoot, PaintData::DataObjectBase, QVX_TEST_MIMIC_ROOT_FIELDS_)

namespace {

// The source tree holds child leaves 0, 1, 2, items 10, 11, 12, one blend of opacity 0.5 and a
// weight of 0. All values differ by position, so a change replayed on the wrong element shows. The
// members are public because the replay cases reach them through a reference to the fixture.
class ObjectMimicTest : public ::testing::Test
{
public:
    // The replay suite inherits this function, so GoogleTest runs it once for each of the two
    // suites and registering the same classes a second time has to be tolerated.
    static void SetUpTestSuite()
    {
        PaintData::registerPaintDataClasses();
        DataTypeRegistry::registerClass<TestMimicLeaf>();
        DataTypeRegistry::registerClass<TestMimicChild>();
        DataTypeRegistry::registerClass<TestMimicRoot>();
    }

    void SetUp() override
    {
        root = sourceContext.create<TestMimicRoot>();
        sourceContext.setRoot(root);
        root.setObject("child", sourceContext.create<TestMimicChild>());
        for (int i = 0; i < 3; ++i) {
            root.getObject("child").appendObject("leaves", leaf(float(i)));
            root.appendObject("items", leaf(10.f + float(i)));
        }
        root.appendStruct("blends", blending(0.5f));
    }

    Object leaf(float value)
    {
        Object made = sourceContext.create<TestMimicLeaf>();
        made.setPrimitive("value", Primitive(value));
        return made;
    }
    Struct blending(float opacity)
    {
        // The root's own struct serves as the pattern. It is cloned so that setting the opacity
        // leaves the root unchanged, and root must therefore exist before this is called.
        Struct made = root.getStruct("single").clone();
        made.setPrimitive("opacity", Primitive(opacity));
        return made;
    }
    static float valueAt(const Object& owner, const char* member, int index)
    {
        return owner.getObjectAt(member, index).getPrimitive("value").floatValue();
    }

    // Both contexts are declared before root, so the handle is destroyed before the context it
    // points into.
    DataContext sourceContext;
    DataContext targetContext;
    Object root;
};

TEST_F(ObjectMimicTest, CopyLivesInTheTargetContextWithItsOwnUids)
{
    // The constructor alone has to fill the copy: no change follows, yet a leaf two levels down is
    // already there.
    ObjectMimic mimic(root, &targetContext);
    EXPECT_EQ(mimic.source(), root);
    ASSERT_TRUE(mimic.mirror().isValid());
    EXPECT_EQ(mimic.mirror().context(), &targetContext);
    EXPECT_FLOAT_EQ(valueAt(mimic.mirror().getObject("child"), "leaves", 2), 2.f);
}

// One edit of the source and the state it must leave in the copy. The edit also gets the fixture,
// since new objects have to be made in the source context. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct ReplayCase
{
    const char* name;
    std::function<void(ObjectMimicTest&, Object&)> edit;
    std::function<void(const Object& mirror)> check;
};

class ObjectMimicReplayTest : public ObjectMimicTest, public ::testing::WithParamInterface<ReplayCase>
{
};

TEST_P(ObjectMimicReplayTest, ChangeReachesTheCopyAlongItsPath)
{
    ObjectMimic mimic(root, &targetContext);
    QSignalSpy updated(&mimic, &ObjectMimic::mimicUpdated);
    GetParam().edit(*this, root);
    // Checked straight after the edit without running an event loop, so outside a batch a change
    // must be replayed before the call that made it returns.
    GetParam().check(mimic.mirror());
    // Only a lower bound, because one edit may be announced as more than one change.
    EXPECT_GE(updated.count(), 1);
    // The copy never becomes the source's objects.
    EXPECT_EQ(mimic.mirror().context(), &targetContext);
}

INSTANTIATE_TEST_SUITE_P(Paths, ObjectMimicReplayTest,
    ::testing::Values(
        ReplayCase { "Primitive",
            [](ObjectMimicTest&, Object& source) { source.setPrimitive("weight", Primitive(0.7f)); },
            [](const Object& mirror) { EXPECT_FLOAT_EQ(mirror.getPrimitive("weight").floatValue(), 0.7f); } },
        ReplayCase { "DeepArrayElement",
            [](ObjectMimicTest&, Object& source) {
                source.getObject("child").getObjectAt("leaves", 2).setPrimitive("value", Primitive(42.f));
            },
            [](const Object& mirror) {
                const Object child = mirror.getObject("child");
                EXPECT_FLOAT_EQ(child.getObjectAt("leaves", 2).getPrimitive("value").floatValue(), 42.f);
                // The neighbour keeps its start value 1, so the index in the path picked a single
                // element.
                EXPECT_FLOAT_EQ(child.getObjectAt("leaves", 1).getPrimitive("value").floatValue(), 1.f);
            } },
        ReplayCase { "Append",
            [](ObjectMimicTest& test, Object& source) { source.appendObject("items", test.leaf(13.f)); },
            [](const Object& mirror) {
                // The size is asserted first because the loop reads index 3, which exists only if
                // the new item has arrived. The expected values are 10, 11, 12, 13.
                ASSERT_EQ(mirror.arraySize("items"), 4u);
                for (int i = 0; i < 4; ++i)
                    EXPECT_FLOAT_EQ(mirror.getObjectAt("items", i).getPrimitive("value").floatValue(), 10.f + i);
            } },
        ReplayCase { "Removal", [](ObjectMimicTest&, Object& source) { source.removeAt("items", 0); },
            [](const Object& mirror) {
                // Taking index 0 out of 10, 11, 12 must leave 11, 12 in that order; a removal at
                // another index would leave 10 in front.
                ASSERT_EQ(mirror.arraySize("items"), 2u);
                EXPECT_FLOAT_EQ(mirror.getObjectAt("items", 0).getPrimitive("value").floatValue(), 11.f);
                EXPECT_FLOAT_EQ(mirror.getObjectAt("items", 1).getPrimitive("value").floatValue(), 12.f);
            } },
        ReplayCase { "ChildReplaced",
            [](ObjectMimicTest& test, Object& source) {
                Object child = test.sourceContext.create<TestMimicChild>();
                // The leaf is added while the child is not yet attached, so the later setObject is
                // the only change on the root's path and must bring the whole subtree along.
                child.appendObject("leaves", test.leaf(7.f));
                source.setObject("child", child);
            },
            [](const Object& mirror) {
                const Object child = mirror.getObject("child");
                // One leaf, not four: the new child takes the place of the old one and is not
                // merged with its three leaves.
                ASSERT_EQ(child.arraySize("leaves"), 1u);
                EXPECT_FLOAT_EQ(child.getObjectAt("leaves", 0).getPrimitive("value").floatValue(), 7.f);
            } },
        ReplayCase { "StructArray",
            [](ObjectMimicTest& test, Object& source) { source.appendStruct("blends", test.blending(0.25f)); },
            [](const Object& mirror) {
                // The blend from SetUp stays in front at 0.5 and the new one follows at 0.25.
                ASSERT_EQ(mirror.arraySize("blends"), 2u);
                EXPECT_FLOAT_EQ(mirror.getStructAt("blends", 0).getPrimitive("opacity").floatValue(), 0.5f);
                EXPECT_FLOAT_EQ(mirror.getStructAt("blends", 1).getPrimitive("opacity").floatValue(), 0.25f);
            } }),
    [](const ::testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectMimicTest, SingleStructMemberIsNotMirrored)
{
    ObjectMimic mimic(root, &targetContext);
    root.getStruct("single").setPrimitive("opacity", Primitive(0.9f));
    // Confirms that the write reached the source. Had it gone to a detached struct, the next
    // expectation would pass without proving anything.
    ASSERT_FLOAT_EQ(root.getStruct("single").getPrimitive("opacity").floatValue(), 0.9f);
    EXPECT_NE(mimic.mirror().getStruct("single").getPrimitive("opacity").floatValue(), 0.9f);
}

TEST_F(ObjectMimicTest, TenChangesInOneBatchAreOneUpdate)
{
    ObjectMimic mimic(root, &targetContext);
    QSignalSpy updated(&mimic, &ObjectMimic::mimicUpdated);
    DataModifier modifier;
    // The macro puts its ten changes into one batch of the source context, which the mimic answers
    // with a single update holding the last value, 10.
    modifier.startMacro(QStringLiteral("Ten"));
    for (int i = 1; i <= 10; ++i)
        modifier.setPrimitive(root, QStringLiteral("weight"), Primitive(float(i)));
    modifier.endMacro();
    EXPECT_EQ(updated.count(), 1);
    EXPECT_FLOAT_EQ(mimic.mirror().getPrimitive("weight").floatValue(), 10.f);

    updated.clear();
    // The same number of writes without a macro: each one is replayed by itself, so ten updates
    // arrive and the weight ends at 30.
    for (int i = 1; i <= 10; ++i)
        root.setPrimitive("weight", Primitive(float(20 + i)));
    EXPECT_EQ(updated.count(), 10);
    EXPECT_FLOAT_EQ(mimic.mirror().getPrimitive("weight").floatValue(), 30.f);
}

TEST_F(ObjectMimicTest, NestedBatchesCloseOnTheOutermostEndAndSurplusEndsAreHarmless)
{
    ObjectMimic mimic(root, &targetContext);
    QSignalSpy updated(&mimic, &ObjectMimic::mimicUpdated);
    // The batch marks are sent by hand to get a nesting. The depth goes 1, 2, then 1 after the
    // first end and 0 after the second, and only the step to 0 applies what was collected.
    sourceContext.notify(DataChange_BatchBegin, Object(), nullptr);
    sourceContext.notify(DataChange_BatchBegin, Object(), nullptr);
    root.setPrimitive("weight", Primitive(1.f));
    sourceContext.notify(DataChange_BatchEnd, Object(), nullptr);
    // Written after the inner end but at depth 1, so it still belongs to the open batch.
    root.setPrimitive("weight", Primitive(2.f));
    // The copy's macro is still collecting: nothing applied yet.
    EXPECT_EQ(updated.count(), 0);
    EXPECT_FLOAT_EQ(mimic.mirror().getPrimitive("weight").floatValue(), 0.f);
    sourceContext.notify(DataChange_BatchEnd, Object(), nullptr);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_FLOAT_EQ(mimic.mirror().getPrimitive("weight").floatValue(), 2.f);

    // Surplus ends leave the depth at zero: the next change is replayed at once.
    sourceContext.notify(DataChange_BatchEnd, Object(), nullptr);
    sourceContext.notify(DataChange_BatchEnd, Object(), nullptr);
    root.setPrimitive("weight", Primitive(3.f));
    EXPECT_EQ(updated.count(), 2);
    EXPECT_FLOAT_EQ(mimic.mirror().getPrimitive("weight").floatValue(), 3.f);
}

TEST_F(ObjectMimicTest, ChangesOutsideTheSourceAreIgnoredSilently)
{
    Object item = root.getObjectAt("items", 0);
    // The mimic follows one item only. The root's weight and the item next to it share the context
    // with it but lie outside its source.
    ObjectMimic mimic(item, &targetContext);
    QSignalSpy updated(&mimic, &ObjectMimic::mimicUpdated);
    // Recording starts after the copy has been made, so the log holds only what the following
    // changes cause.
    GlobalRecorder log;
    ScopedMessageHandler messages;
    root.setPrimitive("weight", Primitive(5.f));
    root.getObjectAt("items", 1).setPrimitive("value", Primitive(5.f));
    EXPECT_EQ(updated.count(), 0);
    EXPECT_TRUE(log.recorder->taken().empty());

    // A change inside the source still arrives, so the silence before was not that of a mimic that
    // had stopped listening.
    item.setPrimitive("value", Primitive(99.f));
    EXPECT_FLOAT_EQ(mimic.mirror().getPrimitive("value").floatValue(), 99.f);
}

TEST_F(ObjectMimicTest, PathTheCopyLacksIsReportedAndChangesNothing)
{
    ObjectMimic mimic(root, &targetContext);
    // The copy loses its child behind the mimic's back: the path to the leaves is gone there.
    mimic.mirror().setObject("child", Object());
    GlobalRecorder log;
    ScopedMessageHandler messages;
    // The path runs through child to leaf 2. In the copy it already ends at child, which is null.
    root.getObject("child").getObjectAt("leaves", 2).setPrimitive("value", Primitive(8.f));
    bool logged = false;
    for (const Recorded& r : log.recorder->taken())
        logged = logged
            || (r.severity == LogSeverity::DebugError && r.message.contains(QStringLiteral("[Material Preview]"))
                && r.message.contains(QStringLiteral("Something went wrong when trying to synchronize a tool source")));
    EXPECT_TRUE(logged);
    // The failed replay must not build the missing child again.
    EXPECT_TRUE(mimic.mirror().getObject("child").isNull());
}

TEST_F(ObjectMimicTest, DeletedMimicStopsReplayingAndLeavesTheCopy)
{
    // Declared outside the block so that the copy can still be read once the mimic is gone.
    Object mirror;
    {
        ObjectMimic mimic(root, &targetContext);
        mirror = mimic.mirror();
    }
    root.setPrimitive("weight", Primitive(4.f));
    // The weight keeps its start value 0 and the three items are still there: destroying the mimic
    // ends the link but does not empty the copy.
    EXPECT_FLOAT_EQ(mirror.getPrimitive("weight").floatValue(), 0.f);
    EXPECT_EQ(mirror.arraySize("items"), 3u);
}

} // namespace
} // namespace Qvx
