/*
 * Exercises acquireMeshCache, acquireMeshMaps and ensureReadback, using fakes that count calls so
 * that reuse, refresh and rebuild can be told apart. The fixture builds a document with two
 * texture sets and installs back-end callbacks; a test then opens a frame context, asks for a
 * set's cache or maps, and reads the counters. The builder callback also records whether the
 * second set still had a cache at that moment, which is how the order of eviction and building
 * becomes visible. Read-back is tested apart from the mesh caches, with an image source that
 * renders a known pattern and can be told to fail or throw.
 */
#include "paintengine/src/mirrors/EngineMeshCacheAccess.h"

#include "image/src/Surface.h"
#include "paintengine/src/core/EngineDeferredDeletionQueue.h"
#include "paintengine/src/core/EngineImageSampler.h"
#include "paintengine/src/core/EngineImageSource.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMeshCacheBase.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/tests/support/MirrorFixture.h"
#include "paintengine/tests/support/SurfaceFixture.h"
#include "renderer/src/CollisionMesh.h"

#include <assimp/scene.h>
#include <stdexcept>

namespace Qvx::PaintEngine::Test {
namespace {

// Copies the value as raw memory, so channel order follows the host's byte order: on a
// little-endian machine 0xFF00FF00 is stored as 00 FF 00 FF, opaque green in RGBA8. Widening to
// size_t before multiplying keeps the byte count from wrapping at 32 bits.
std::vector<uint8_t> solid(uint32_t w, uint32_t h, uint32_t rgba)
{
    std::vector<uint8_t> v(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i)
        std::memcpy(&v[i * 4], &rgba, 4);
    return v;
}

class CountingMeshCache;

class MeshCacheAccessTest : public SurfaceTest, protected TextureSetMirrors
{
protected:
    // Defined further down because its builder callback creates a CountingMeshCache, which must be
    // a complete type by then.
    void SetUp() override;
    void TearDown() override
    {
        // Mirrors go before the base fixture is torn down, since their caches can hold surfaces
        // made from that fixture's pool.
        releaseMirrors();
        SurfaceTest::TearDown();
    }

public:
    // What the fakes below use of the GL fixture.
    EngineSurfaceRef solidSurface(uint32_t w, uint32_t h, uint32_t rgba)
    {
        const auto pixels = solid(w, h, rgba);
        return surfaceWith(w, h, GL_RGBA8, pixels.data());
    }
    EngineSurfaceRef newSurface() { return pool->createSurface(); }
    OglUtils::OglTexture texture(uint32_t w, uint32_t h, const void* pixels)
    {
        return makeTexture(w, h, GL_RGBA8, pixels);
    }
    static std::vector<uint8_t> bytesOf(const OglUtils::OglTexture& t) { return readBytes(t); }

protected:
    // Hands out raw pointers to fixture members, so a frame context made from it must not outlive
    // the test body.
    EngineFrameContext::RequestHead request() const { return { &scene, collision.get(), nullptr, nullptr }; }

    aiScene scene;
    std::unique_ptr<CollisionMesh> collision;
    // Uids of the texture sets in the order their caches were built; its length is the number of
    // builds.
    std::vector<uint64_t> built;
    // One flag per build, parallel to the uids: whether set 1 had a cache when the builder ran.
    std::vector<bool> otherCacheAtBuild;
};

// A mesh cache that counts what it is asked to do; its mesh maps are two solid surfaces at the texture-set size.
class CountingMeshCache : public EngineMeshCacheBase
{
public:
    CountingMeshCache(MeshCacheAccessTest& gl, uint64_t bytes)
        : gl_(gl)
        , bytes_(bytes)
    {
    }
    // Fixed by the constructor, so the budget tests can work with chosen sizes.
    uint64_t byteSize() const override { return bytes_; }
    void renderMeshMaps(const EngineTextureSetContext& context, EngineMeshMaps& maps) override
    {
        ++mapRenders;
        // Holds on a repeated render too: the caller must have dropped the old maps before asking
        // for new ones.
        EXPECT_FALSE(maps.first);
        const QSize size = context.textureSet().textureSetSize();
        maps.first = gl_.solidSurface(uint32_t(size.width()), uint32_t(size.height()), 0xFF00FF00u);
        maps.second = gl_.solidSurface(uint32_t(size.width()), uint32_t(size.height()), 0xFF00FF00u);
    }
    void meshVersionChanged() override { ++refreshes; }
    int mapRenders = 0;
    int refreshes = 0;

private:
    MeshCacheAccessTest& gl_;
    uint64_t bytes_;
};

void MeshCacheAccessTest::SetUp()
{
    SurfaceTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this test
    // the set-up would go on after the failure.
    if (HasFatalFailure())
        return;
    collision = std::make_unique<CollisionMesh>(materialInfos(&scene));
    bindBackEnd();
    backEnd.buildMeshCache = [this](const EngineTextureSetContext& context) {
        built.push_back(context.textureSet().uid());
        // Sampled inside the builder, because a check after the acquire could not tell eviction
        // before the build from eviction after it.
        otherCacheAtBuild.push_back(set(1).meshCache() != nullptr);
        return std::make_unique<CountingMeshCache>(*this, 500);
    };
    // Equals the size of the caches the builder makes, so estimate and real size give the same
    // budget sums.
    backEnd.estimateMeshCacheBytes = [](const EngineTextureSetContext&) { return uint64_t(500); };
    source = std::make_unique<DataDocument>();
    source->uid = 1;
    for (int i = 0; i < 2; ++i) {
        source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 0));
        // Sizes are stored as powers of two: (4, 5) means 16 x 32 texels. The unequal sides would
        // expose swapped width and height.
        source->materials[source->materials.size() - 1]->resolutionLog2 = Int2(4, 5);
    }
    engine.setDocument(*source);
}

TEST_F(MeshCacheAccessTest, TheCacheIsBuiltOnceAndFollowsTheMeshGeneration)
{
    EngineFrameContext frame(request(), backEnd, engine.root.get(), 1);
    EngineTextureSetContext& context = frame.textureSetContext(set(0));
    EngineMeshCacheBase* cache = acquireMeshCache(context);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(acquireMeshCache(context), cache);
    EXPECT_EQ(built, (std::vector<uint64_t> { set(0).uid() }));
    // The builder sets no version, so the new cache must get its stamp on the way through the
    // acquire.
    EXPECT_EQ(cache->meshVersion(), engine.root->generation());
    auto* counting = static_cast<CountingMeshCache*>(cache);
    EXPECT_EQ(counting->refreshes, 0);

    // A cache made for an older mesh is refreshed, not rebuilt.
    auto old = std::make_unique<CountingMeshCache>(*this, 10);
    // One generation behind is enough to count as outdated.
    old->setMeshVersion(engine.root->generation() - 1);
    // The plain pointer survives the move of ownership into the set and lets the test recognise
    // the same object afterwards.
    CountingMeshCache* kept = old.get();
    set(0).setMeshCache(std::move(old), &queue);
    EXPECT_EQ(acquireMeshCache(context), kept);
    EXPECT_EQ(kept->refreshes, 1);
    EXPECT_EQ(kept->meshVersion(), engine.root->generation());
    EXPECT_EQ(built.size(), 1u);
}

// Eviction is driven by the estimate, since the real size is known only once the cache exists. Set
// 0 is the one being rendered, so set 1 is the candidate to give way.
TEST_F(MeshCacheAccessTest, TheBudgetMakesRoomBeforeACacheIsBuilt)
{
    budgets[EngineFrameContext::kMeshBudget] = 1000;
    set(1).setMeshCache(std::make_unique<CountingMeshCache>(*this, 600), &queue);
    EngineFrameContext frame(request(), backEnd, engine.root.get(), 1);
    EngineTextureSetContext& context = frame.textureSetContext(set(0));
    ASSERT_NE(acquireMeshCache(context), nullptr);
    // 600 + the 500 estimated exceed 1000: the cache of the set that does not render went first.
    EXPECT_EQ(otherCacheAtBuild, (std::vector<bool> { false }));

    // Within the budget nothing is dropped.
    set(0).releaseMeshCache();
    set(1).setMeshCache(std::make_unique<CountingMeshCache>(*this, 400), &queue);
    // Set 0 gave up its cache above, otherwise this would return it without building. Now 400 +
    // 500 = 900 fits into 1000, so set 1 keeps its cache and the second flag is true.
    ASSERT_NE(acquireMeshCache(context), nullptr);
    EXPECT_EQ(otherCacheAtBuild, (std::vector<bool> { false, true }));
}

TEST_F(MeshCacheAccessTest, MeshMapsAreKeptPerResolutionAndRebuiltWhenItChanges)
{
    EngineFrameContext frame(request(), backEnd, engine.root.get(), 1);
    EngineTextureSetContext& context = frame.textureSetContext(set(0));
    EngineMeshMaps* maps = acquireMeshMaps(context);
    ASSERT_NE(maps, nullptr);
    auto* cache = static_cast<CountingMeshCache*>(set(0).meshCache());
    ASSERT_TRUE(maps->first);
    EXPECT_EQ(maps->first->size(), (EngineVec2i { 16, 32 }));
    // Kept to show that the second acquire returns the same surface, not merely one of equal size.
    EngineSurface* first = maps->first.get();
    EXPECT_EQ(acquireMeshMaps(context), maps);
    EXPECT_EQ(maps->first.get(), first);
    EXPECT_EQ(cache->mapRenders, 1);
    EXPECT_EQ(bytesOf(maps->second->texture().texture())[1], 0xFF); // green, as rendered

    // Edits the snapshot in place, with no document update, so the next acquire has to notice the
    // new size by itself. Only the width changes, from 16 to 32, and that alone must trigger a
    // render.
    static_cast<DataMaterial*>(set(0).snapshot())->resolutionLog2 = Int2(5, 5);
    maps = acquireMeshMaps(context);
    EXPECT_EQ(cache->mapRenders, 2);
    EXPECT_EQ(maps->first->size(), (EngineVec2i { 32, 32 }));
    EXPECT_EQ(maps->second->size(), (EngineVec2i { 32, 32 }));

    // Without a builder there is no cache and no maps.
    backEnd.buildMeshCache = nullptr;
    // Uses set 1 because it has had no cache in this test; set 0 still owns one that could be
    // returned without a builder.
    EngineFrameContext bare(request(), backEnd, engine.root.get(), 2);
    EXPECT_EQ(acquireMeshMaps(bare.textureSetContext(set(1))), nullptr);
}

// An 8 x 4 image whose texel (x, y) holds x + 16 y in its red channel; it can fail or throw on read-back.
class TestImageSource : public EngineImageSource
{
public:
    explicit TestImageSource(MeshCacheAccessTest& gl)
        : gl_(gl)
    {
    }
    EngineVec2i requestedSize() const override { return size; }
    EngineSurfaceRef createSurface() override
    {
        ++created;
        return gl_.newSurface();
    }
    void render(EngineSurface& surface) override
    {
        ++renders;
        // Every texel gets a distinct red value, so a wrong row or column shows up. The largest
        // size used, 8 x 8, peaks at 7 + 16 * 7 = 119, which fits a byte.
        std::vector<uint8_t> pixels(size_t(size.x) * size_t(size.y) * 4, 0);
        for (int32_t y = 0; y < size.y; ++y)
            for (int32_t x = 0; x < size.x; ++x)
                pixels[(size_t(y) * size_t(size.x) + size_t(x)) * 4] = uint8_t(x + 16 * y);
        // Puts a new texture into the existing surface, which is how a resize can keep the same
        // surface object.
        surface.reformat(gl_.texture(uint32_t(size.x), uint32_t(size.y), pixels.data()));
    }
    bool readBack(EngineSurface& surface, Image::Surface& image) override
    {
        ++reads;
        // Recorded before the failure branches, so it is also set when the read throws or fails.
        pinnedDuringRead = surface.isPinned();
        if (throwOnRead)
            throw std::runtime_error("read-back failed");
        // Leaves the image as it was passed in; dropping stale contents is up to ensureReadback.
        if (failRead)
            return false;
        image = Image::Surface::allocate(Image::SurfaceDescriptor(surface.size().x, surface.size().y, Image::RGBA8));
        const auto bytes = MeshCacheAccessTest::bytesOf(surface.texture().texture());
        // Copies all rows in one block, which relies on the image storing them without padding.
        std::memcpy(image.data(), bytes.data(), bytes.size());
        return true;
    }
    EngineVec2i size { 8, 4 };
    int created = 0, renders = 0, reads = 0;
    bool pinnedDuringRead = false;
    bool throwOnRead = false;
    bool failRead = false;

private:
    MeshCacheAccessTest& gl_;
};

TEST_F(MeshCacheAccessTest, ReadBacksHappenOnlyWhenTheImageIsMissingOrResizedAndAlwaysUnpin)
{
    TestImageSource source(*this);
    EngineSurfaceRef surface;
    Image::Surface image;
    // Both surface and image start empty, so this first call goes through create, render and read.
    ensureReadback(surface, image, source);
    ASSERT_TRUE(image.hasData());
    EXPECT_EQ(image.row(2)[4 * 5], 5 + 32); // texel (5, 2) read back from the GPU
    EXPECT_EQ(source.created, 1);
    EXPECT_EQ(source.renders, 1);
    EXPECT_TRUE(source.pinnedDuringRead);
    EXPECT_EQ(surface->pinCount(), 0);

    ensureReadback(surface, image, source); // at the size wanted: nothing to do
    EXPECT_EQ(source.reads, 1);

    source.size = { 4, 4 }; // resized: the same surface renders again and is read again
    ensureReadback(surface, image, source);
    EXPECT_EQ(source.created, 1);
    EXPECT_EQ(source.renders, 2);
    EXPECT_EQ(image.width(), 4);

    source.size = { 8, 8 };
    source.throwOnRead = true;
    // The size change forces a read, and the pin taken for it must be released while the exception
    // propagates.
    EXPECT_THROW(ensureReadback(surface, image, source), std::runtime_error);
    EXPECT_EQ(surface->pinCount(), 0);
    source.throwOnRead = false;
    source.failRead = true;
    // Same size as in the call that threw, yet it reads again, because the image never reached 8 x
    // 8.
    ensureReadback(surface, image, source);
    EXPECT_FALSE(image.hasData()); // no stale image of the old size is kept
    EXPECT_EQ(surface->pinCount(), 0);

    // The sampler record of an image, and of no image.
    source.failRead = false;
    // The size is unchanged once more; here the missing image data alone causes the read.
    ensureReadback(surface, image, source);
    EngineImageSampler sampler;
    sampler.bind(image);
    EXPECT_TRUE(sampler.valid);
    EXPECT_EQ(sampler.texels, image.data());
    // Masks are the side length minus one, which wraps coordinates for power-of-two sizes: 9 & 7
    // gives 1.
    EXPECT_EQ(sampler.maskX, 7);
    EXPECT_EQ(sampler.maskY, 7);
    // Counted in texels, not bytes: a row of 8 RGBA8 texels takes 32 bytes.
    EXPECT_EQ(sampler.rowStride, 8);
    EXPECT_EQ(sampler.scale[0], 8.0f);
    EXPECT_EQ(sampler.scale[3], 8.0f);
    EXPECT_EQ(sampler.offset[2], 0.5f);
    EXPECT_EQ(sampler.cornerOffset[2], 1.0f);
    // The same sampler was valid just before, so binding an empty image has to clear the flag.
    sampler.bind(Image::Surface {});
    EXPECT_FALSE(sampler.valid);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
