/*
 * Checks how uids lead to objects, first on a bare UidIndex and then through a DataContext that
 * registers, removes, renumbers and creates objects. In the bare tests withUid supplies objects
 * whose raw pointers are registered directly. Two rules run through the tests: the next uid
 * follows the largest one registered, and an entry stays with the object that claimed it first.
 * The last test checks which objects walkObjects visits.
 */
#include "ContextFixtures.h"
#include "data/src/ObjectWalk.h"

#include <limits>

using namespace Fixture;
using Qvx::Object;
using Qvx::Primitive;

namespace {

// The caller keeps ownership, as registerObject is given just the raw pointer. The result
// therefore has to stay alive for as long as the index is used with it.
std::unique_ptr<FixChild> withUid(uint64_t uid)
{
    auto c = std::make_unique<FixChild>();
    c->uid = uid;
    return c;
}

} // namespace

TEST(UidIndex, AllocationAndRegistration)
{
    UidIndex index;
    EXPECT_EQ(index.find(1), nullptr);
    // An empty index starts at 1, and newUid continues the same sequence with 2.
    EXPECT_EQ(index.allocateUid(), 1u);
    EXPECT_EQ(index.newUid(), 2u);

    UidIndex filled;
    // The gap at 3 is deliberate: the next uid is 5, one past the largest, and the gap is not
    // filled.
    auto a = withUid(1), b = withUid(2), c = withUid(4);
    for (FixChild* o : { a.get(), b.get(), c.get() })
        filled.registerObject(o);
    EXPECT_EQ(filled.nextUid(), 5u);
    EXPECT_EQ(filled.nextFreeUid(), 5u);

    UidIndex taken;
    auto first = withUid(7), second = withUid(7);
    // The return value is the next uid, 7 + 1 = 8. It is the same for the second object, which is
    // turned away without moving the sequence.
    EXPECT_EQ(taken.registerObject(first.get()), 8u);
    EXPECT_EQ(taken.registerObject(second.get()), 8u);
    EXPECT_EQ(taken.find(7), first.get()); // a taken uid keeps its first entry
    taken.unregisterObject(7, second.get()); // not its entry: nothing happens
    EXPECT_EQ(taken.find(7), first.get());
    taken.unregisterObject(99); // absent: nothing happens
    taken.unregisterObject(7, first.get());
    EXPECT_EQ(taken.find(7), nullptr);
}

TEST(UidIndex, NeverHandsOutZeroAfterTheLargestUid)
{
    UidIndex index;
    // One below the maximum leaves a single uid to give out. After that the sequence wraps to 1
    // and skips 0, which registration treats as having no uid yet.
    auto near = withUid(std::numeric_limits<uint64_t>::max() - 1);
    index.registerObject(near.get());
    EXPECT_EQ(index.nextUid(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(index.allocateUid(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(index.allocateUid(), 1u);

    UidIndex last;
    // Adding 1 to the largest uid would overflow to 0, so registering it leaves the next uid at
    // its initial 1.
    auto largest = withUid(std::numeric_limits<uint64_t>::max());
    last.registerObject(largest.get());
    EXPECT_EQ(last.nextUid(), 1u); // unchanged
    EXPECT_EQ(last.allocateUid(), 1u);
}

TEST_F(ContextTest, DuplicateStoredUidsKeepEachOthersEntries)
{
    // Two objects carrying the same stored uid, as a damaged file may hold them.
    auto* object = root.as<FixObject>();
    object->children.pushBack(withUid(300));
    object->children.pushBack(withUid(300));
    std::map<uint64_t, uint64_t> remap;
    context.registerUids(remap, object, Qvx::DataContext::KeepUids);
    FixChild* kept = object->children[0];
    EXPECT_EQ(context.uidIndex().find(300), kept);
    // Removal has to compare the object as well as the uid. If it erased by the number 300 alone,
    // the remaining child could no longer be found.
    root.removeAt("children", 1); // the duplicate goes away
    EXPECT_EQ(context.uidIndex().find(300), kept);
    EXPECT_EQ(context.findObject(300).instance(), kept);
}

TEST_F(ContextTest, RegistrationWithRenewalRecordsTheLaterDuplicate)
{
    auto* object = root.as<FixObject>();
    object->children.pushBack(withUid(40));
    object->children.pushBack(withUid(40));
    object->children.pushBack(withUid(0));
    // The map is shared by three calls but describes just the latest one: after the second it
    // holds 40 and the new uid of the second child, and after the third it is empty.
    std::map<uint64_t, uint64_t> remap;
    context.registerUids(remap, object->children[0], Qvx::DataContext::RenewUids);
    context.registerUids(remap, object->children[1], Qvx::DataContext::RenewUids);
    const uint64_t second = object->children[1]->uid;
    EXPECT_NE(object->children[0]->uid, second);
    EXPECT_EQ(remap, (std::map<uint64_t, uint64_t> { { 40, second } }));
    context.registerUids(remap, object->children[2], Qvx::DataContext::RenewUids);
    EXPECT_TRUE(remap.empty()); // uid 0 gets a fresh uid but no entry
    EXPECT_NE(object->children[2]->uid, 0u);
}

TEST_F(ContextTest, ChangingTheUidMemberMovesTheObjectInTheIndex)
{
    Recorder listener(&context);
    const uint64_t old = root.uid();
    root.setPrimitive("uid", Primitive(uint64_t(1000)));
    EXPECT_EQ(context.findObject(1000), root);
    EXPECT_TRUE(context.findObject(old).isNull());
    EXPECT_EQ(listener.log, (std::vector<std::string> { "128:uid" }));
    // Writing the value already held is silent, so the log keeps its single entry.
    root.setPrimitive("uid", Primitive(uint64_t(1000)));
    EXPECT_EQ(listener.log.size(), 1u);
    EXPECT_EQ(errorOf([&] { root.setPrimitive("uid", Primitive(int32_t(3))); }), "DataPrimitive: type mismatch");
    // The sequence moved along with the written uid, 1000 + 1, and the refused int32 write did not
    // disturb it.
    EXPECT_EQ(context.createObject("FixChild").uid(), 1001u);
}

TEST_F(ContextTest, WalkReachesOwnedObjectsOnly)
{
    auto* object = root.as<FixObject>();
    object->child.reset(withUid(0));
    object->children.pushBack(withUid(0));
    // The walk has to go through this struct to reach the object inside it, which is then reported
    // under the field name "owned".
    FixOwningStruct owning;
    owning.owned.reset(withUid(0));
    object->owningItems.push_back(owning);
    FixStruct plain;
    plain.value = 0.f;
    plain.cell = Int2(0, 0);
    object->items.push_back(plain);
    object->link.uid = root.uid(); // a weak reference never leads the walk
    // Expected are one object each from child, children and owned. The starting object is not
    // reported, and the plain struct in items contributes nothing.
    int count = 0;
    walkObjects(object, [&](DataContentBase* o, DataContentBase*, const FieldDescriptor* f) {
        EXPECT_NE(o, object);
        EXPECT_TRUE(
            std::string(f->name) == "child" || std::string(f->name) == "children" || std::string(f->name) == "owned");
        ++count;
    });
    EXPECT_EQ(count, 3);
}
