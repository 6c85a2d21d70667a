/*
 * Checks the per-frame context that pairs texture sets with scene materials, answers geometry
 * queries for them and keeps mesh caches within a byte budget. Each test sets up texture sets, and
 * where it needs a frame it builds one from a scene request, the shared back end and the engine
 * root. Contexts appear when a texture set is first asked for and last as long as the frame, while
 * mesh caches belong to the texture sets and outlive it. Released caches pass through a deferred
 * deletion queue, so destruction shows only after a flush. Small helper classes record log lines
 * and destructor calls to make these effects visible.
 */
#include "paintengine/src/mirrors/EngineFrameContext.h"

#include "log/src/LogManager.h"
#include "paintengine/src/core/EngineDeferredDeletionQueue.h"
#include "paintengine/src/mirrors/EngineMeshCacheBase.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/tests/support/MirrorFixture.h"
#include "paintengine/tests/support/SceneFixture.h"
#include "renderer/src/CollisionMesh.h"
#include "renderer/tests/MeshFixtures.h"
#include "resources/src/importer/ScenePreparation.h"

#include <QSharedPointer>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <mutex>

namespace Qvx::PaintEngine::Test {
namespace {

// Collects log messages as "channel: message" and drops the severity. The mutex guards the list in
// case messages arrive from another thread.
class LogLines : public ILogDelegate
{
public:
    void log(LogSeverity, const LogChannel& channel, const QString& message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(channel + QStringLiteral(": ") + message);
    }
    std::vector<QString> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Returns the collected lines and leaves the list empty, so each call reports only what
        // was logged since the previous one.
        return std::exchange(lines, {});
    }
    std::mutex mutex;
    std::vector<QString> lines;
};

// A cache with a made-up size that appends this size to a list when destroyed. The size also
// serves as its identity in the expectations, so caches in one test need different sizes. The list
// is not owned and must outlive the cache.
class CountedCache : public EngineMeshCacheBase
{
public:
    CountedCache(uint64_t bytes, std::vector<uint64_t>* deleted)
        : bytes_(bytes)
        , deleted_(deleted)
    {
    }
    ~CountedCache() override { deleted_->push_back(bytes_); }
    uint64_t byteSize() const override { return bytes_; }

private:
    uint64_t bytes_;
    std::vector<uint64_t>* deleted_;
};

// A queue entry that is not a cache. Its flag turns true on destruction, which shows whether the
// queue was emptied even when no cache was released. The flag must outlive the entry.
class Leftover : public EngineDeferredObject
{
public:
    explicit Leftover(bool* deleted)
        : deleted_(deleted)
    {
    }
    ~Leftover() override { *deleted_ = true; }

private:
    bool* deleted_;
};

class FrameContextTest : public ::testing::Test, protected TextureSetMirrors
{
protected:
    void SetUp() override
    {
        log = QSharedPointer<LogLines>::create();
        LogManager_::createInstance()->addDelegate(log);
        log->take(); // what the manager buffered before this test
        bindBackEnd();
    }
    void TearDown() override
    {
        // The engine tree goes first, while the delegate is still registered. The manager is
        // looked up again because the instance may be null by now.
        engine.root.reset();
        if (LogManager_* m = LogManager_::instance())
            m->removeDelegate(log);
    }
    QSharedPointer<LogLines> log;
};

TEST_F(FrameContextTest, AFreshFrameHasAnEmptyBoxAndOneContextPerTextureSet)
{
    SceneFixture scene({ { 7, "A", 0.f } });
    // Both texture sets name the same scene material, uid 7, yet must get separate contexts: a
    // context belongs to a texture set, not to a material.
    setTextureSets({ 7, 7 });
    EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), 42);
    EXPECT_EQ(frame.frameNumber, 42u);
    EXPECT_EQ(frame.progressCounter, 0);
    EXPECT_TRUE(frame.boundsTracked);
    EXPECT_TRUE(frame.tracksBounds());
    EXPECT_EQ(frame.textureSetContextCount(), 0u);
    for (int i = 0; i < 3; ++i) {
        // The empty box is inverted: minimums at the largest float, maximums at the lowest. The
        // first merged box therefore replaces all six values without a special case.
        EXPECT_EQ(frame.bounds[std::size_t(i)], 3.4028234663852886e38f);
        EXPECT_EQ(frame.bounds[std::size_t(i + 3)], -3.4028234663852886e38f);
        EXPECT_GT(frame.bounds[std::size_t(i)], frame.bounds[std::size_t(i + 3)]);
    }

    EngineTextureSetContext& a = frame.textureSetContext(set(0));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&a) % 16, 0u);
    EXPECT_EQ(&frame.textureSetContext(set(0)), &a);
    frame.mergeBounds({ -1.f, -2.f, -3.f, 1.f, 2.f, 3.f });
    // One context leaves bounds tracking on. Creating the second, just below, turns it off for the
    // rest of the frame, and asking again for the first did not count as a second.
    EXPECT_TRUE(frame.tracksBounds());
    EngineTextureSetContext& b = frame.textureSetContext(set(1));
    EXPECT_NE(&b, &a);
    EXPECT_FALSE(frame.tracksBounds());
    frame.mergeBounds({ -10.f, -10.f, -10.f, 10.f, 10.f, 10.f }); // not merged any more; the first box stays
    EXPECT_EQ(frame.bounds, (std::array<float, 6> { -1.f, -2.f, -3.f, 1.f, 2.f, 3.f }));
    EXPECT_EQ(frame.findTextureSetContext(set(1).treeKey()), &b);
}

TEST_F(FrameContextTest, TheSceneMaterialIsFoundByUidWithItsMeshesAndQueries)
{
    // Sorted by uid the table is 20 (strip at z 0) then 50 (strip at z 5).
    SceneFixture scene({ { 50, "High", 5.f }, { 20, "Low", 0.f } });
    source = std::make_unique<DataDocument>();
    source->tangentSpaceMode = DataTangentSpaceMode_PerFragment;
    source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 0, 50));
    source->materials[0]->resolutionLog2 = Int2(11, 9);
    engine.setDocument(*source);
    EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), 1);
    ASSERT_EQ(frame.sceneMaterials().size(), 2);
    EXPECT_EQ(frame.sceneMaterials()[0].uid, 20u);

    EngineTextureSetContext& context = frame.textureSetContext(set(0));
    // Uid 50 is listed first in the fixture but is second in the sorted table, so index 1 shows
    // that the lookup goes by uid and not by listing order.
    EXPECT_EQ(context.sceneMaterialUID(), 50u);
    EXPECT_EQ(context.sceneMaterialIndex(), 1u);
    EXPECT_EQ(context.tangentSpaceMode(), 1);
    EXPECT_EQ(context.resolutionLog2X(), 11);
    EXPECT_EQ(context.resolutionLog2Y(), 9);
    EXPECT_EQ(context.meshes().faceCount(), 2u);
    EXPECT_EQ(context.collisionMesh(), scene.collision->materials()[1].get());
    EXPECT_TRUE(log->take().empty());

    // A ray straight down from z 10 meets this material's strip at z 5.
    const std::optional<FaceHit> hit = context.castRay({ 0.5f, 0.25f, 10.f }, { 0.f, 0.f, -1.f });
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 5.f, 1e-5f);
    // The strip at z 5 lies between 4 and 6. The next box, from -1 to 1, would hold the other
    // material's strip at z 0, so its empty result shows that only this material is searched.
    EXPECT_FALSE(context.trianglesInBox({ 0.f, 0.f, 4.f }, { 2.f, 1.f, 6.f }).empty());
    EXPECT_TRUE(context.trianglesInBox({ 0.f, 0.f, -1.f }, { 2.f, 1.f, 1.f }).empty());
    EXPECT_FALSE(context.trianglesAtUv({ 0.25f, 0.5f }).empty());

    // The planes and UV-rectangle queries are built on first request only.
    EXPECT_FALSE(context.hasPlanesQuery());
    EXPECT_FALSE(context.hasUvRectQuery());
    EXPECT_FALSE(context.trianglesInUvRect({ 0.5f, 0.5f }, { 0.1f, 0.1f }).empty());
    EXPECT_TRUE(context.hasUvRectQuery());
    // A point is inside when the plane expression is not positive: for the strip at z 5 it gives 5
    // - 6 = -1.
    const MeshPlanesQuery::Plane below(0.f, 0.f, 1.f, -6.f); // z <= 6
    EXPECT_FALSE(context.trianglesInPlanes(&below, 1).empty());
    EXPECT_TRUE(context.hasPlanesQuery());
    // The second request must return the same object, so the query is built once per context.
    MeshPlanesQuery* planes = context.planesQuery();
    EXPECT_EQ(context.planesQuery(), planes);
}

TEST_F(FrameContextTest, AMissingSceneMaterialFallsBackToTheFirstRecordAndIsLoggedEveryFrame)
{
    SceneFixture scene({ { 50, "High", 5.f }, { 20, "Low", 0.f } });
    setTextureSets({ 33 });
    // Two frames run over the same texture set. Since take() empties the log, the second pass sees
    // a line only if the warning is repeated for the new frame.
    for (uint64_t frameNumber : { 1, 2 }) {
        EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), frameNumber);
        EngineTextureSetContext& context = frame.textureSetContext(set(0));
        // A repeated request within one frame reuses the context and must not log again; exactly
        // one line is expected below.
        frame.textureSetContext(set(0));
        EXPECT_EQ(context.sceneMaterialIndex(), 0u);
        EXPECT_EQ(context.collisionMesh(), scene.collision->materials()[0].get());
        EXPECT_FALSE(context.hasPlanesQuery()); // a new context every frame
        // Builds the query on purpose, so that the check above would fail in the second frame if
        // the context had been carried over.
        context.planesQuery();
        EXPECT_EQ(log->take(),
            std::vector<QString> {
                QStringLiteral("EngineRenderMaterialArgs: Material 'Set33' not present in scene 3D") });
    }
}

// With no material to fall back to, the context still exists, and its queries return empty results
// instead of failing. The missing material is logged as in the fallback case.
TEST_F(FrameContextTest, ASceneWithoutMaterialsGivesNoMeshesAndQueriesThatFindNothing)
{
    SceneFixture scene({});
    setTextureSets({ 9 });
    EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), 1);
    EngineTextureSetContext& context = frame.textureSetContext(set(0));
    EXPECT_FALSE(context.hasSceneMaterial());
    EXPECT_EQ(context.meshes().faceCount(), 0u);
    EXPECT_EQ(context.collisionMesh(), nullptr);
    EXPECT_EQ(context.rayQuery(), nullptr);
    EXPECT_FALSE(context.castRay({ 0.f, 0.f, 1.f }, { 0.f, 0.f, -1.f }));
    EXPECT_TRUE(context.trianglesInBox({ -9.f, -9.f, -9.f }, { 9.f, 9.f, 9.f }).empty());
    EXPECT_TRUE(context.trianglesAtUv({ 0.5f, 0.5f }).empty());
    const MeshPlanesQuery::Plane plane(0.f, 0.f, 1.f, 0.f);
    EXPECT_TRUE(context.trianglesInPlanes(&plane, 1).empty());
    EXPECT_TRUE(context.trianglesInUvRect({ 0.5f, 0.5f }, { 1.f, 1.f }).empty());
    EXPECT_EQ(log->take(),
        std::vector<QString> { QStringLiteral("EngineRenderMaterialArgs: Material 'Set9' not present in scene 3D") });
}

TEST_F(FrameContextTest, TheMeshBudgetReleasesCachesOfTextureSetsNotRenderedSmallestFirst)
{
    // One budget case. The total compared with the budget is the sum of the cache sizes plus the
    // extra bytes.
    struct Row
    {
        const char* what;
        std::vector<uint64_t> caches; // per texture set, 0 for none
        std::vector<bool> rendered; // texture sets with a context in the frame
        uint64_t extra;
        uint64_t budget;
        std::vector<uint64_t> released; // in release order
        bool queueEmptied;
    };
    // In the first row 400 + 200 + 100 + 100 = 800 exceeds 600. Releasing 100 leaves 700, still
    // too much, and releasing 200 leaves 500, so the 400 cache stays. A total equal to the budget
    // releases nothing. In the fourth row the total stays at 800 after the release, because a
    // rendered set's cache is kept even over budget. The last row releases nothing but still
    // empties the queue, while extra bytes without any cache leave it alone.
    const Row rows[] = {
        { "over by 200", { 400, 200, 100 }, { false, false, false }, 100, 600, { 100, 200 }, true },
        { "exactly the budget", { 400, 200, 100 }, { false, false, false }, 0, 700, {}, false },
        { "extra alone above", { 0, 0, 0 }, { false, false, false }, 900, 600, {}, false },
        { "a rendered set keeps its cache", { 800, 100, 0 }, { true, false, false }, 0, 600, { 100 }, true },
        { "nothing to release", { 800, 0, 0 }, { true, false, false }, 0, 600, {}, true },
    };
    SceneFixture scene({ { 1, "M", 0.f } });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setTextureSets({ 1, 1, 1 });
        std::vector<uint64_t> deleted;
        for (std::size_t i = 0; i < 3; ++i)
            if (row.caches[i])
                set(i).setMeshCache(std::make_unique<CountedCache>(row.caches[i], &deleted), &queue);
        bool leftoverDeleted = false;
        queue.defer(std::make_unique<Leftover>(&leftoverDeleted));
        budgets[EngineFrameContext::kMeshBudget] = row.budget;
        {
            EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), 1);
            // Requesting a context is what marks a set as rendered, so this has to come before the
            // budget is applied.
            for (std::size_t i = 0; i < 3; ++i)
                if (row.rendered[i])
                    frame.textureSetContext(set(i));
            frame.fitMeshBudget(row.extra);
        }
        EXPECT_EQ(deleted, row.released);
        EXPECT_EQ(leftoverDeleted, row.queueEmptied);
        EXPECT_EQ(queue.empty(), row.queueEmptied);
        for (std::size_t i = 0; i < 3; ++i) {
            const bool released = row.caches[i]
                && std::find(row.released.begin(), row.released.end(), row.caches[i]) != row.released.end();
            EXPECT_EQ(set(i).meshCache() != nullptr, row.caches[i] != 0 && !released) << i;
        }
        // The remaining caches and the leftover write to locals of this loop body when destroyed,
        // so the tree and the queue must be emptied before the iteration ends.
        engine.root.reset();
        queue.flush();
    }
}

TEST_F(FrameContextTest, TheMeshCacheIsBuiltOnceFromTheContextAndGoesToTheBackEndsQueue)
{
    SceneFixture scene({ { 3, "M", 0.f } });
    setTextureSets({ 3 });
    std::vector<uint64_t> deleted;
    int built = 0;
    // Uses the face count as the cache size, which lets the test tell that the builder received
    // the right context. The counter shows how often it ran.
    backEnd.buildMeshCache = [&](const EngineTextureSetContext& context) {
        ++built;
        return std::make_unique<CountedCache>(context.meshes().faceCount(), &deleted);
    };
    {
        EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), 1);
        EngineTextureSetContext& context = frame.textureSetContext(set(0));
        EngineMeshCacheBase* cache = set(0).meshCache(context);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->byteSize(), 2u); // built from this context's two triangles
        EXPECT_EQ(set(0).meshCache(context), cache);
        EXPECT_EQ(set(0).meshCacheSlot().queue, &queue);
    }
    EXPECT_EQ(built, 1);
    set(0).releaseMeshCache();
    // The release only hands the cache to the queue; its destructor runs at the flush.
    EXPECT_TRUE(deleted.empty());
    queue.flush();
    EXPECT_EQ(deleted, (std::vector<uint64_t> { 2 }));
}

TEST_F(FrameContextTest, ReleasingMeshCachesMovesTheGenerationOn)
{
    setTextureSets({ 1, 2 });
    std::vector<uint64_t> deleted;
    set(0).setMeshCache(std::make_unique<CountedCache>(5, &deleted), &queue);
    set(1).setMeshCache(std::make_unique<CountedCache>(6, &deleted), &queue);
    const uint64_t before = engine.root->generation();
    engine.root->releaseMeshCaches();
    // The generation rises by one for the whole call, not once per released cache.
    EXPECT_EQ(engine.root->generation(), before + 1);
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_TRUE(deleted.empty()); // deferred, not deleted in place
    queue.flush();
    // The queue destroys its entries in the order they were deferred, here the order of the
    // texture sets.
    EXPECT_EQ(deleted, (std::vector<uint64_t> { 5, 6 }));
}

} // namespace
} // namespace Qvx::PaintEngine::Test
