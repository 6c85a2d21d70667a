// Objects made under an arena: where they are placed, and that ownership (deletion on any thread, objects
// outliving the arena) works as with heap objects.

#include "Fixtures.h"
#include "data/src/DataObjectArena.h"
#include "data/src/DataTypeRegistry.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using namespace Fixture;
using Qvx::PaintData::DataObjectArena;
using Qvx::PaintData::reachesResourceUrl;

namespace {

// A base without a URL whose registered subclass has one, a holder of such bases, and a holder that only
// refers to one.
class ArenaBase : public DataObjectBase
{
public:
    QVX_DATA_CLASS(ArenaBase)
    int32_t n;
};
class ArenaUrlLeaf : public ArenaBase
{
public:
    QVX_DATA_CLASS(ArenaUrlLeaf)
    ByteArray url;
};
class ArenaHolder : public DataObjectBase
{
public:
    QVX_DATA_CLASS(ArenaHolder)
    DataPointerArray<ArenaBase> items;
};
class ArenaWeakHolder : public DataObjectBase
{
public:
    QVX_DATA_CLASS(ArenaWeakHolder)
    DataWeakRef<ArenaUrlLeaf> link;
    DataPointer<FixChild> plain; // FixChild and its registered subclasses hold no URL
};

} // namespace

QVX_DATA_DESCRIPTOR(ArenaBase, DataObjectBase, QVX_DATA_FIELD(n))
QVX_DATA_DESCRIPTOR(ArenaUrlLeaf, ArenaBase, QVX_DATA_FIELD_FLAGS(url, FieldFlag_ResourceUrl))
QVX_DATA_DESCRIPTOR(ArenaHolder, DataObjectBase, QVX_DATA_FIELD(items))
QVX_DATA_DESCRIPTOR(ArenaWeakHolder, DataObjectBase, QVX_DATA_FIELD(link) QVX_DATA_FIELD(plain))

namespace {

class ObjectArena : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerFixtures();
        Qvx::DataTypeRegistry::registerClass<ArenaBase>();
        Qvx::DataTypeRegistry::registerClass<ArenaUrlLeaf>();
        Qvx::DataTypeRegistry::registerClass<ArenaHolder>();
        Qvx::DataTypeRegistry::registerClass<ArenaWeakHolder>();
    }
};

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

} // namespace

TEST_F(ObjectArena, ClassesThatReachAResourceUrlAreToldApart)
{
    struct Case
    {
        const ClassDescriptor* descriptor;
        bool reaches;
    } const cases[] = {
        { FixObject::staticDescriptor(), true }, // a flagged field of its own
        { ArenaUrlLeaf::staticDescriptor(), true },
        { ArenaHolder::staticDescriptor(), true }, // only a registered subclass of the declared child has one
        { ArenaBase::staticDescriptor(), false },
        { ArenaWeakHolder::staticDescriptor(), false }, // a weak reference is not followed
        { FixNode::staticDescriptor(), false }, // a class graph with a cycle and no URL anywhere
        { FixOwningStruct::staticDescriptor(), false },
        { FixChildDerived::staticDescriptor(), false },
        { nullptr, false },
    };
    for (const Case& c : cases) {
        const char* name = c.descriptor ? c.descriptor->name : "null";
        EXPECT_EQ(reachesResourceUrl(c.descriptor), c.reaches) << name;
        EXPECT_EQ(reachesResourceUrl(c.descriptor), c.reaches) << name << " (asked again)";
    }
}

TEST_F(ObjectArena, ObjectsLieTogetherInCreationOrderAndTheOthersAside)
{
    auto heapObject = std::make_unique<FixObject>();
    EXPECT_FALSE(DataObjectArena::holds(heapObject.get()));

    std::vector<std::unique_ptr<FixObject>> walked;
    std::vector<std::unique_ptr<FixChild>> aside;
    std::vector<std::uintptr_t> asideOrder; // objects without URLs, children included, as they were made
    std::unique_ptr<FixObject> inner;
    {
        DataObjectArena arena;
        for (int i = 0; i < 50; ++i) {
            walked.push_back(std::make_unique<FixObject>());
            walked.back()->children.pushBack(std::make_unique<FixChild>()); // a list buffer in between
            asideOrder.push_back(address(walked.back()->children[0]));
            aside.push_back(std::make_unique<FixChild>());
            asideOrder.push_back(address(aside.back().get()));
        }
        {
            DataObjectArena nested;
            inner = std::make_unique<FixObject>();
        }
        walked.push_back(std::make_unique<FixObject>()); // the outer arena again, after the nested one
    }
    auto after = std::make_unique<FixObject>();
    EXPECT_FALSE(DataObjectArena::holds(after.get()));

    const DataObjectArena::AddressRange urlLess = DataObjectArena::urlLessObjects();
    EXPECT_FALSE(urlLess.contains(heapObject.get()));
    EXPECT_FALSE(urlLess.contains(inner.get()));
    for (std::size_t i = 0; i < walked.size(); ++i) {
        ASSERT_TRUE(DataObjectArena::holds(walked[i].get())) << i;
        EXPECT_FALSE(urlLess.contains(walked[i].get())) << i;
        if (!walked[i]->children.empty()) {
            EXPECT_FALSE(urlLess.contains(walked[i]->children.data())) << i << ": a list buffer";
        }
        if (i > 0) {
            EXPECT_GT(address(walked[i].get()), address(walked[i - 1].get())) << i;
            // Each object, its list buffer and nothing else: the objects without URLs went elsewhere.
            EXPECT_LE(address(walked[i].get()) - address(walked[i - 1].get()), sizeof(FixObject) + 64) << i;
        }
    }
    const std::uintptr_t first = address(walked.front().get());
    const std::uintptr_t last = address(walked.back().get());
    for (std::size_t i = 0; i < asideOrder.size(); ++i) {
        ASSERT_TRUE(DataObjectArena::holds(reinterpret_cast<void*>(asideOrder[i]))) << i;
        EXPECT_TRUE(urlLess.contains(reinterpret_cast<void*>(asideOrder[i]))) << i;
        EXPECT_TRUE(asideOrder[i] < first || asideOrder[i] > last) << i;
        if (i > 0) {
            EXPECT_EQ(asideOrder[i] - asideOrder[i - 1], (sizeof(FixChild) + 15) / 16 * 16) << i;
        }
    }
    ASSERT_TRUE(DataObjectArena::holds(inner.get()));
    EXPECT_TRUE(address(inner.get()) < first || address(inner.get()) > last);
    EXPECT_TRUE(DataObjectArena::holds(walked.front()->children[0]));
}

TEST_F(ObjectArena, BlocksGoBackOnlyWhenTheArenaIsGoneAndTheirLastObjectIsDeleted)
{
    enum class Order
    {
        DeleteThenLeave,
        LeaveThenDelete,
        DeleteOnAnotherThread,
        OneOutlivesTheRest,
    };
    for (Order order :
        { Order::DeleteThenLeave, Order::LeaveThenDelete, Order::DeleteOnAnotherThread, Order::OneOutlivesTheRest }) {
        const std::size_t before = DataObjectArena::blocksInUse();
        std::vector<std::unique_ptr<FixObject>> objects;
        auto fill = [&objects] {
            for (int i = 0; i < 100; ++i) {
                objects.push_back(std::make_unique<FixObject>());
                objects.back()->url = "resource://shelf/wood.png"; // heap text inside an arena object
                objects.back()->children.pushBack(std::make_unique<FixChild>());
            }
        };
        std::unique_ptr<FixObject> survivor;
        {
            DataObjectArena arena;
            fill();
            EXPECT_EQ(DataObjectArena::blocksInUse(), before + 2) << int(order); // walked and aside
            if (order == Order::DeleteThenLeave) {
                objects.clear();
                EXPECT_EQ(DataObjectArena::blocksInUse(), before + 2) << int(order) << ": the arena still fills them";
            }
            if (order == Order::OneOutlivesTheRest) {
                survivor = std::move(objects[37]);
                objects.erase(objects.begin() + 37);
                survivor->children.clear(); // its child lies aside; its list buffer stays beside it
            }
        }
        switch (order) {
        case Order::DeleteThenLeave:
            break;
        case Order::LeaveThenDelete:
        case Order::OneOutlivesTheRest:
            EXPECT_EQ(DataObjectArena::blocksInUse(), before + 2) << int(order);
            objects.clear();
            break;
        case Order::DeleteOnAnotherThread:
            std::thread([&objects] { objects.clear(); }).join();
            break;
        }
        if (order == Order::OneOutlivesTheRest) {
            EXPECT_EQ(DataObjectArena::blocksInUse(), before + 1) << "the survivor keeps its block";
            EXPECT_EQ(survivor->url, "resource://shelf/wood.png");
            survivor.reset();
        }
        EXPECT_EQ(DataObjectArena::blocksInUse(), before) << int(order);
    }
}

TEST_F(ObjectArena, ObjectsInAGivenBackBlockStartZeroAgain)
{
    // Scribble over the members of objects, give their block back, make new ones: the next objects are served
    // from the same room and must read as zero (constructors set only what is not zero). Made by default
    // initialisation, as the registry's factories and clones make them: nothing but the memory clears them.
    constexpr int count = 200;
    std::vector<std::uintptr_t> used;
    {
        DataObjectArena arena;
        std::vector<std::unique_ptr<FixChild>> objects;
        for (int i = 0; i < count; ++i) {
            objects.emplace_back(new FixChild);
            objects.back()->uid = 0xA5A5A5A5A5A5A5A5u;
            objects.back()->count = 0x5A5A5A5A;
            used.push_back(address(objects.back().get()));
        }
    }
    DataObjectArena arena;
    int reused = 0;
    std::vector<std::unique_ptr<FixChild>> again;
    for (int i = 0; i < count; ++i) {
        again.emplace_back(new FixChild);
        reused += std::find(used.begin(), used.end(), address(again.back().get())) != used.end();
        EXPECT_EQ(again.back()->count, 0) << i;
    }
    EXPECT_GT(reused, 0) << "the room of the first objects was not served again";
}
