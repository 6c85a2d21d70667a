// The one-time registration of a type index on a table of its own, so that the indices are known: the
// process-wide tables already hold the types other tests used first.
#include "engines/ecs/src/TypeIndex.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace Qvx::ecs;

TypeTable& racedTable()
{
    static TypeTable table;
    return table;
}

struct RacedFirst
{
};
struct RacedSecond
{
};

TEST(TypeIndexTest, TwoThreadsRegisteringTwoNewTypesGetZeroAndOneEachAtItsOwnSlot)
{
    // Both threads wait on the flag so that their first uses meet.
    std::atomic<bool> go { false };
    std::uint32_t first = 99, second = 99;
    std::thread a([&] {
        while (!go.load())
            std::this_thread::yield();
        first = detail::typeIndex<&racedTable, RacedFirst>();
    });
    std::thread b([&] {
        while (!go.load())
            std::this_thread::yield();
        second = detail::typeIndex<&racedTable, RacedSecond>();
    });
    go = true;
    a.join();
    b.join();

    EXPECT_EQ(first + second, 1u);
    EXPECT_NE(first, second);
    EXPECT_EQ(racedTable().size(), 2u);
    EXPECT_EQ(racedTable().type(first), &typeid(RacedFirst));
    EXPECT_EQ(racedTable().type(second), &typeid(RacedSecond));
    // Later uses read the stored index, on any thread and for any spelling of the type.
    EXPECT_EQ((detail::typeIndex<&racedTable, const RacedFirst&>()), first);
    std::uint32_t again = 99;
    std::thread([&] { again = detail::typeIndex<&racedTable, RacedSecond>(); }).join();
    EXPECT_EQ(again, second);
    EXPECT_EQ(racedTable().size(), 2u);
}

} // namespace
