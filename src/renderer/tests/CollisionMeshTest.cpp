/*
 * Checks that collision meshes hold the right triangles, answer ray, UV, plane and box queries,
 * and can be built and read on several threads. Strip meshes of known layout are grouped into
 * materials, a CollisionMesh is built from those, and a query object reads one of its materials. A
 * strip has two triangles per unit of x, numbered along x, so the expected face follows from a
 * position by hand. One case leaves meshes aside and drives the build queue directly.
 */
#include "renderer/src/CollisionMesh.h"

#include "renderer/src/MeshQueries.h"
#include "renderer/src/TreeBuilds.h"
#include "renderer/tests/MeshFixtures.h"

#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <thread>

using namespace Qvx;

namespace {

// Drops order and repeats, so the tests compare which faces were found and not how the query
// listed them.
std::set<std::uint32_t> asSet(const TriangleRange& range)
{
    return std::set<std::uint32_t>(range.begin(), range.end());
}

TEST(CollisionMeshTest, MemoryEstimateCountsTrianglesAndBothSpaces)
{
    const auto quad = makeMesh(strip(2, 0.f, true)); // 2 triangles, 6 vertices (one column unused)
    MeshSpec four = strip(2, 0.f, true);
    four.positions.resize(4);
    four.uvs.resize(4);
    const auto tight = makeMesh(four);
    const CollisionMesh mesh({ materialOf({ tight.get() }) });
    ASSERT_EQ(mesh.materials().size(), 1u);
    // 125 is 5 + 12 * (2 + 4 + 4): the 2 triangles enter once, the 4 vertices once per space.
    // Without UVs the second space drops out, leaving 5 + 12 * (2 + 6) = 101 below, where the
    // unused column's vertices count too.
    EXPECT_EQ(mesh.materials()[0]->memoryEstimate(), 125u);
    EXPECT_EQ(mesh.memorySize(), 125u);

    const auto noUv = makeMesh(strip(2, 0.f, false));
    const CollisionMesh two({ materialOf({ tight.get() }), materialOf({ noUv.get() }) });
    EXPECT_EQ(two.memorySize(), 125u + (20 / 4 + 12 * (2 + 6)));
}

TEST(CollisionMeshTest, MaterialsInOrderAndAMaterialWithoutUvsPicksIn3DOnly)
{
    // Material 0: one strip at z 0; material 1: two meshes, the second without UVs; material 2: a strip at z 2.
    const auto a = makeMesh(strip(4, 0.f, true));
    const auto b = makeMesh(strip(4, 1.f, true));
    const auto c = makeMesh(strip(6, 1.f, false));
    const auto d = makeMesh(strip(2, 2.f, true));
    const CollisionMesh mesh({ materialOf({ a.get() }), materialOf({ b.get(), c.get() }), materialOf({ d.get() }) });
    ASSERT_EQ(mesh.materials().size(), 3u);
    EXPECT_EQ(mesh.materials()[0]->triangles.size(), 4u);
    EXPECT_EQ(mesh.materials()[1]->triangles.size(), 10u);
    EXPECT_EQ(mesh.materials()[2]->triangles.size(), 2u);
    // One mesh without UVs leaves the whole material without a UV space, although b has UVs.
    EXPECT_TRUE(mesh.materials()[1]->spaceUV.vertices.empty());

    for (std::size_t i = 0; i < 3; ++i) {
        MeshRayQuery ray(*mesh.materials()[i]);
        // x = 0.6 lies inside even the narrowest strip, which ends at 1, and 0.6 + 0.3 stays below
        // the diagonal at 1, so the ray meets a lower triangle and no edge.
        const auto hit = ray.query(Eigen::Vector3f(0.6f, 0.3f, 10.f), Eigen::Vector3f(0, 0, -1));
        ASSERT_TRUE(hit) << i;
        EXPECT_FLOAT_EQ(hit->distance, 10.f - (i == 0 ? 0.f : i == 1 ? 1.f : 2.f));
        EXPECT_NEAR(hit->w0 + hit->w1 + hit->w2, 1.f, 1e-6f);
    }
    MeshUvPointQuery uvOf1(*mesh.materials()[1]);
    EXPECT_TRUE(uvOf1.query(Eigen::Vector2f(0.3f, 0.3f)).empty());
    MeshUvRectQuery rectOf1(*mesh.materials()[1]);
    EXPECT_TRUE(rectOf1.query(0, 0, 1, 1).empty());
    MeshUvPointQuery uvOf0(*mesh.materials()[0]);
    const auto records = uvOf0.query(Eigen::Vector2f(0.3f, 0.3f));
    ASSERT_EQ(records.size(), 1u);
    const FaceHit face = MeshUvPointQuery::toFaceHit(records[0]);
    EXPECT_EQ(face.faceIndex, 2u); // column 1 of 2 (u 0.25 .. 0.5), lower triangle
    EXPECT_NEAR(face.w0 + face.w1 + face.w2, 1.f, 1e-6f);
}

TEST(CollisionMeshTest, UvPointBatchesAnswerEachPointAsItsOwnQuery)
{
    // Material 0 has a UV layout (shared edges at u = k / 8 and a second, overlapping strip); material 1 has none.
    const auto a = makeMesh(strip(16, 0.f, true));
    const auto b = makeMesh(strip(4, 1.f, true));
    const auto c = makeMesh(strip(4, 0.f, false));
    const CollisionMesh mesh({ materialOf({ a.get(), b.get() }), materialOf({ c.get() }) });
    std::vector<Eigen::Vector2f> points;
    std::mt19937 random(8);
    std::uniform_real_distribution<float> at(-0.2f, 1.2f);
    // Every third u is exactly 0, 0.375 or 0.75: the layout's left border, an edge shared by two
    // columns, and a place past its right end at 0.5. Random values would hardly ever land on an
    // edge.
    for (int i = 0; i < 300; ++i)
        points.emplace_back(i % 3 == 0 ? float(i % 9) / 8.f : at(random), at(random));
    for (std::size_t m = 0; m < 2; ++m) {
        MeshUvPointQuery single(*mesh.materials()[m]);
        MeshUvPointQuery batch(*mesh.materials()[m]);
        EXPECT_EQ(batch.query(points.data(), 0).size(), 0u);
        for (const std::uint32_t count : { 1u, 300u }) {
            const MeshUvPointQuery::BatchRecords all = batch.query(points.data(), count);
            ASSERT_EQ(all.size(), count);
            std::size_t found = 0;
            for (std::uint32_t p = 0; p < count; ++p) {
                const MeshUvPointQuery::Records one = single.query(points[p]);
                const MeshUvPointQuery::Records same = all[p];
                ASSERT_EQ(same.size(), one.size()) << m << ", point " << p;
                for (std::size_t r = 0; r < one.size(); ++r) {
                    EXPECT_EQ(same[r].faceIndex, one[r].faceIndex);
                    EXPECT_EQ(same[r].u, one[r].u); // the same arithmetic: equal to the last bit
                    EXPECT_EQ(same[r].v, one[r].v);
                }
                found += one.size();
            }
            // About half the points lie in the layout, on one or (where the strips overlap) two triangles;
            // without a UV layout nothing is found.
            EXPECT_TRUE(m == 0 ? count == 1u || found > 150u : found == 0u) << m << ", " << found;
        }
    }
}

TEST(CollisionMeshTest, VolumeQueries)
{
    const auto a = makeMesh(strip(8, 0.f, true)); // x 0..4, y 0..1
    const CollisionMesh mesh({ materialOf({ a.get() }) });
    const MeshOptStruct& material = *mesh.materials()[0];

    // Planes x <= 1.5 (not normalised: 2x - 3 <= 0) and x >= 0.5.
    const MeshPlanesQuery::Plane planes[] = { { 2.f, 0.f, 0.f, -3.f }, { -1.f, 0.f, 0.f, 0.5f } };
    MeshPlanesQuery volume(material);
    // A point is inside where the normal's dot product with it plus the fourth number is <= 0, so
    // the pair keeps 0.5 <= x <= 1.5. Faces 0 to 3 cover x 0 to 2 and lie partly in that slab,
    // which is enough.
    EXPECT_EQ(asSet(volume.query(planes, 2)), (std::set<std::uint32_t> { 0, 1, 2, 3 }));
    EXPECT_EQ(asSet(volume.queryNormalized(planes, 2)), (std::set<std::uint32_t> { 0, 1, 2, 3 }));
    EXPECT_TRUE(MeshPlanesQuery::normalizePlane(planes[0]).isApprox(Eigen::Vector4f(1.f, 0.f, 0.f, -1.5f)));

    MeshBoxQuery box(material);
    // In column 2 the diagonal is (x - 2) + y = 1. The box corners give 0.4 and 1.2, so the box
    // touches both faces.
    EXPECT_EQ(asSet(box.query(Eigen::Vector3f(2.2f, 0.2f, -1.f), Eigen::Vector3f(2.8f, 0.4f, 1.f))),
        (std::set<std::uint32_t> { 4, 5 }));

    MeshUvRectQuery rect(material);
    // UV u = x / 8: the rectangle u 0.3..0.35 lies in column 2 (u 0.25 .. 0.375), whose diagonal runs from
    // (0.375, 0) to (0.25, 1).
    EXPECT_EQ(asSet(rect.query(0.3f, 0.5f, 0.35f, 0.9f)), (std::set<std::uint32_t> { 4, 5 }));
    // The corner nearest the diagonal is (0.35 - 0.25) / 0.125 = 0.8 across the column; with v =
    // 0.1 that makes 0.9, still below 1, so the upper face is left out.
    EXPECT_EQ(asSet(rect.query(0.3f, 0.05f, 0.35f, 0.1f)), (std::set<std::uint32_t> { 4 }));
}

TEST(CollisionMeshTest, RebuildingGivesIdenticalTrees)
{
    const auto a = makeMesh(strip(500, 0.f, true));
    const CollisionMesh first({ materialOf({ a.get() }) });
    const CollisionMesh second({ materialOf({ a.get() }) });
    for (auto space : { &MeshOptStruct::space3D, &MeshOptStruct::spaceUV }) {
        const Opcode::AABBNoLeafTree& x = ((*first.materials()[0]).*space).model.tree();
        const Opcode::AABBNoLeafTree& y = ((*second.materials()[0]).*space).model.tree();
        ASSERT_EQ(x.nodeCount(), 499u);
        ASSERT_EQ(x.nodeCount(), y.nodeCount());
        // A byte comparison holds only while nodes contain no addresses or unset padding; the
        // equal counts keep it inside both arrays.
        EXPECT_EQ(std::memcmp(x.nodes(), y.nodes(), x.nodeCount() * sizeof(Opcode::AABBNoLeafNode)), 0);
    }
}

TEST(CollisionMeshTest, BuildsFinishWhenCalledFromASaturatedPool)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int previous = pool->maxThreadCount();
    pool->setMaxThreadCount(2);
    const auto a = makeMesh(strip(2000, 0.f, true));
    const auto b = makeMesh(strip(3000, 1.f, true));
    const auto c = makeMesh(strip(70000, 2.f, true)); // large enough to be split in parts on the pool too
    QSemaphore finished;
    std::atomic<int> built { 0 };
    // Both pool threads build a collision mesh, whose own tree builds can find no free thread.
    for (int i = 0; i < 2; ++i) {
        // If a build just waited for a free pool thread, both tasks would block for good, since
        // they hold the only two.
        pool->start([&] {
            const CollisionMesh mesh({ materialOf({ a.get() }), materialOf({ b.get() }), materialOf({ c.get() }) });
            if (mesh.materials().size() == 3 && mesh.materials()[1]->space3D.model.isBuilt()
                && mesh.materials()[2]->space3D.model.isBuilt()
                && !mesh.materials()[2]->spaceUV.model.pointIndex().empty())
                ++built;
            finished.release();
        });
    }
    const bool done = finished.tryAcquire(2, 60000);
    // The pool is process-wide, so its limit is restored before the ASSERT, which leaves the
    // function on failure.
    pool->setMaxThreadCount(previous);
    ASSERT_TRUE(done);
    EXPECT_EQ(built.load(), 2);
}

TEST(CollisionMeshTest, AThrowingBuildStillFinishesAndItsErrorReachesTheWaiter)
{
    detail::TreeBuilds builds;
    std::atomic<int> ran { 0 };
    builds.start([] { throw std::runtime_error("no memory for the tree"); });
    builds.start([&] { ++ran; });
    // The error is rethrown only after the other build has run, so ran is already 1. The next wait
    // must not throw it again.
    EXPECT_THROW(builds.waitForAll(), std::runtime_error);
    EXPECT_EQ(ran.load(), 1);
    builds.start([&] { ++ran; }); // the object stays usable
    builds.waitForAll();
    EXPECT_EQ(ran.load(), 2);
}

TEST(CollisionMeshTest, SeveralContextsQueryOneMaterialFromSeveralThreads)
{
    const auto a = makeMesh(strip(20000, 0.f, true));
    const CollisionMesh mesh({ materialOf({ a.get() }) });
    const MeshOptStruct& material = *mesh.materials()[0];
    // Each thread casts its own rays and UV points and checks them against the strip's layout.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            MeshRayQuery ray(material);
            MeshUvPointQuery uv(material);
            for (int i = 0; i < 2000; ++i) {
                // With t = 1 and i = 0, x is 13.25: column 13, lower face 26. The 0.25 and y = 0.1
                // keep the point clear of column borders and the diagonal, and the modulo keeps x
                // inside the strip, which ends at 10000.
                const float x = float((i * 7 + t * 13) % 10000) + 0.25f;
                const auto hit = ray.query(Eigen::Vector3f(x, 0.1f, 3.f), Eigen::Vector3f(0, 0, -1));
                if (!hit || hit->faceIndex != 2 * std::uint32_t(x))
                    ++wrong;
                const auto records = uv.query(Eigen::Vector2f(x / 20000.f, 0.1f));
                if (records.size() != 1 || records[0].faceIndex != 2 * std::uint32_t(x))
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
