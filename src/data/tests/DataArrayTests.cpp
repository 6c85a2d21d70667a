#include "Fixtures.h"

#include <gtest/gtest.h>

using namespace Fixture;

namespace {

FixStruct item(const char* label, float value = 0.f)
{
    FixStruct s;
    s.label = label;
    s.value = value;
    return s;
}

std::vector<std::string> labels(const DataArray<FixStruct>& a)
{
    std::vector<std::string> out;
    for (const FixStruct& s : a)
        out.push_back(s.label);
    return out;
}

} // namespace

TEST(DataArray, EmptyArray)
{
    DataArray<FixStruct> array;
    DataArrayBase& base = array;
    EXPECT_EQ(base.size(), 0u);
    EXPECT_TRUE(base.empty());
    EXPECT_EQ(base.elementAddress(0), nullptr);
    EXPECT_EQ(base.elementAddress(5), nullptr);
    EXPECT_EQ(base.begin(), base.end());
    EXPECT_EQ(base.elementDescriptor(), FixStruct::staticDescriptor());
    EXPECT_EQ(base.elementSize(), sizeof(FixStruct));

    FixStruct first = item("first");
    const DataArrayIterator at = base.insert(base.end(), &first);
    EXPECT_EQ(at.address, base.elementAddress(0));
    EXPECT_EQ(at.stride, sizeof(FixStruct) / 8);
    EXPECT_EQ(labels(array), (std::vector<std::string> { "first" }));
}

TEST(DataArray, UntypedInsertEraseAndPositions)
{
    DataArray<FixStruct> array;
    DataArrayBase& base = array;
    for (const char* l : { "a", "b", "c" }) {
        FixStruct s = item(l);
        base.pushBack(&s);
    }
    EXPECT_EQ(static_cast<const char*>(base.elementAddress(2)) - static_cast<const char*>(base.elementAddress(0)),
        std::ptrdiff_t(2 * sizeof(FixStruct)));

    FixStruct front = item("front");
    DataArrayIterator pos = base.insert(base.begin(), &front);
    EXPECT_EQ(pos, base.positionAt(0));
    EXPECT_EQ(labels(array), (std::vector<std::string> { "front", "a", "b", "c" }));

    // Inserting an element of the array itself copies it before anything moves.
    pos = base.insert(base.positionAt(2), base.constAt(3));
    EXPECT_EQ(pos, base.positionAt(2));
    EXPECT_EQ(labels(array), (std::vector<std::string> { "front", "a", "c", "b", "c" }));

    pos = base.erase(base.positionAt(4)); // the last element
    EXPECT_EQ(pos, base.end());
    pos = base.eraseRange(base.positionAt(1), base.positionAt(1));
    EXPECT_EQ(pos, base.positionAt(1));
    EXPECT_EQ(base.size(), 4u);
    pos = base.eraseRange(base.positionAt(1), base.positionAt(3));
    EXPECT_EQ(pos, base.positionAt(1));
    EXPECT_EQ(labels(array), (std::vector<std::string> { "front", "b" }));

    try {
        base.checkedAt(base.size());
        FAIL() << "no range error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    EXPECT_THROW(base.checkedConstAt(99), std::out_of_range);
    EXPECT_EQ(base.checkedAt(1), base.at(1));
}

TEST(DataArray, CapacityResizeAndElementConstruction)
{
    DataArray<FixStruct> array;
    DataArrayBase& base = array;
    base.reserve(10);
    EXPECT_EQ(base.capacity(), 10u);
    base.reserve(4);
    EXPECT_EQ(base.capacity(), 10u);
    EXPECT_THROW(base.reserve(std::size_t(-1) / 2), std::length_error);

    FixStruct junk = item("junk", 5.f);
    base.pushBack(&junk);
    base.resize(3);
    EXPECT_EQ(array[2].value, 0.f);
    EXPECT_EQ(array[2].label, "");
    EXPECT_EQ(array[2].cell, Int2(0, 0));
    base.popBack();
    EXPECT_EQ(base.size(), 2u);
    base.clear();
    EXPECT_EQ(base.capacity(), 10u);

    alignas(16) unsigned char storage[sizeof(FixStruct)];
    std::memset(storage, 0xAB, sizeof storage);
    auto* made = static_cast<FixStruct*>(base.constructDefaultAt(storage));
    EXPECT_EQ(made->value, 0.f);
    EXPECT_EQ(made->label, "");
    base.assignElement(made, &junk);
    EXPECT_EQ(made->label, "junk");
    made->~FixStruct();
    base.constructCopyAt(storage, &junk);
    EXPECT_EQ(reinterpret_cast<FixStruct*>(storage)->value, 5.f);
    reinterpret_cast<FixStruct*>(storage)->~FixStruct();
}

TEST(DataArray, CopiesShareNothing)
{
    DataArray<FixStruct> a;
    a.push_back(item("x"));
    a.push_back(item("y"));
    DataArray<FixStruct> b(a);
    b[0].label = "changed";
    EXPECT_EQ(a[0].label, "x");
    EXPECT_NE(b.elementAddress(0), a.elementAddress(0));

    DataArray<FixStruct> c;
    c = a;
    static_cast<DataArrayBase&>(c).assignArray(c); // itself: unchanged
    EXPECT_EQ(labels(c), (std::vector<std::string> { "x", "y" }));
    DataArray<FixOwningStruct> other;
    EXPECT_THROW(static_cast<DataArrayBase&>(c).assignArray(other), std::bad_cast);

    DataArray<FixOwningStruct> owning;
    FixOwningStruct o;
    o.owned.reset(std::make_unique<FixChild>());
    o.owned->count = 4;
    owning.push_back(o);
    DataArray<FixOwningStruct> owningCopy(owning);
    EXPECT_NE(owningCopy[0].owned.get(), owning[0].owned.get());
    EXPECT_EQ(owningCopy[0].owned->count, 4);
}
