/*
 * Exercises allocation, cloning, assignment and the two owning containers of the data object
 * model, using the fixture classes. Two helpers build heap instances with known uids; the tests
 * then copy, replace or move those instances. Pointers are compared as well as values, because
 * equal values behind one shared pointer would mean a shallow copy.
 */
#include "Fixtures.h"

#include <boost/ptr_container/exception.hpp>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

using namespace Fixture;

namespace {

std::unique_ptr<FixChild> child(uint64_t uid, int32_t count)
{
    auto c = std::make_unique<FixChild>();
    c->uid = uid;
    c->count = count;
    return c;
}

// The uids 7 to 10 all differ, so a uid alone tells which object a test has reached. The single
// child is a FixChildDerived behind a base-typed pointer, which lets a clone that drops to the
// base class be noticed.
std::unique_ptr<FixObject> sampleObject()
{
    auto o = std::make_unique<FixObject>();
    o->uid = 7;
    o->opacity = 0.5f;
    o->url = "resource://shelf/a.png";
    o->child.reset(std::make_unique<FixChildDerived>());
    o->child->uid = 8;
    o->children.pushBack(child(9, 1));
    o->children.pushBack(child(10, 2));
    FixStruct s;
    s.label = "tile";
    o->items.push_back(s);
    o->embedded.value = 3.f;
    return o;
}

} // namespace

TEST(ObjectModel, AllocationIsZeroFilledAndAligned)
{
    for (std::size_t size : { std::size_t(1), std::size_t(24), sizeof(FixObject), std::size_t(4096) }) {
        void* memory = FixObject::operator new(size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 16, 0u);
        // No constructor has run on this memory, so the zeros can come only from operator new.
        const auto* bytes = static_cast<const unsigned char*>(memory);
        bool zero = true;
        for (std::size_t i = 0; i < size; ++i)
            zero = zero && bytes[i] == 0;
        EXPECT_TRUE(zero) << size;
        FixObject::operator delete(memory);
    }
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer's allocator stops the program instead of failing
    // Adding up to 64 bytes of padding to this size still does not wrap around to a small one, so
    // the request has to fail as too large.
    EXPECT_EQ(FixObject::operator new(SIZE_MAX - 64, std::nothrow), nullptr);
    EXPECT_THROW(FixObject::operator new(SIZE_MAX - 64), std::bad_alloc);
#endif
}

TEST(ObjectModel, CloneIsDeepForOwnedChildrenAndKeepsUids)
{
    auto source = sampleObject();
    std::unique_ptr<DataContentBase> copy(source->clone());
    auto* clone = dynamic_cast<FixObject*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->uid, 7u);
    EXPECT_EQ(clone->url, source->url);
    ASSERT_NE(clone->child.get(), nullptr);
    EXPECT_NE(clone->child.get(), source->child.get());
    EXPECT_NE(dynamic_cast<FixChildDerived*>(clone->child.get()), nullptr); // same dynamic class
    EXPECT_EQ(clone->child->uid, 8u);
    ASSERT_EQ(clone->children.size(), 2u);
    EXPECT_NE(clone->children[0], source->children[0]);
    EXPECT_EQ(clone->children[1]->count, 2);
    // Writing to the clone and then reading the source shows that neither the child objects nor
    // the struct array is shared.
    clone->children[1]->count = 99;
    clone->items[0].label = "changed";
    EXPECT_EQ(source->children[1]->count, 2);
    EXPECT_EQ(source->items[0].label, "tile");
    EXPECT_EQ(clone->embedded.value, 3.f);
    EXPECT_EQ(clone->descriptor(), FixObject::staticDescriptor());

    FixObject empty;
    std::unique_ptr<DataContentBase> emptyCopy(empty.clone());
    EXPECT_EQ(static_cast<FixObject&>(*emptyCopy).child.get(), nullptr);
}

TEST(ObjectModel, AssignCopiesEveryMemberAndReplacesChildrenByClones)
{
    auto source = sampleObject();
    FixObject target;
    // One child is present beforehand. A size of 2 after the assignment shows that the list is
    // replaced; appending would give 3.
    target.children.pushBack(child(50, 5));
    target.assign(*source);
    EXPECT_EQ(target.uid, 7u);
    ASSERT_EQ(target.children.size(), 2u);
    EXPECT_EQ(target.children[0]->uid, 9u);
    EXPECT_NE(target.child.get(), source->child.get());

    // Assigning an object to itself keeps every value and gives each owned child a fresh clone.
    FixChild* oldChild = source->child.get();
    // These old pointers are only compared later, not dereferenced, since the assignment deletes
    // what they point to. The source is also the target here, so the clones must be made before
    // the old children go.
    FixChild* oldFirst = source->children[0];
    source->assign(*source);
    EXPECT_NE(source->child.get(), oldChild);
    EXPECT_NE(source->children[0], oldFirst);
    EXPECT_EQ(source->children[0]->uid, 9u);
    EXPECT_EQ(source->url, "resource://shelf/a.png");
    EXPECT_EQ(source->items.size(), 1u);

    FixStruct wrongClass;
    EXPECT_THROW(target.assign(wrongClass), std::bad_cast);
}

TEST(ObjectModel, DataPointerAssignment)
{
    DataPointer<FixChild> held(child(1, 1));
    DataPointer<FixChild> none;
    held = none; // deletes the held child
    EXPECT_EQ(held.get(), nullptr);

    held.reset(child(2, 2));
    FixChild* before = held.get();
    held.assign(held);
    EXPECT_NE(held.get(), before);
    EXPECT_EQ(held->count, 2);

    auto taken = held.take();
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(taken->count, 2);
}

TEST(ObjectModel, DataPointerArrayRefusesNullAndKeepsOrder)
{
    DataPointerArray<FixChild> list;
    try {
        list.pushBack(nullptr);
        FAIL() << "null accepted";
    } catch (const boost::bad_pointer& e) {
        EXPECT_STREQ(e.what(), "Null pointer in 'push_back()'");
    }
    EXPECT_THROW(list.insert(0, nullptr), boost::bad_pointer);
    EXPECT_TRUE(list.empty());
    try {
        list.release(0);
        FAIL() << "release on empty list";
    } catch (const boost::bad_ptr_container_operation& e) {
        EXPECT_STREQ(e.what(), "'release()' on empty container");
    }

    list.pushBack(child(1, 1));
    list.pushBack(child(3, 3));
    list.insert(1, child(2, 2));
    std::vector<uint64_t> uids;
    for (FixChild* c : list)
        uids.push_back(c->uid);
    EXPECT_EQ(uids, (std::vector<uint64_t> { 1, 2, 3 }));
    // Index 3 is one past the last of the three elements.
    EXPECT_THROW(list.replace(3, child(4, 4)), boost::bad_index);
    // From [1, 2, 3], replacing index 0 gives [4, 2, 3] and hands back 1. Releasing index 1 hands
    // back 2 and leaves [4, 3]; erasing index 0 deletes 4, so 3 moves to the front.
    auto old = list.replace(0, child(4, 4));
    EXPECT_EQ(old->uid, 1u);
    auto out = list.release(1);
    EXPECT_EQ(out->uid, 2u);
    EXPECT_EQ(list.size(), 2u);
    list.erase(0);
    EXPECT_EQ(list[0]->uid, 3u);
}
