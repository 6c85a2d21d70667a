/*
 * Checks the mesh cache of a texture set against live GL objects: what it uploads, the maps and
 * block bounds it derives, how a frame acquires it and how the memory trim drops it. The first two
 * tests build a cache straight from mesh buffers. The later ones go through the fixture's texture
 * sets, which own their caches, and through frame contexts whose frame number stamps each use. The
 * last test queues stamps on an acquired mesh and then replaces the cache under the stamp list.
 * Tests that acquire a cache install the back end's factory first.
 */
#include "paintengine/src/mirrors/EngineMeshCache.h"

#include "paintengine/src/core/EngineDeferredDeletionQueue.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/strokes/EngineMeshStampList3D.h"
#include "paintengine/src/strokes/EngineStampPagePool.h"
#include "paintengine/tests/support/MeshGridFixture.h"
#include "paintengine/tests/support/MirrorFixture.h"
#include "paintengine/tests/support/SceneFixture.h"
#include "paintengine/tests/support/SurfaceFixture.h"

#include <Eigen/LU>
#include <cstring>
#include <random>

namespace Qvx::PaintEngine::Test {
namespace {

using OglUtils::OglTexture;

// 60 vertices and 100 triangles.
std::unique_ptr<EngineMeshBuffers> randomBuffers()
{
    // The seed is fixed, so a failing run can be repeated with the same mesh.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    std::vector<EngineMeshVertex> vertices(60);
    for (EngineMeshVertex& v : vertices)
        for (float* f : { &v.position[0], &v.position[1], &v.position[2], &v.uv[0], &v.uv[1] })
            *f = unit(rng);
    // Three indices per triangle. A triangle may name one vertex twice, which does not matter to
    // tests that only compare sizes, bytes and the box.
    std::vector<uint32_t> indices(300);
    for (uint32_t& i : indices)
        i = rng() % 60;
    return std::make_unique<EngineMeshBuffers>(std::move(vertices), std::move(indices));
}

// Joins the GL surface fixture to mirrored texture sets, so a test has a live context and pool as
// well as sets that can hold caches.
class MeshCacheTest : public SurfaceTest, protected TextureSetMirrors
{
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the binding below would run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        bindBackEnd(pool.get());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the mirrors were bound to the pool after the base was ready, so
        // they are released before the base is torn down.
        releaseMirrors();
        SurfaceTest::TearDown();
    }
    // Hides the two-argument base function and fixes its second argument at 4 for this file; the
    // stamp list test relies on the resulting 16 x 16 texels. The base name must stay qualified,
    // since this overload hides it.
    void setTextureSets(const std::vector<uint64_t>& sceneUids) { TextureSetMirrors::setTextureSets(sceneUids, 4); }
};

TEST_F(MeshCacheTest, SizesLayoutBoxAndVolume)
{
    // The estimate is made from the two counts alone, before a mesh exists, and lies well above
    // the 70224 bytes that the built cache reports for the same counts.
    EXPECT_EQ(meshCacheEstimate(60, 100), 792528u);
    EngineMeshCache cache(7, randomBuffers());
    EXPECT_EQ(cache.byteSize(), 70224u);
    EXPECT_EQ(cache.lastUseFrame, 7u);
    EXPECT_EQ(cache.elementsPos().meshTriangleCount(), 100u);

    // The GPU holds the 56-byte vertices as laid out, and the indices.
    const EngineMeshBuffers& buffers = cache.meshBuffers();
    ASSERT_NE(buffers.mesh(), nullptr);
    // The byte count 60 * 56 below relies on the vertex being 14 tightly packed floats; a new
    // vertex field changes this, the stride and the layout table together.
    std::vector<EngineMeshVertex> gpu(60);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.mesh()->vertices().id());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 60 * 56, gpu.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Compares raw bytes, so the fields that randomBuffers does not fill are checked as well.
    EXPECT_EQ(std::memcmp(gpu.data(), buffers.vertices().data(), 60 * 56), 0);
    EXPECT_EQ(buffers.mesh()->vertices().stride(), 56);
    struct Entry
    {
        int semantic, components, offset;
    };
    std::vector<Entry> layout;
    // The layout table has no length: an entry with semantic 0 ends it.
    for (const auto* a = EngineMeshBuffers::layout(); a->semantic != 0; ++a)
        layout.push_back({ a->semantic, a->components, int(a->offset) });
    // Semantic, component count and byte offset. Each offset is the one before plus four bytes per
    // component: 0 + 12 = 12, 12 + 8 = 20, 20 + 12 = 32, 32 + 12 = 44, and the last entry ends at
    // 56, the stride.
    const std::vector<std::array<int, 3>> expected
        = { { 1, 3, 0 }, { 6, 2, 12 }, { 2, 3, 20 }, { 3, 3, 32 }, { 4, 3, 44 } };
    ASSERT_EQ(layout.size(), expected.size());
    for (size_t i = 0; i < layout.size(); ++i)
        EXPECT_EQ((std::array<int, 3> { layout[i].semantic, layout[i].components, layout[i].offset }), expected[i]);
    std::vector<uint32_t> indices(300);
    // The element array binding belongs to the vertex array object, so the index buffer is read
    // through the copy target, which leaves that state alone. 300 indices of 4 bytes make the
    // 1200.
    glBindBuffer(GL_COPY_READ_BUFFER, buffers.mesh()->indexBuffer());
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, 1200, indices.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    EXPECT_EQ(indices, buffers.indices());

    // The box holds the three minima at 0 to 2 and the three maxima at 3 to 5. Only containment is
    // checked, not that the box is tight.
    const auto& box = buffers.box();
    for (const EngineMeshVertex& v : buffers.vertices())
        for (int a = 0; a < 3; ++a) {
            EXPECT_LE(box[size_t(a)], v.position[a]);
            EXPECT_GE(box[size_t(a) + 3], v.position[a]);
        }
}

// Mesh maps are drawn into their slots from the interleaved buffer and redrawn only for another size.
TEST_F(MeshCacheTest, MeshMapsAreDrawnIntoTheirSlotsAndRedrawnForAnotherSize)
{
    // One quad over UV [0.25, 0.75]^2 at position (1, 2, 3).
    std::vector<EngineMeshVertex> v(4);
    const float uv[4][2] = { { 0.25f, 0.25f }, { 0.75f, 0.25f }, { 0.75f, 0.75f }, { 0.25f, 0.75f } };
    for (int i = 0; i < 4; ++i) {
        v[size_t(i)].uv[0] = uv[i][0];
        v[size_t(i)].uv[1] = uv[i][1];
        v[size_t(i)].position[0] = 1.f;
        v[size_t(i)].position[1] = 2.f;
        v[size_t(i)].position[2] = 3.f;
        // Normal (0.6, 0, 0.8) has unit length, 0.36 + 0.64 = 1, so normalising it would not
        // change the expected texels.
        v[size_t(i)].normal[0] = 0.6f;
        v[size_t(i)].normal[2] = 0.8f;
    }
    EngineMeshCache cache(1, std::make_unique<EngineMeshBuffers>(v, std::vector<uint32_t> { 0, 1, 2, 0, 2, 3 }));
    // Texels whose centres fall in the quad: 4 to 11 at 16 x 16 and 8 to 23 at 32 x 32. Texel 4
    // has its centre at 4.5 / 16 = 0.28, just inside 0.25, and texel 3 at 0.22 is outside.
    const auto inside
        = [](uint32_t x, uint32_t y, uint32_t n) { return x >= n / 4 && x < 3 * n / 4 && y >= n / 4 && y < 3 * n / 4; };

    // Sizes are passed as powers of two, so 4, 4 asks for 16 x 16.
    EngineSurfaceRef coverage = cache.meshMap(*context, *pool, EngineMeshCache::CoverageMap, 4, 4);
    ASSERT_TRUE(coverage);
    EXPECT_EQ(coverage->size(), (EngineVec2i { 16, 16 }));
    EXPECT_EQ(coverage->texture().texture().desc.internalFormat, GLenum(GL_R8));
    const auto mask = readPixels<uint8_t>(coverage->texture().texture(), GL_RED, GL_UNSIGNED_BYTE, 1);
    const auto position
        = readRgba(cache.meshMap(*context, *pool, EngineMeshCache::PositionMap, 4, 4)->texture().texture());
    const auto normal = readRgba(cache.meshMap(*context, *pool, EngineMeshCache::NormalMap, 4, 4)->texture().texture());
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const size_t i = y * 16 + x;
            const bool in = inside(x, y, 16);
            EXPECT_EQ(mask[i], in ? 255 : 0) << x << ", " << y;
            // Position 2 has an exact float value and is the same at each corner, so it is
            // compared exactly; 0.6 and 0.8 have none, so the normals get a tolerance.
            EXPECT_EQ(position[4 * i + 1], in ? 2.f : 0.f) << x << ", " << y;
            EXPECT_NEAR(normal[4 * i + 0], in ? 0.6f : 0.f, 1e-3f);
            EXPECT_NEAR(normal[4 * i + 2], in ? 0.8f : 0.f, 1e-3f);
        }

    // The same size: the same surface, not redrawn; another size: the slot's surface redrawn at that size.
    EngineSurface* kept = coverage.get();
    // The surface pointer alone would not show a replaced texture, so the GL name is kept too.
    const GLuint name = coverage->texture().texture().id;
    EXPECT_EQ(cache.meshMap(*context, *pool, EngineMeshCache::CoverageMap, 4, 4).get(), kept);
    EXPECT_EQ(cache.meshMapSlot(EngineMeshCache::CoverageMap).surface->texture().texture().id, name);
    // This redraws the surface that coverage also refers to, so from here on coverage is 32 x 32
    // as well; the 16 x 16 mask had to be read before.
    EngineSurfaceRef larger = cache.meshMap(*context, *pool, EngineMeshCache::CoverageMap, 5, 5);
    EXPECT_EQ(larger.get(), kept);
    EXPECT_EQ(larger->size(), (EngineVec2i { 32, 32 }));
    const auto mask32 = readPixels<uint8_t>(larger->texture().texture(), GL_RED, GL_UNSIGNED_BYTE, 1);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            EXPECT_EQ(mask32[y * 32 + x], inside(x, y, 32) ? 255 : 0) << x << ", " << y;
    // Number 6 gives an empty reference instead of a map.
    EXPECT_FALSE(cache.meshMap(*context, *pool, 6, 4, 4));

    // Bounds levels follow the resolution they were asked for.
    EXPECT_EQ(cache.boundsKey(), std::make_pair(-1, -1));
    EXPECT_FALSE(cache.boundsReady());
    const EngineMeshBoundsImage& level = cache.boundsLevel(*context, pool.get(), 0, 5, 5);
    EXPECT_FALSE(level.isEmpty());
    EXPECT_TRUE(cache.boundsReady());
    EXPECT_EQ(cache.boundsKey(), std::make_pair(5, 5));
    // A change of one axis is enough to move the key.
    cache.boundsLevel(*context, pool.get(), 0, 6, 5);
    EXPECT_EQ(cache.boundsKey(), std::make_pair(6, 5));
}

// The cache built by the back end's factory from the texture set's scene meshes, stamped with the frame.
TEST_F(MeshCacheTest, AcquireBuildsFromTheSceneAndStampsTheFrame)
{
    EngineMeshCache::installFactory(backEnd.buildMeshCache, backEnd.estimateMeshCacheBytes);
    SceneFixture scene({ { 4, "M", 0.f } }, 6);
    setTextureSets({ 4 });
    // Not owned here: the texture set holds the cache, so the pointer stays good across both
    // frames until the set drops it.
    EngineMeshCache* cache = nullptr;
    {
        EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), 3);
        EngineTextureSetContext& context = frame.textureSetContext(set(0));
        // The estimate can be had before the cache exists, and matches the vertex and triangle
        // counts of the mesh that acquire builds next.
        EXPECT_EQ(backEnd.estimateMeshCacheBytes(context), meshCacheEstimate(14, 6));
        cache = EngineMeshCache::acquire(context);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->lastUseFrame, 3u);
        EXPECT_EQ(cache->meshBuffers().triangleCount(), 6u);
        EXPECT_EQ(cache->meshBuffers().vertexCount(), 14u);
        EXPECT_EQ(cache->elementsPos().elementCount(), 1u);
        EXPECT_EQ(cache->meshBuffers().vertices()[2].uv[0], 1.f / 6.f);
        EXPECT_EQ(set(0).meshCache(), cache);
    }
    {
        EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), 9);
        EngineTextureSetContext& context = frame.textureSetContext(set(0));
        // The second frame gets the same object, with only its stamp moved from 3 to 9.
        EXPECT_EQ(EngineMeshCache::acquire(context), cache);
        EXPECT_EQ(cache->lastUseFrame, 9u);
        // The pad-map pair, built at the texture set's resolution on first request and then reused.
        EngineMeshMaps* pad = EngineMeshCache::acquirePadMaps(context);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad, &cache->meshMaps());
        ASSERT_TRUE(pad->first);
        const EngineVec2i size { 1 << context.resolutionLog2X(), 1 << context.resolutionLog2Y() };
        EXPECT_EQ(pad->first->size(), size);
        EXPECT_EQ(pad->first->texture().desc().internalFormat, GLenum(GL_RG16UI));
        ASSERT_TRUE(pad->second);
        EXPECT_EQ(pad->second->texture().desc().internalFormat, GLenum(GL_RGBA32UI));
        const EngineSurface* index = pad->first.get();
        EXPECT_EQ(EngineMeshCache::acquirePadMaps(context)->first.get(), index);
    }
    // Dropped caches wait in the deferred-deletion queue.
    set(0).dropMeshCache();
    EXPECT_EQ(queue.size(), 1u);
}

// The trim drops idle caches smallest first until the new cache fits, and never one the frame renders.
TEST_F(MeshCacheTest, TrimmingDropsIdleCachesSmallestFirstAndKeepsTheFramesOwn)
{
    SceneFixture scene({ { 1, "A", 0.f }, { 2, "B", 0.f }, { 3, "C", 0.f } });
    // Sizes are measured on throwaway caches, so the budgets in the rows follow if the cache's
    // memory use changes.
    const uint64_t small = EngineMeshCache(0, gridBuffers(4)).byteSize();
    const uint64_t large = EngineMeshCache(0, gridBuffers(40)).byteSize();
    ASSERT_LT(small, large);
    const uint64_t estimate = meshCacheEstimate(100, 50);
    struct Row
    {
        const char* what;
        // Leaves out the rendered set's own cache, whose size is added when the row is run.
        uint64_t budget;
        bool smallKept, largeKept, renderedKept;
    };
    // Everything kept plus the estimate must fit the budget. In the second row the small cache
    // must be larger than the 1000 bytes of slack, or it would not need to go. In the third, large
    // + estimate is one byte over once the small cache is gone, so the large one follows.
    const Row rows[] = {
        { "everything fits", small + large + estimate + 1000, true, true, true },
        { "dropping the small cache is enough", large + estimate + 1000, false, true, true },
        { "the small cache first, then the large", large + estimate - 1, false, false, true },
        { "over budget even without both: the frame's own cache stays", 1, false, false, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setTextureSets({ 1, 2, 3 });
        set(0).setMeshCache(std::make_unique<EngineMeshCache>(0, gridBuffers(4)), &queue);
        set(1).setMeshCache(std::make_unique<EngineMeshCache>(0, gridBuffers(40)), &queue);
        set(2).setMeshCache(std::make_unique<EngineMeshCache>(0, gridBuffers(2)), &queue);
        // Read after the caches are set, because the budget includes the size of the third one.
        budgets[EngineFrameContext::kMeshBudget] = row.budget + set(2).meshCache()->byteSize();
        {
            EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), 1);
            // Called for its effect: asking for the context makes the third set part of this
            // frame. Its cache is stamped 0 like the idle ones, so the stamp alone does not
            // protect it.
            frame.textureSetContext(set(2));
            trimMeshCaches(frame, estimate);
        }
        EXPECT_EQ(set(0).meshCache() != nullptr, row.smallKept);
        EXPECT_EQ(set(1).meshCache() != nullptr, row.largeKept);
        EXPECT_EQ(set(2).meshCache() != nullptr, row.renderedKept);
        EXPECT_TRUE(queue.empty()); // dropped caches were destroyed before the new one is built
        // The flush comes after the reset, so whatever the reset queues is gone before the next
        // row checks for an empty queue.
        engine.root.reset();
        queue.flush();
    }
}

// The consumers' mesh-space stamp list on a real mesh: boxes from the stamp matrices with the texel margin,
// the small-stamp test, the collision trees' triangles streamed and marked once per triangle set.
TEST_F(MeshCacheTest, TheMeshStampListQueuesStampsOnTheTextureSetsMesh)
{
    EngineMeshCache::installFactory(backEnd.buildMeshCache, backEnd.estimateMeshCacheBytes);
    SceneFixture scene(5, "M", gridSpec(8, 2.f)); // 2 x 2 world units, cells of 0.25
    setTextureSets({ 5 });
    EngineStampPagePool pages(nullptr, sizeof(EngineStampItem3D), uint64_t(64) << 20);
    EngineStampPage3D* page = EngineStampPage3D::from(pages.acquire());
    // Writes one stamp of the given size and centre. The page stores the transform from world to
    // stamp space, so the placement is inverted first; a scale of 0 would have no inverse.
    auto place = [&](uint64_t index, float scale, float x, float y) {
        Eigen::Matrix4f toWorld = Eigen::Matrix4f::Identity();
        toWorld.topLeftCorner<3, 3>() *= scale;
        toWorld.col(3).head<3>() = Eigen::Vector3f(x, y, 0.f);
        const Eigen::Matrix4f toStamp = toWorld.inverse();
        std::memcpy(page->items()[index].transform, toStamp.data(), sizeof(float) * 16);
    };
    place(0, 0.1f, 1.32f, 1.56f);
    place(1, 0.1f, 1.32f, 1.56f); // the same place again
    place(2, 10.f, 0.f, 0.f);

    // The vertex array stays bound while the list streams triangles and is deleted only after the
    // list and the binder are gone.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    {
        EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), 1);
        EngineTextureSetContext& context = frame.textureSetContext(set(0));
        std::unique_ptr<EngineMeshStampList3D> list = EngineMeshStampList3D::create(context);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->belongsToMesh());
        // UV over world is 0.5, so a texel of the 16 x 16 texture set is 2 / 16 world units.
        EXPECT_FLOAT_EQ(list->margin(), 0.125f);
        const EngineStampBox3D box = list->stampBox(page, 0);
        EXPECT_NEAR(box.minimum[0], 1.27f, 1e-5f);
        EXPECT_NEAR(box.maximum[1], 1.71f, 1e-5f);
        EXPECT_NEAR(box.maximum[2], 0.05f, 1e-5f);
        // The stamp of scale 0.1 counts as small; the one of scale 10 is wider than the whole 2 x
        // 2 mesh and is refused.
        EXPECT_TRUE(list->acceptsQuery(box));
        EXPECT_FALSE(list->acceptsQuery(list->stampBox(page, 2)));

        EngineRoiBlockMask mask = coverageMaskOf(8, 8, 1);
        EngineStreamBinderSlot binder;
        int64_t markedSet = -1;
        // Holds pointers to the locals above, so both add calls share one binder, one mask and one
        // marked set.
        EngineRoiStampAddContext add { &binder, &mask, &markedSet, [] {} };
        list->add(add, box);
        EXPECT_TRUE(binder.has_value());
        // Centre (1.32, 1.56) halves to UV (0.66, 0.78); times 8 that is (5.28, 6.24), hence block
        // (5, 6).
        EXPECT_TRUE(mask.test(5, 6));
        EXPECT_FALSE(mask.test(2, 2));
        EXPECT_FALSE(mask.test(7, 1));
        EXPECT_NE(markedSet, -1);
        // Only the mask is cleared. The marked set keeps its value, which is why the second add
        // leaves the mask empty.
        mask.init();
        list->add(add, list->stampBox(page, 1)); // the same triangles: the same range, not marked again
        EXPECT_TRUE(mask.isEmpty());
        // Stamps are not merged: each has its own node, and the two nodes share one triangle
        // range.
        EXPECT_EQ(list->nodeCount(), 2u);
        const EngineStampsTriangleEntry* first = list->queue().first();
        EXPECT_FALSE(first->range.isEmpty());
        EXPECT_EQ(first->next->range, first->range);
        EXPECT_EQ(first->next->stampIndex, 1u);
        EXPECT_EQ(list->firstPageSerial(), int64_t(page->age));
        list->clear();
        EXPECT_EQ(list->firstPageSerial(), -1);

        // A rebuilt cache is another mesh.
        set(0).releaseMeshCache();
        EXPECT_FALSE(list->belongsToMesh());
        ASSERT_NE(EngineMeshCache::acquire(context), nullptr);
        // The new cache has the same geometry, yet the old list stays detached; a caller has to
        // create a new list.
        EXPECT_FALSE(list->belongsToMesh());
        // The list goes before the binder. Left to the end of the scope, the binder, declared
        // later, would go first.
        list.reset();
        binder = boost::none;
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    pages.release(page);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
