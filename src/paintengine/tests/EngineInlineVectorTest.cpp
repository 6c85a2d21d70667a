#include "paintengine/src/EngineInlineVector.h"

#include <gtest/gtest.h>
#include <vector>

using Qvx::PaintEngine::EngineInlineStorage;
using Qvx::PaintEngine::EngineInlineVector;

namespace {

struct Entry
{
    int a = -1;
    int b = 7;
};

template <typename V> std::vector<int> values(const V& v)
{
    std::vector<int> out;
    for (const auto& e : v) {
        out.push_back(e.a);
    }
    return out;
}

} // namespace

// Every operation on both sides of the inline capacity: the elements stay in order and whole when they move to
// the heap, and a vector that stays small never leaves its own storage.
TEST(EngineInlineVector, KeepsItsElementsAcrossTheMoveToTheHeap)
{
    EngineInlineStorage<Entry, 3> storage;
    EngineInlineVector<Entry> v { storage };
    const Entry* inlineStorage = storage.data();
    EXPECT_EQ(v.data(), inlineStorage);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), 3u);

    v.assignEach(3, [](std::size_t i) { return Entry { int(i), int(i) * 10 }; });
    EXPECT_EQ(values(v), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(v.data(), inlineStorage) << "three fit inside";
    EXPECT_EQ(v.back().b, 20);

    v.push_back(v[0]); // an element of its own, read while the storage moves
    EXPECT_NE(v.data(), inlineStorage);
    EXPECT_GE(v.capacity(), 4u);
    EXPECT_EQ(values(v), (std::vector<int> { 0, 1, 2, 0 }));
    EXPECT_EQ(v[3].b, 0);

    v.erase(v.begin() + 1);
    EXPECT_EQ(values(v), (std::vector<int> { 0, 2, 0 }));
    v.erase(v.end() - 1);
    EXPECT_EQ(values(v), (std::vector<int> { 0, 2 }));

    v.resize(5); // new elements are value-initialised: their member defaults
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[4].a, -1);
    EXPECT_EQ(v[4].b, 7);
    v.resize(1);
    EXPECT_EQ(values(v), (std::vector<int> { 0 }));

    v.assignEach(40, [](std::size_t i) { return Entry { int(i), 0 }; });
    ASSERT_EQ(v.size(), 40u);
    EXPECT_EQ(v[39].a, 39);
    EXPECT_EQ(v.front().a, 0);

    v.clear();
    EXPECT_TRUE(v.empty());
    v.push_back(Entry { 5, 5 });
    EXPECT_EQ(values(v), (std::vector<int> { 5 }));

    EngineInlineStorage<int*, 2> smallStorage;
    EngineInlineVector<int*> small { smallStorage };
    int x = 0;
    for (int i = 0; i < 2; ++i) {
        small.push_back(&x);
    }
    EXPECT_EQ(small.size(), 2u);
    EXPECT_EQ(small.capacity(), 2u) << "filling the inline storage does not grow it";
    EXPECT_EQ(small.data(), smallStorage.data());
}
