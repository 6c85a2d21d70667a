/*
 * Checks how the pool files surfaces in lists, counts their bytes and keeps the usage within a
 * budget. New and touched surfaces go to the front of the recent list, filing calls move them to
 * others, and ageing gathers them in the aged pair. Usage above the soft limit starts pack jobs on
 * the oldest candidates, and usage above the budget also evicts. The jobs finish later, so the
 * tests look at pendingJob() first and call settle() before they check the outcome. Released
 * surfaces become free for reuse through a purge scope.
 */
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/tests/support/SurfaceFixture.h"

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using Test::SurfaceTest;

class EngineSurfacePoolTest : public SurfaceTest
{
protected:
    // 20 x 20 GL_R8 of noise: 400 bytes, packable, never worth packing.
    EngineSurfaceRef small(uint32_t seed = 1) { return surfaceWith(20, 20, GL_R8, noise(400, seed).data()); }
    // Lists the surfaces from front to back, the latest filed first. The const is cast away only
    // so that the pointers compare with those of the references.
    std::vector<EngineSurface*> order(int list) const
    {
        std::vector<EngineSurface*> v;
        for (const EngineSurface& s : pool->list(list))
            v.push_back(const_cast<EngineSurface*>(&s));
        return v;
    }
    EngineSurfaceRef packed()
    {
        // A single block has content and the rest is zero, so packing pays. The request only
        // starts a job; state 2 is reached once that has been settled.
        const std::vector<uint8_t> pixels = blocky(256, 256, { { 2, 2 } });
        EngineSurfaceRef s = surfaceWith(256, 256, GL_RGBA8, pixels.data());
        s->requestPack();
        settle(s.get());
        EXPECT_EQ(s->state(), 2u);
        return s;
    }
};

TEST_F(EngineSurfacePoolTest, FreeSurfacesAreReusedFirstInFirstOut)
{
    EngineSurface* a = nullptr;
    EngineSurface* b = nullptr;
    {
        // Inside a scope a released surface is cleared at once, so a and b reach the free list in
        // the order of their release and come back in that order.
        EngineSurfacePool::PurgeScope purge(*pool);
        EngineSurfaceRef ra = small(1);
        EngineSurfaceRef rb = small(2);
        a = ra.get();
        b = rb.get();
        EXPECT_EQ(order(EngineSurfacePool::Recent), (std::vector<EngineSurface*> { b, a }));
        ra.reset();
        rb.reset();
    }
    EXPECT_EQ(pool->gpuBytes(), 0u);
    ASSERT_EQ(pool->freeList().size(), 2u);
    EngineSurfaceRef first = pool->createSurface();
    EngineSurfaceRef second = pool->createSurface();
    // The free list held two surfaces, so the third call has to make a new one.
    EngineSurfaceRef third = pool->createSurface();
    EXPECT_EQ(first.get(), a);
    EXPECT_EQ(second.get(), b);
    EXPECT_NE(third.get(), a);
    EXPECT_NE(third.get(), b);
    EXPECT_EQ(first->refCount(), 1u);
}

TEST_F(EngineSurfacePoolTest, ReleasedOutsideAScopeKeepsItsStorageUntilTheNextScope)
{
    EngineSurface* s = nullptr;
    {
        EngineSurfaceRef r = small();
        s = r.get();
        EngineSurfaceRef copy = r;
        EXPECT_EQ(s->refCount(), 2u);
    }
    // Releasing the last reference outside a scope only queues the surface: it stays in state 1
    // and its 400 bytes stay charged until a scope opens.
    EXPECT_EQ(pool->listOf(s), -1) << "released";
    EXPECT_EQ(s->state(), 1u);
    EXPECT_EQ(pool->gpuBytes(), 400u);
    {
        EngineSurfacePool::PurgeScope outer(*pool);
        EXPECT_EQ(pool->listOf(s), -2) << "free";
        EXPECT_EQ(pool->gpuBytes(), 0u);
        {
            // A nested scope only raises the depth; the outer one stays in force after it ends.
            EngineSurfacePool::PurgeScope inner(*pool);
            EXPECT_EQ(pool->purgeDepth(), 2u);
        }
        EXPECT_EQ(pool->purgeDepth(), 1u);
        small(); // released at once inside the scope: cleared
        EXPECT_EQ(pool->gpuBytes(), 0u);
    }
    EXPECT_EQ(pool->purgeDepth(), 0u);
}

TEST_F(EngineSurfacePoolTest, ChargesSaturateAtZero)
{
    pool->charge(EngineSurfacePool::Ram, 100, 300);
    // Stored and raw bytes are clamped separately: 100 - 150 stops at 0, where unsigned arithmetic
    // would wrap, while 300 - 200 leaves 100.
    pool->uncharge(EngineSurfacePool::Ram, 150, 200);
    EXPECT_EQ(pool->ramBytes(), 0u);
    EXPECT_EQ(pool->ramRawBytes(), 100u);
    pool->charge(EngineSurfacePool::Vram, 10);
    pool->uncharge(EngineSurfacePool::Vram, 1000);
    EXPECT_EQ(pool->gpuBytes(), 0u);
    // A kind that is neither RAM nor VRAM leaves both counters untouched.
    pool->charge(7, 1000);
    EXPECT_EQ(pool->gpuBytes(), 0u);
    EXPECT_EQ(pool->ramBytes(), 0u);
}

TEST_F(EngineSurfacePoolTest, FilingByState)
{
    EngineSurfaceRef a = small(1);
    EngineSurfaceRef b = small(2);
    EngineSurfaceRef empty = pool->createSurface();
    pool->fileKept(a.get());
    pool->fileRetained(b.get());
    // An empty surface has no storage to keep, and the filing call leaves it in the recent list.
    pool->fileKept(empty.get());
    EXPECT_EQ(pool->listOf(a.get()), int(EngineSurfacePool::Kept));
    EXPECT_EQ(pool->listOf(b.get()), int(EngineSurfacePool::Retained));
    EXPECT_EQ(pool->listOf(empty.get()), int(EngineSurfacePool::Recent));
    EngineSurfaceRef p = packed();
    EngineSurfaceRef q = packed();
    pool->fileKept(p.get());
    EXPECT_EQ(pool->listOf(p.get()), int(EngineSurfacePool::KeptPacked));
    pool->fileRetained(p.get());
    pool->fileRetained(q.get());
    // The filing calls look at the state and choose the packed twin of the list. Since q was filed
    // last, it stands in front of p.
    EXPECT_EQ(order(EngineSurfacePool::RetainedPacked), (std::vector<EngineSurface*> { q.get(), p.get() }));
    // Touching takes the surface out of the kept list and puts it at the front of the recent one.
    touchSurfaceRef(a);
    EXPECT_EQ(order(EngineSurfacePool::Recent).front(), a.get());
}

TEST_F(EngineSurfacePoolTest, AgeingSplicesWholeLists)
{
    EngineSurfaceRef r1 = small(1), r5 = small(5), r3 = small(3), r7 = small(7);
    EngineSurfaceRef p2 = packed(), p6 = packed(), p4 = packed(), p8 = packed();
    pool->fileKept(r7.get());
    pool->fileKept(p8.get());
    // All eight move here. The other six are filed anew below, so that r7 and p8 alone are still
    // aged when the second round comes.
    pool->ageLists(); // r7 and p8 into the aged lists
    touchSurfaceRef(r1);
    pool->fileRetained(r5.get());
    pool->fileKept(r3.get());
    touchSurfaceRef(p2);
    // packed surfaces touched land in list 1; move them by their filing calls
    pool->fileRetained(p6.get());
    pool->fileKept(p4.get());
    EXPECT_EQ(pool->listOf(p2.get()), int(EngineSurfacePool::Recent));
    pool->ageLists();
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(pool->list(i).empty()) << i;
    // Each list keeps its inner order: recent (p2 touched after r1), then retained r5, then kept
    // r3, all in front of the older r7. Because whole lists are moved without a look at the
    // states, the packed p2 lands among the unpacked ones.
    EXPECT_EQ(order(EngineSurfacePool::Aged),
        (std::vector<EngineSurface*> { p2.get(), r1.get(), r5.get(), r3.get(), r7.get() }));
    EXPECT_EQ(order(EngineSurfacePool::AgedPacked), (std::vector<EngineSurface*> { p6.get(), p4.get(), p8.get() }));
}

TEST_F(EngineSurfacePoolTest, BudgetCheckPacksThenEvicts)
{
    // The soft limit is three quarters of the budget: 750 of 1000 bytes.
    makePool(1000);
    EngineSurfaceRef s1 = small(1);
    EXPECT_EQ(s1->pendingJob(), nullptr) << "400 is below the soft limit of 750";
    EngineSurfaceRef s2 = small(2);
    // 800: excess 2 x (800 - 750) = 100, met by the oldest packable surface; no eviction.
    EXPECT_NE(s1->pendingJob(), nullptr);
    EXPECT_EQ(s2->pendingJob(), nullptr);
    EXPECT_EQ(pool->listOf(s1.get()), int(EngineSurfacePool::RecentPacked));
    EXPECT_EQ(pool->gpuBytes(), 800u);
    EngineSurfaceRef s3 = small(3);
    // 1200: excess 900 packs the two others; then eviction down to 2 x 1000 - 1200 = 800.
    EXPECT_NE(s2->pendingJob(), nullptr);
    EXPECT_NE(s3->pendingJob(), nullptr);
    // The oldest goes first, and its 400 bytes are enough to reach the target. Starting a pack job
    // frees nothing by itself, so s2 and s3 remain resident and charged.
    EXPECT_EQ(s1->state(), 3u);
    EXPECT_EQ(pool->listOf(s1.get()), int(EngineSurfacePool::EvictedList));
    EXPECT_EQ(s2->state(), 1u);
    EXPECT_EQ(s3->state(), 1u);
    EXPECT_EQ(pool->gpuBytes(), 800u);
    for (EngineSurface* s : { s1.get(), s2.get(), s3.get() })
        settle(s);
    // Only the evicted s1 leaves a RAM copy, 400 bytes of noise stored raw. The jobs of s2 and s3
    // end without one.
    EXPECT_EQ(pool->ramBytes(), 400u);
    EXPECT_EQ(worker->bytesInFlight(), 0u);
}

TEST_F(EngineSurfacePoolTest, EvictionPassesPinnedSurfacesAndAimsBelowTheBudget)
{
    makePool(1000);
    // Four quarters put the soft limit at the budget itself, so the 800 bytes of a and b set
    // nothing off.
    pool->setPressureQuarters(4);
    EngineSurfaceRef a = small(1), b = small(2);
    // The oldest surface would be the first to go; pinned, it is passed over and b is taken in its
    // place.
    const EngineSurfacePin pin(a.get());
    EngineSurfaceRef c = small(3); // 1200: target 800
    EXPECT_EQ(a->state(), 1u) << "pinned";
    EXPECT_EQ(b->state(), 3u);
    EXPECT_EQ(c->state(), 1u);
    EXPECT_EQ(pool->gpuBytes(), 800u);
    // Lowering the budget runs the check at once; at twice the budget or more the target is 0.
    pool->setBudget(400);
    EXPECT_EQ(c->state(), 3u);
    EXPECT_EQ(pool->gpuBytes(), 400u) << "only the pinned surface stays";
    pool->setBudget(100000);
    EXPECT_EQ(c->state(), 3u) << "raising changes nothing at once";
    for (EngineSurface* s : { b.get(), c.get() })
        settle(s);
}

TEST_F(EngineSurfacePoolTest, PackPassesRunAgedRetainedKeptThenRecent)
{
    // A budget far above the 1600 bytes in use keeps the check quiet while the lists are arranged.
    makePool(uint64_t(1) << 30);
    EngineSurfaceRef aged = small(1), retained = small(2), kept = small(3), recent = small(4);
    pool->ageLists(); // all four into list 7
    // The next three calls take their surfaces out of the aged list again, which leaves one
    // candidate in each group.
    pool->fileRetained(retained.get());
    pool->fileKept(kept.get());
    touchSurfaceRef(recent);
    // Raise the usage past the soft limit with an excess that one surface meets.
    pool->setPressureQuarters(3);
    pool->setBudget(2000 * 4 / 3); // soft 1999: usage 1600 is below
    EXPECT_EQ(aged->pendingJob(), nullptr);
    pool->setBudget(1600 * 4 / 3 - 1); // soft 1598: excess 4, the aged surface is packed first
    // The excess is smaller than the 400 bytes of one surface, so the first pass covers it and the
    // retained, kept and recent surfaces are not asked.
    EXPECT_NE(aged->pendingJob(), nullptr);
    EXPECT_EQ(retained->pendingJob(), nullptr);
    EXPECT_EQ(pool->listOf(aged.get()), int(EngineSurfacePool::AgedPacked));
    for (EngineSurface* s : { aged.get() })
        settle(s);
}

} // namespace
} // namespace Qvx::PaintEngine
