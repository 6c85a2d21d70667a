#include "paintengine/src/strokes/EngineStampsTriangleQueue.h"

#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"
#include "paintengine/tests/support/MeshGridFixture.h"
#include "paintengine/tests/support/PaintEngineFixture.h"
#include "renderer/src/CollisionMesh.h"
#include "renderer/src/MeshQueries.h"
#include "resources/src/MeshBuffers.h"

#include <assimp/scene.h>
#include <atomic>
#include <functional>
#include <thread>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;

std::vector<OglStreamRange> rangesOf(const EngineStampsTriangleQueue& queue)
{
    std::vector<OglStreamRange> out;
    for (const EngineStampsTriangleEntry* e = queue.first(); e; e = e->next)
        out.push_back(e->range);
    return out;
}

class EngineStampsTriangleQueueTest : public Test::MeshStampGlTest
{
protected:
    void SetUp() override
    {
        MeshStampGlTest::SetUp();
        if (HasFatalFailure())
            return;
        mesh = PaintEngine::Test::gridBuffers(8);
        geometry = std::make_unique<EngineMeshStampGeometry>(*mesh);
        binding = std::make_unique<EngineStampsElementStream>(geometry->elementStream());
        queue = std::make_unique<EngineStampsTriangleQueue>(nullptr, *geometry, *binding);
    }
    void TearDown() override
    {
        queue.reset();
        binding.reset();
        geometry.reset();
        mesh.reset();
        MeshStampGlTest::TearDown();
    }
    void queueList(EngineStampsTrianglePass& pass, const std::vector<uint32_t>& triangles, uint32_t index)
    {
        queue->queueTriangles(pass, triangles.data(), uint32_t(triangles.size()), nullptr, index);
    }

    std::unique_ptr<EngineMeshBuffers> mesh;
    std::unique_ptr<EngineMeshStampGeometry> geometry;
    std::unique_ptr<EngineStampsElementStream> binding;
    std::unique_ptr<EngineStampsTriangleQueue> queue;
};

// Two stamps over the same 5 triangles share one streamed range; over the same 9 they stream twice.
TEST_F(EngineStampsTriangleQueueTest, RepeatedSmallListsShareOneRange)
{
    const std::size_t pooled = EngineStampsTriangleEntryPool::instance().inUse();
    EngineStampsCoverageMask mask = PaintEngine::Test::coverageMaskOf(8, 8, 4);
    EngineStampsTrianglePass pass;
    pass.mask = &mask;
    const std::vector<uint32_t> five = { 0, 1, 2, 3, 4 };
    queueList(pass, five, 0);
    queueList(pass, five, 1);
    EXPECT_EQ(queue->size(), 2u);
    EXPECT_EQ(rangesOf(*queue), (std::vector<OglStreamRange> { { 0, 60 }, { 0, 60 } }));
    EXPECT_EQ(geometry->elementStream().end(), 60u);
    EXPECT_EQ(queue->cachedListsStreamed(), 1u);
    EXPECT_EQ(queue->first()->next->stampIndex, 1u);

    const std::vector<uint32_t> nine = { 10, 11, 12, 13, 14, 15, 16, 17, 18 };
    queueList(pass, nine, 2);
    queueList(pass, nine, 3);
    EXPECT_EQ(rangesOf(*queue), (std::vector<OglStreamRange> { { 0, 60 }, { 0, 60 }, { 60, 168 }, { 168, 276 } }));
    EXPECT_EQ(queue->overallRange(), (OglStreamRange { 0, 276 }));
    EXPECT_EQ(queue->cachedCount(), 0u);

    // An empty list gets an empty range and keeps no cache; the next small list is cached again.
    queueList(pass, {}, 4);
    EXPECT_TRUE(rangesOf(*queue).back().isEmpty());
    queueList(pass, five, 5);
    queueList(pass, five, 6);
    EXPECT_EQ(rangesOf(*queue).back(), (OglStreamRange { 276, 336 }));
    EXPECT_EQ(queue->size(), 7u);
    EXPECT_EQ(EngineStampsTriangleEntryPool::instance().inUse(), pooled + 7);
    queue->clear();
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_EQ(EngineStampsTriangleEntryPool::instance().inUse(), pooled);
}

// A pass whose mask has not seen the cached list (a new pass over the same queue) gets it marked without a
// new stream write.
TEST_F(EngineStampsTriangleQueueTest, ACachedListIsMarkedOnceInEveryPassMask)
{
    EngineStampsCoverageMask first = PaintEngine::Test::coverageMaskOf(8, 8, 4);
    EngineStampsTrianglePass pass;
    pass.mask = &first;
    const std::vector<uint32_t> cell = { 0, 1 }; // cell (0, 0): blocks [0, 2) x [0, 2) (maxima round up)
    queueList(pass, cell, 0);
    EXPECT_TRUE(first.test(1, 1));
    EXPECT_FALSE(first.test(2, 0));

    EngineStampsCoverageMask second = PaintEngine::Test::coverageMaskOf(8, 8, 4);
    EngineStampsTrianglePass other;
    other.mask = &second;
    queueList(other, cell, 1);
    EXPECT_EQ(geometry->elementStream().end(), 24u);
    EXPECT_TRUE(second.test(0, 0));
    EXPECT_TRUE(second.test(1, 1));
    EXPECT_EQ(other.markedList, queue->cachedListsStreamed());
    second.init();
    queueList(other, cell, 2); // already marked: left alone
    EXPECT_TRUE(second.isEmpty());
}

// When the stream's space runs short the pass draws first; without a flush function that is an error.
TEST_F(EngineStampsTriangleQueueTest, AShortStreamCallsTheFlushFirst)
{
    EngineStampsTrianglePass pass;
    int flushes = 0;
    pass.flush = [&] {
        ++flushes;
        binding->restart();
    };
    std::vector<uint32_t> many(5000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = uint32_t(i % 128);
    queueList(pass, many, 0); // 60000 of 65664 bytes: 5664 left, enough for 236 triangles
    EXPECT_EQ(flushes, 0);
    const std::vector<uint32_t> more(many.begin(), many.begin() + 200);
    queueList(pass, more, 1);
    EXPECT_EQ(flushes, 0);
    const std::vector<uint32_t> tooMany(many.begin(), many.begin() + 300);
    queueList(pass, tooMany, 2);
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(rangesOf(*queue).back().size(), 3600u);

    // 62064 bytes left since the flush's restart: room for 2586 triangles, then for 1586.
    EngineStampsTrianglePass bare;
    const std::vector<uint32_t> half(many.begin(), many.begin() + 2000);
    queueList(bare, half, 3);
    EXPECT_THROW(queueList(bare, half, 4), std::bad_function_call);
}

// The triangles come from the collision stand-in's box query, and the pass can ask for their texel scale.
TEST_F(EngineStampsTriangleQueueTest, StampsFindTheirTrianglesThroughTheBoxQuery)
{
    const MeshSpec spec = PaintEngine::Test::gridSpec(8, 2.f);
    const std::unique_ptr<aiMesh> sceneMesh = makeMesh(spec);
    QList<MaterialInfo> materials { materialOf({ sceneMesh.get() }, 1) };
    CollisionMesh collision(materials);
    MeshBoxQuery tree(*collision.materials()[0]);
    MeshBuffers meshes;
    meshes.addMesh(sceneMesh.get());
    const auto buffers = EngineMeshBuffers::fromMeshes(meshes);
    EngineMeshStampGeometry grid(*buffers);
    EngineStampsElementStream stream(grid.elementStream());
    EngineStampsTriangleQueue boxQueue(&tree, grid, stream);

    EngineStampsCoverageMask mask = PaintEngine::Test::coverageMaskOf(8, 8, 4);
    EngineStampsTrianglePass pass;
    pass.mask = &mask;
    pass.wantsTexelScale = true;
    // Inside cell (5, 6) of the 2 x 2 world square (cells 0.25 wide).
    EngineStampBox box { Eigen::Vector3f(1.3f, 1.55f, -0.1f), Eigen::Vector3f(1.45f, 1.7f, 0.1f) };
    boxQueue.queueMeshStamp(pass, box, nullptr, 0);
    ASSERT_EQ(boxQueue.size(), 1u);
    const OglStreamRange range = boxQueue.first()->range;
    EXPECT_FALSE(range.isEmpty());
    EXPECT_EQ(range.size() % 12, 0u);
    EXPECT_LE(range.size(), 12u * 8);
    EXPECT_TRUE(mask.test(5, 6));
    EXPECT_FLOAT_EQ(pass.texelScale, 0.5f); // UV over world lengths of the cells
    boxQueue.queueMeshStamp(pass, box, nullptr, 1);
    EXPECT_EQ(boxQueue.first()->next->range, range);

    EngineStampBox away { Eigen::Vector3f(5, 5, 5), Eigen::Vector3f(6, 6, 6) };
    boxQueue.queueMeshStamp(pass, away, nullptr, 2);
    EXPECT_TRUE(boxQueue.first()->next->next->range.isEmpty());
}

// The entry pool is shared by the engines of every thread.
TEST(EngineStampsTriangleEntryPool, TwoThreadsShareThePool)
{
    EngineStampsTriangleEntryPool& pool = EngineStampsTriangleEntryPool::instance();
    const std::size_t before = pool.inUse();
    std::atomic<bool> clash { false };
    auto work = [&](uint32_t id) {
        std::vector<EngineStampsTriangleEntry*> held;
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 50; ++i) {
                EngineStampsTriangleEntry* e = pool.take();
                e->stampIndex = id;
                held.push_back(e);
            }
            for (EngineStampsTriangleEntry* e : held) {
                if (e->stampIndex != id)
                    clash = true;
                pool.give(e);
            }
            held.clear();
        }
    };
    std::thread a(work, 1u);
    std::thread b(work, 2u);
    a.join();
    b.join();
    EXPECT_FALSE(clash);
    EXPECT_EQ(pool.inUse(), before);
}

} // namespace
} // namespace Qvx::PaintEngine
