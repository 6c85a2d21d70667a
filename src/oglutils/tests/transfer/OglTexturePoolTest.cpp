/*
 * Checks a pool that keeps released textures for reuse by an exactly equal description. A released
 * texture enters a short recent list, and older ones move on to lists by size class; acquire()
 * looks through the recent list first, newest first, and falls back to a fresh name. The byte
 * budget and the fixed number of entries both force evictions, which the tests observe by asking
 * glIsTexture about the names. Between acquire() and release() a name belongs to the caller, so
 * the tests delete what they do not give back.
 */
#include "oglutils/src/OglTexturePool.h"

#include "TransferTools.h"
#include "oglutils/src/OglCapabilities.h"

#include <random>
#include <set>

namespace Qvx::TransferTest {

using OglUtils::OglTextureDesc;
using OglUtils::OglTexturePool;

namespace {

OglTextureDesc rgba8(uint32_t w, uint32_t h, uint32_t flags = 0)
{
    OglTextureDesc d;
    d.width = w;
    d.height = h;
    d.flags = flags;
    d.internalFormat = GL_RGBA8;
    return d;
}

// A pooled texture with real storage, as a user of the pool makes it.
GLuint makePooled(OglTexturePool& pool, const OglTextureDesc& desc)
{
    // A fresh name comes without storage, so it is filled here before it can be drawn on or
    // released. A reused one keeps the storage it had, which already fits the description.
    const OglTexturePool::Acquired got = pool.acquire(desc);
    if (!got.reused)
        OglUtils::setTextureData(got.name, desc, nullptr);
    return got.name;
}

// Holds between calls to the pool. The recent list may take a quarter of the budget on top of what
// the classes use, so up to 1.25 budgets can be held. One entry stays free so that a release can
// store its texture before evicting another.
void expectInvariants(const OglTexturePool& pool)
{
    EXPECT_LE(pool.recentCount(), OglTexturePool::kMaxRecent);
    EXPECT_LE(pool.recentBytes(), pool.budget() >> 2);
    EXPECT_LE(pool.classBytes(), pool.budget());
    EXPECT_GE(pool.freeCount(), 1u);
}

} // namespace

using TexturePoolTest = GlTransferTest;

// Needs no GL context, as the class follows from the byte count alone. Class 0 ends at 8192 bytes
// and each further limit doubles, so 8192 << 9 = 4 MiB is the last size in class 9; class 17 takes
// everything above 512 MiB.
TEST(TexturePoolClasses, SizeClassBoundaries)
{
    const struct
    {
        uint64_t bytes;
        uint32_t sizeClass;
    } cases[] = {
        { 0, 0 },
        { 1, 0 },
        { 8192, 0 },
        { 8193, 1 },
        { 16384, 1 },
        { 16385, 2 },
        { 4u << 20, 9 }, // 1024 x 1024 RGBA8
        { 1ull << 29, 16 },
        { (1ull << 29) + 1, 17 },
        { 1ull << 32, 17 }, // 16384 x 16384 RGBA32F
        { (1ull << 40) + 5, 17 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OglTexturePool::sizeClass(c.bytes), c.sizeClass) << c.bytes;
}

TEST_F(TexturePoolTest, ReleasedTextureComesBackForExactDescriptionOnly)
{
    OglTexturePool pool(64u << 20);
    const OglTextureDesc desc = rgba8(32, 16);
    const GLuint first = makePooled(pool, desc);
    const GLuint second = makePooled(pool, desc);
    pool.release(first, desc);
    pool.release(second, desc);
    EXPECT_EQ(pool.recentCount(), 2u);
    EXPECT_EQ(pool.recentBytes(), 2u * 32 * 16 * 4);

    // Flags alone make a different description.
    const OglTexturePool::Acquired mipmapped = pool.acquire(rgba8(32, 16, OglTextureDesc::Mipmaps));
    EXPECT_FALSE(mipmapped.reused);
    EXPECT_NE(mipmapped.name, first);
    EXPECT_NE(mipmapped.name, second);

    // The one released last is handed out first.
    const OglTexturePool::Acquired a = pool.acquire(desc);
    const OglTexturePool::Acquired b = pool.acquire(desc);
    EXPECT_TRUE(a.reused);
    EXPECT_TRUE(b.reused);
    EXPECT_EQ(a.name, second);
    EXPECT_EQ(b.name, first);
    EXPECT_EQ(pool.heldCount(), 0u);
    EXPECT_EQ(pool.recentBytes(), 0u);
    EXPECT_FALSE(pool.acquire(desc).reused);
    for (GLuint n : { a.name, b.name, mipmapped.name })
        glDeleteTextures(1, &n);
}

TEST_F(TexturePoolTest, FreshNamesAreMadeSixtyFourAtATime)
{
    // Nothing is released in this test, so each acquire() misses and takes one name from the
    // stock: the first makes 64 and leaves 63.
    OglTexturePool pool(1u << 20);
    std::set<GLuint> names;
    for (int i = 0; i < 64; ++i) {
        const OglTexturePool::Acquired got = pool.acquire(rgba8(4, 4));
        EXPECT_FALSE(got.reused);
        names.insert(got.name);
        EXPECT_EQ(pool.stockCount(), 63u - uint32_t(i));
    }
    // The 65th miss fills the stock again.
    names.insert(pool.acquire(rgba8(4, 4)).name);
    EXPECT_EQ(pool.stockCount(), 63u);
    EXPECT_EQ(names.size(), 65u);
    EXPECT_EQ(names.count(0u), 0u);
    for (GLuint n : names)
        glDeleteTextures(1, &n);
}

TEST_F(TexturePoolTest, FourthReleaseMovesOldestToItsClassAndKeepsItReusable)
{
    OglTexturePool pool(64u << 20);
    const OglTextureDesc desc = rgba8(64, 64); // 16 KiB: class 1
    std::vector<GLuint> names;
    for (int i = 0; i < 4; ++i)
        names.push_back(makePooled(pool, desc));
    for (GLuint n : names)
        pool.release(n, desc);
    // The recent list holds three, so the fourth release pushes out names[0]. It is moved, not
    // deleted, and its 16384 bytes now count towards the classes.
    EXPECT_EQ(pool.recentCount(), 3u);
    EXPECT_EQ(pool.classCount(1), 1u);
    EXPECT_EQ(pool.classBytes(), 64u * 64 * 4);
    EXPECT_TRUE(glIsTexture(names[0]));

    // Recent first (newest), then the class list.
    std::vector<GLuint> back;
    for (int i = 0; i < 4; ++i) {
        const OglTexturePool::Acquired got = pool.acquire(desc);
        EXPECT_TRUE(got.reused);
        back.push_back(got.name);
    }
    EXPECT_EQ(back, (std::vector<GLuint> { names[3], names[2], names[1], names[0] }));
    EXPECT_EQ(pool.classBytes(), 0u);
    for (GLuint n : back)
        glDeleteTextures(1, &n);
}

TEST_F(TexturePoolTest, EvictionPrefersLargerClassesWeightedByAge)
{
    OglTexturePool pool(1u << 20);
    const OglTextureDesc small = rgba8(4, 4); // 64 bytes, class 0
    // One row fewer would give 64 x 32 x 4 = 8192 bytes, which still belongs to class 0.
    const OglTextureDesc large = rgba8(64, 33); // 8448 bytes, class 1
    const GLuint a = makePooled(pool, small);
    const GLuint b = makePooled(pool, large);
    std::vector<GLuint> tiny;
    for (int i = 0; i < 3; ++i)
        tiny.push_back(makePooled(pool, small));
    // The release order sets the ages. The three tiny textures then fill the recent list and push
    // a and b into their classes, where eviction weighs them against each other.
    pool.release(a, small); // stamp 0
    pool.release(b, large); // stamp 1
    for (GLuint n : tiny)
        pool.release(n, small);
    ASSERT_EQ(pool.classCount(0), 1u);
    ASSERT_EQ(pool.classCount(1), 1u);

    // Scores at clock 5: class 0 (5 - 0) x 1 = 5, class 1 (5 - 1) x 2 = 8: the younger large one goes.
    pool.setBudget(1000);
    EXPECT_FALSE(glIsTexture(b));
    EXPECT_TRUE(glIsTexture(a));
    EXPECT_EQ(pool.classCount(1), 0u);
    EXPECT_EQ(pool.classBytes(), 64u);
    expectInvariants(pool);

    // A zero budget deletes everything held that has a size.
    pool.setBudget(0);
    EXPECT_EQ(pool.heldCount(), 0u);
    for (GLuint n : tiny)
        EXPECT_FALSE(glIsTexture(n));
    EXPECT_FALSE(glIsTexture(a));
}

TEST_F(TexturePoolTest, TextureAboveBudgetIsDeletedByItsRelease)
{
    // The texture's 16384 bytes exceed both the budget and its quarter of 1024, so neither list
    // may keep it.
    OglTexturePool pool(4096);
    const OglTextureDesc desc = rgba8(64, 64); // 16 KiB
    const GLuint name = makePooled(pool, desc);
    pool.release(name, desc);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(pool.heldCount(), 0u);
    EXPECT_FALSE(pool.acquire(desc).reused);
}

TEST_F(TexturePoolTest, FullPoolEvictsOldestToKeepOneEntryFree)
{
    // At 16 bytes a texture, the budget is far out of reach, which leaves the entry count as the
    // one reason to evict. The names are all acquired before the first release, so none is a
    // reused one.
    OglTexturePool pool(1ull << 30);
    const OglTextureDesc desc = rgba8(2, 2);
    std::vector<GLuint> names;
    for (uint32_t i = 0; i < OglTexturePool::kEntryCount; ++i)
        names.push_back(makePooled(pool, desc));
    for (uint32_t i = 0; i < OglTexturePool::kEntryCount - 1; ++i)
        pool.release(names[i], desc);
    EXPECT_EQ(pool.heldCount(), 511u);
    EXPECT_EQ(pool.freeCount(), 1u);
    EXPECT_TRUE(glIsTexture(names[0]));

    // The last free entry is taken, then the oldest held texture is evicted.
    pool.release(names.back(), desc);
    EXPECT_EQ(pool.heldCount(), 511u);
    EXPECT_EQ(pool.freeCount(), 1u);
    EXPECT_FALSE(glIsTexture(names[0]));
    EXPECT_TRUE(glIsTexture(names[1]));

    pool.purge();
    EXPECT_EQ(pool.heldCount(), 0u);
    EXPECT_EQ(pool.classBytes(), 0u);
    EXPECT_EQ(pool.recentBytes(), 0u);
    for (GLuint n : names)
        EXPECT_FALSE(glIsTexture(n));
}

TEST_F(TexturePoolTest, InvariantsHoldOverMixedTraffic)
{
    OglTexturePool pool(3u << 20);
    // The fixed seed repeats the same sequence of operations in each run, so a failing step can be
    // reproduced.
    std::mt19937 random(17);
    const OglTextureDesc sizes[] = { rgba8(16, 16), rgba8(64, 64), rgba8(256, 256), rgba8(512, 512),
        rgba8(64, 64, OglTextureDesc::Mipmaps), rgba8(1024, 1024) };
    std::vector<std::pair<GLuint, OglTextureDesc>> out;
    std::set<GLuint> live;
    for (int step = 0; step < 600; ++step) {
        const int op = int(random() % 10);
        if (op < 5 || out.empty()) {
            const OglTextureDesc& desc = sizes[random() % std::size(sizes)];
            const GLuint name = makePooled(pool, desc);
            ASSERT_EQ(live.count(name), 0u) << "name handed out twice";
            live.insert(name);
            out.emplace_back(name, desc);
        } else if (op < 9) {
            const size_t i = random() % out.size();
            // Taken out before the release, because from then on the pool may rightly hand the
            // same name out again.
            live.erase(out[i].first);
            pool.release(out[i].first, out[i].second);
            out.erase(out.begin() + long(i));
        } else {
            // Ranges from 0 to 7 MiB, so it also covers shrinking below what is held and a budget
            // of nothing.
            pool.setBudget((random() % 8) << 20);
        }
        expectInvariants(pool);
    }
    for (const auto& o : out)
        glDeleteTextures(1, &o.first);
}

TEST_F(TexturePoolTest, SparseTextureGivesItsPagesBack)
{
    if (!OglUtils::glCapabilities().sparseTexture)
        GTEST_SKIP() << "GL_ARB_sparse_texture not available";
    const auto page = OglUtils::sparsePageSize(GL_RGBA8);
    // Two pages in each direction, as the size of a sparse texture has to be a multiple of the
    // page size.
    OglTextureDesc desc = rgba8(
        uint32_t(page.first) * 2, uint32_t(page.second) * 2, OglTextureDesc::Immutable | OglTextureDesc::Sparse);
    OglTexturePool pool(1ull << 30);
    const GLuint name = makePooled(pool, desc);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexPageCommitmentARB(GL_TEXTURE_2D, 0, 0, 0, 0, GLsizei(desc.width), GLsizei(desc.height), 1, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
    pool.release(name, desc);
    // The test unbound its own texture before the release, so a binding or active unit found here
    // was left by the pool.
    GLint active = 0, bound = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(bound, 0);
    EXPECT_TRUE(pool.acquire(desc).reused);
    // The pool held just this texture, so the reused one is the same name and belongs to the test
    // again.
    glDeleteTextures(1, &name);
}

} // namespace Qvx::TransferTest
