#include "paintengine/src/strokes/EngineStampPagePools.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

constexpr uint64_t kUvPage = kStampItemUVBytes * kStampsPerPage;

// A page list that fills every appended page with a given number of stamps and remembers evictions.
class CountingList : public EngineStampPageListBase
{
public:
    using EngineStampPageListBase::EngineStampPageListBase;
    EngineStampPageHead* append(uint64_t stamps)
    {
        EngineStampPageHead* page = appendPage();
        page->stampCount = stamps;
        return page;
    }
    std::vector<uint64_t> evictedAges;

protected:
    void onPageEvicted(const EngineStampPageHead& page) override { evictedAges.push_back(page.age); }
};

std::vector<uint64_t> agesOf(const EngineStampPageListBase& list)
{
    std::vector<uint64_t> ages;
    for (const EngineStampPageHead& page : list.pages())
        ages.push_back(page.age);
    return ages;
}

TEST(EngineStampPagePoolTest, BlocksAreAlignedHeadsAndTwoThousandFortyEightItems)
{
    EngineBudgets budgets {};
    budgets[4] = 256 * kMiB;
    EngineStampPagePools pools(nullptr, budgets);
    EXPECT_EQ(pools.pool3D().pageBytes(), 163840u);
    EXPECT_EQ(pools.pool3D().blockBytes(), 163888u);
    EXPECT_EQ(pools.poolUV().pageBytes(), 65536u);
    EXPECT_EQ(pools.poolUV().blockBytes(), 65584u);
    EXPECT_EQ(pools.pool3D().limit(), 64 * kMiB);
    EXPECT_EQ(pools.poolUV().limit(), 192 * kMiB);
    for (EngineStampPagePool* pool : { &pools.pool3D(), &pools.poolUV() }) {
        CountingList list(pool);
        for (int i = 0; i < 8; ++i) {
            EngineStampPageHead* page = list.append(0);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(page) % 16, 0u);
            EXPECT_EQ(static_cast<unsigned char*>(page->items()) - reinterpret_cast<unsigned char*>(page), 48);
            // The last item byte is ours to write.
            static_cast<unsigned char*>(page->items())[pool->pageBytes() - 1] = 0xAB;
        }
    }
}

TEST(EngineStampPagePoolTest, LimitsSplitTheStampBudgetAQuarterAndThreeQuarters)
{
    struct Row
    {
        uint64_t budget, limit3D, limitUV;
    };
    const Row rows[] = {
        { 0, 0, 0 }, { 7, 1, 5 }, // 21 >> 2
        { 256 * kMiB, 64 * kMiB, 192 * kMiB },
        { ~uint64_t(0), ~uint64_t(0) / 4, 0xBFFFFFFFFFFFFFFFull }, // 3 s would overflow 64 bits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.budget);
        EXPECT_EQ(EngineStampPagePools::limit3D(row.budget), row.limit3D);
        EXPECT_EQ(EngineStampPagePools::limitUV(row.budget), row.limitUV);
    }
}

TEST(EngineStampPagePoolTest, BelowTheLimitEveryRequestAllocatesUnlessAPageWasGivenBack)
{
    EngineStampPagePool pool(nullptr, kStampItemUVBytes, 10 * kUvPage);
    CountingList list(&pool);
    std::vector<EngineStampPageHead*> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(list.append(5));
    EXPECT_EQ(pool.allocatedBlocks(), 4u);
    EXPECT_EQ(pool.bytesInUse(), 4 * kUvPage);
    // Consecutive ages in the order handed out.
    EXPECT_EQ(agesOf(list), (std::vector<uint64_t> { 0, 1, 2, 3 }));

    list.clear();
    EXPECT_EQ(pool.freeCount(), 4u);
    EXPECT_EQ(pool.bytesInUse(), 4 * kUvPage); // the free list still counts
    EngineStampPageHead* reused = pool.acquire();
    EXPECT_EQ(reused, pages[3]); // last given back, first reused
    EXPECT_EQ(reused->stampCount, 0u);
    EXPECT_EQ(reused->age, 4u);
    EXPECT_EQ(pool.allocatedBlocks(), 4u);
    EXPECT_EQ(pool.bytesInUse(), 4 * kUvPage);
    pool.release(reused);
}

TEST(EngineStampPagePoolTest, AFreePageIsReusedBeforeTheLimitIsLookedAt)
{
    EngineStampPagePool pool(nullptr, kStampItemUVBytes, 3 * kUvPage);
    CountingList list(&pool);
    for (int i = 0; i < 3; ++i)
        list.append(1);
    EngineStampPageHead* spare = pool.acquire(); // over the limit: takes the oldest listed page
    EXPECT_EQ(list.pageCount(), 2u);
    pool.release(spare);
    EXPECT_EQ(pool.acquire(), spare);
    EXPECT_EQ(list.pageCount(), 2u); // no eviction this time
    EXPECT_EQ(list.evictedAges, (std::vector<uint64_t> { 0 }));
    pool.release(spare);
}

TEST(EngineStampPagePoolTest, TheListWithTheOlderFirstPageLosesItFirstAndTouchedPagesStayLonger)
{
    EngineStampPagePool pool(nullptr, kStampItemUVBytes, 4 * kUvPage);
    CountingList a(&pool);
    CountingList b(&pool);
    a.append(10); // age 0
    b.append(20); // age 1
    a.append(30); // age 2
    b.append(40); // age 3
    EXPECT_EQ(pool.oldestAge(), 0u);

    // A walk reads a's first page: b's first page is now the oldest.
    a.touch(const_cast<EngineStampPageHead*>(&a.pages().front()));
    EXPECT_EQ(pool.oldestAge(), 1u);

    CountingList c(&pool);
    c.append(0);
    EXPECT_EQ(b.evictedAges, (std::vector<uint64_t> { 1 }));
    EXPECT_EQ(b.droppedStamps(), 20u);
    // Only first pages compete: b's next page (age 3) is older than a's touched one (now age 4).
    c.append(0);
    EXPECT_EQ(b.evictedAges, (std::vector<uint64_t> { 1, 3 }));
    EXPECT_EQ(b.droppedStamps(), 60u);
    EXPECT_TRUE(a.evictedAges.empty());
    EXPECT_EQ(agesOf(a), (std::vector<uint64_t> { 4, 2 }));
    EXPECT_EQ(pool.bytesInUse(), 4 * kUvPage);
    EXPECT_EQ(pool.allocatedBlocks(), 4u); // evicted pages are reused for the requests
}

TEST(EngineStampPagePoolTest, ConsecutiveEvictionsFromOneListFollowTheCachedAge)
{
    EngineStampPagePool pool(nullptr, kStampItemUVBytes, 6 * kUvPage);
    CountingList old(&pool);
    for (int i = 0; i < 3; ++i)
        old.append(1); // ages 0, 1, 2
    CountingList recent(&pool);
    for (int i = 0; i < 3; ++i)
        recent.append(1); // ages 3, 4, 5
    // Four requests over the limit: the old list goes first, all of it, then the recent one.
    std::vector<EngineStampPageHead*> taken;
    for (int i = 0; i < 4; ++i)
        taken.push_back(pool.acquire());
    EXPECT_EQ(old.evictedAges, (std::vector<uint64_t> { 0, 1, 2 }));
    EXPECT_EQ(recent.evictedAges, (std::vector<uint64_t> { 3 }));
    EXPECT_EQ(pool.oldestAge(), 4u);
    for (EngineStampPageHead* page : taken)
        pool.release(page);
}

TEST(EngineStampPagePoolTest, WithNothingToEvictThePoolAllocatesBeyondItsLimitUntilTrimmed)
{
    EngineStampPagePool pool(nullptr, kStampItemUVBytes, 2 * kUvPage);
    std::vector<EngineStampPageHead*> loose;
    for (int i = 0; i < 4; ++i)
        loose.push_back(pool.acquire()); // held by no registered list
    EXPECT_EQ(pool.bytesInUse(), 4 * kUvPage);
    EXPECT_EQ(pool.oldestAge(), EngineStampPagePool::kNoAge);
    for (EngineStampPageHead* page : loose)
        pool.release(page);
    pool.trim(pool.limit());
    EXPECT_EQ(pool.bytesInUse(), 0u);
    EXPECT_EQ(pool.freeCount(), 0u);
    EXPECT_EQ(pool.freedBlocks(), 4u);
}

TEST(EngineStampPagePoolTest, ALimitBelowOnePageStillHandsOutAPageAndHoldsNoMore)
{
    EngineStampPagePool pool(nullptr, kStampItemUVBytes, 100);
    CountingList list(&pool);
    for (int i = 0; i < 5; ++i)
        list.append(7);
    EXPECT_EQ(list.pageCount(), 1u);
    EXPECT_EQ(list.droppedStamps(), 28u);
    EXPECT_EQ(pool.bytesInUse(), kUvPage);
    EXPECT_EQ(pool.allocatedBlocks(), 1u);
}

TEST(EngineStampPagePoolTest, TrimFreesTheFreeListThenEvictsAndCanKeepTheFirstEvictedPage)
{
    EngineStampPagePool pool(nullptr, kStampItemUVBytes, 10 * kUvPage);
    CountingList list(&pool);
    for (int i = 0; i < 5; ++i)
        list.append(3);
    EngineStampPageHead* spare = pool.acquire();
    pool.release(spare);
    EXPECT_EQ(pool.bytesInUse(), 6 * kUvPage);

    EngineStampPageHead* kept = spare; // cleared by trim before use
    pool.trim(2 * kUvPage, &kept);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->age, 0u); // the oldest listed page, not the freed spare
    EXPECT_EQ(pool.freeCount(), 0u);
    EXPECT_EQ(pool.bytesInUse(), 2 * kUvPage);
    EXPECT_EQ(list.pageCount(), 2u);
    EXPECT_EQ(list.evictedAges, (std::vector<uint64_t> { 0, 1, 2 }));
    EXPECT_EQ(pool.freedBlocks(), 3u); // the spare and two evicted pages
    // The kept page is the caller's; handing it back puts it on the free list.
    pool.release(kept);
    EXPECT_EQ(pool.freeCount(), 1u);
}

TEST(EngineStampPagePoolTest, ABudgetOfZeroFreesEveryPageOfBothPools)
{
    EngineBudgets budgets {};
    budgets[4] = 64 * kMiB;
    EngineStampPagePools pools(nullptr, budgets);
    CountingList a(&pools.pool3D());
    CountingList b(&pools.poolUV());
    CountingList c(&pools.poolUV());
    for (int i = 0; i < 6; ++i) {
        a.append(1);
        b.append(2);
        c.append(3);
    }
    EngineStampPageHead* spare = pools.poolUV().acquire();
    pools.poolUV().release(spare);

    budgets[4] = 0;
    pools.setBudgets(budgets);
    for (EngineStampPagePool* pool : { &pools.pool3D(), &pools.poolUV() }) {
        EXPECT_EQ(pool->bytesInUse(), 0u);
        EXPECT_EQ(pool->freeCount(), 0u);
        EXPECT_EQ(pool->allocatedBlocks(), pool->freedBlocks());
    }
    EXPECT_TRUE(a.empty() && b.empty() && c.empty());
    EXPECT_EQ(b.droppedStamps() + c.droppedStamps(), 30u);
    // The age counter only grows.
    EngineStampPageHead* next = pools.poolUV().acquire();
    EXPECT_EQ(next->age, 13u);
    pools.poolUV().release(next);
}

TEST(EngineStampPagePoolTest, AListDestroyedWhileOldestOrAPoolDestroyedFirstLeavesNothingDangling)
{
    auto pool = std::make_unique<EngineStampPagePool>(nullptr, kStampItemUVBytes, 2 * kUvPage);
    {
        CountingList gone(pool.get());
        gone.append(1);
        gone.append(1);
        EXPECT_EQ(pool->oldestAge(), 0u); // cached on `gone`
    }
    CountingList kept(pool.get());
    kept.append(1);
    kept.append(1);
    kept.append(1); // evicts from `kept` itself: the destroyed list is no longer known
    EXPECT_EQ(kept.pageCount(), 2u);
    EXPECT_EQ(kept.evictedAges, (std::vector<uint64_t> { 2 }));
    pool.reset();
    EXPECT_EQ(kept.pool(), nullptr);
    kept.clear(); // frees its blocks itself
    EXPECT_TRUE(kept.empty());
}

} // namespace
} // namespace Qvx::PaintEngine
