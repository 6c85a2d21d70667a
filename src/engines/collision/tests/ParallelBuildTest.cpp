/*
 * Builds each sample mesh twice, once serially and once with the parts handed to four threads, and
 * requires the two models to match exactly. Each case compares the no-leaf trees node by node and
 * the plain trees by recursion from the root; flat cases also probe both point indexes with random
 * points. Seeds are fixed per case, so a rerun gets the same mesh and points.
 */
#include "engines/collision/tests/RandomMesh.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Opcode;

namespace {

// Runs the jobs on four threads at once, each taking them in a shuffled order, so parts finish in any order.
void onThreads(std::uint32_t count, const std::function<void(std::uint32_t)>& job)
{
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(count));
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads run. Thread t takes
        // slots t, t + 4, t + 8 and so on: with 10 jobs, thread 1 runs order[1], order[5] and
        // order[9], and no job runs twice.
        threads.emplace_back([&, t] {
            for (std::uint32_t k = t; k < count; k += 4)
                job(order[k]);
        });
    }
    // Joining before the return keeps job and order alive for the threads, and means every part is
    // done when the build goes on.
    for (std::thread& thread : threads)
        thread.join();
}

// The plain trees below `a` and `b` hold the same boxes, splits and triangles.
void expectSameSubtree(const AABBTree& a, std::uint32_t i, const AABBTree& b, std::uint32_t j, int& differences)
{
    const AABBTreeNode& x = *a.node(i);
    const AABBTreeNode& y = *b.node(j);
    // Bytes are compared, not values, so 0 and -0 count as different. Child indices are left out,
    // since they may differ between equal trees.
    if (std::memcmp(x.center, y.center, sizeof x.center) != 0
        || std::memcmp(x.extents, y.extents, sizeof x.extents) != 0 || x.firstPrimitive != y.firstPrimitive
        || x.primitiveCount != y.primitiveCount || x.isLeaf() != y.isLeaf()) {
        // A mismatch counts once and ends this branch: the shapes may differ below, and a leaf has
        // no children to follow.
        ++differences;
        return;
    }
    if (!x.isLeaf()) {
        expectSameSubtree(a, x.positiveChild(), b, y.positiveChild(), differences);
        expectSameSubtree(a, x.negativeChild(), b, y.negativeChild(), differences);
    }
}

struct Hit
{
    std::uint32_t triangle;
    float u, v;
};

std::vector<Hit> hitsAt(const PointIndex2D& index, float x, float y)
{
    std::vector<Hit> out;
    auto hit = [&out](std::uint32_t triangle, float u, float v) { out.push_back(Hit { triangle, u, v }); };
    index.hits(x, y, hit);
    return out;
}

// A flat grid of quads, two triangles each, with every seventh quad collapsed to a line: fine cells hold it.
struct QuadGrid
{
    explicit QuadGrid(std::uint32_t side)
    {
        for (std::uint32_t y = 0; y <= side; ++y) {
            // Corners step by 0.25 from -3, so side 200 spans -3 to 47 on both axes.
            for (std::uint32_t x = 0; x <= side; ++x)
                vertices.push_back(Point { float(x) * 0.25f - 3.f, float(y) * 0.25f - 3.f, 0.f });
        }
        for (std::uint32_t y = 0; y < side; ++y) {
            for (std::uint32_t x = 0; x < side; ++x) {
                // A row holds side + 1 corners: with side 200, the quad at x = 2, y = 1 has a =
                // 203, b = 204, c = 404, d = 405.
                const std::uint32_t a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
                triangles.push_back({ { a, b, d } });
                // Where x + y is a multiple of 7, only the second triangle degenerates, to a, b,
                // b; the first keeps its area.
                triangles.push_back(
                    (x + y) % 7 == 0 ? IndexedTriangle { { a, b, b } } : IndexedTriangle { { a, d, c } });
            }
        }
    }
    std::vector<Point> vertices;
    std::vector<IndexedTriangle> triangles;
};

TEST(ParallelBuildTest, BuildingInPartsGivesTheSameModel)
{
    struct Case
    {
        const char* name;
        std::uint32_t triangles; // a random soup; 0 for the quad grid
        bool flat;
        bool clumped; // every triangle on a few spots: the splits fall back to the median
    };
    const Case cases[] = {
        { "flat quad grid", 0, true, false },
        { "flat soup", 100000, true, false },
        { "soup in space", 90000, false, false },
        { "flat clumps", 70000, true, true },
        { "too small to split in parts", 5000, true, false },
    };
    const QuadGrid grid(200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomMesh m(std::max<std::uint32_t>(c.triangles, 2), c.flat, c.triangles + 1);
        if (c.triangles == 0) {
            m.vertices = grid.vertices;
            m.triangles = grid.triangles;
            // Assigning the vectors changes their sizes and can move their storage, so counts and
            // pointers are set again before the build.
            m.mesh.setTriangleCount(std::uint32_t(m.triangles.size()));
            m.mesh.setVertexCount(std::uint32_t(m.vertices.size()));
            m.mesh.setPointers(m.triangles.data(), m.vertices.data());
        }
        if (c.clumped) {
            for (Point& p : m.vertices) {
                // Pulls corners to multiples of 5 but adds a thousandth of the old position, so
                // they end up close and not equal: 7 becomes 5.007 and 8 becomes 10.008.
                p.x = std::round(p.x / 5.f) * 5.f + p.x * 1e-3f;
                p.y = std::round(p.y / 5.f) * 5.f + p.y * 1e-3f;
            }
        }
        ModelCreate create;
        create.meshInterface = &m.mesh;
        create.flat = c.flat;
        create.keepOriginal = true;
        Model serial, parts;
        ASSERT_TRUE(serial.build(create));
        // Set only after the serial build, so the two builds differ in nothing else.
        create.parallel = onThreads;
        ASSERT_TRUE(parts.build(create));

        // The no-leaf trees, byte for byte.
        ASSERT_EQ(serial.tree().nodeCount(), parts.tree().nodeCount());
        // Whole nodes are compared, child words included, so here the numbering has to agree too.
        int differentNodes = 0;
        for (std::uint32_t i = 0; i < serial.tree().nodeCount(); ++i)
            differentNodes += std::memcmp(&serial.tree().node(i), &parts.tree().node(i), sizeof(AABBNoLeafNode)) != 0;
        EXPECT_EQ(differentNodes, 0);

        // The plain trees: same shape, boxes and triangle order (their nodes may be numbered apart).
        ASSERT_NE(serial.originalTree(), nullptr);
        ASSERT_NE(parts.originalTree(), nullptr);
        ASSERT_EQ(serial.originalTree()->nodeCount(), parts.originalTree()->nodeCount());
        int differentPlain = 0;
        expectSameSubtree(*serial.originalTree(), 0, *parts.originalTree(), 0, differentPlain);
        EXPECT_EQ(differentPlain, 0);
        EXPECT_TRUE(std::equal(serial.originalTree()->primitives(), serial.originalTree()->primitives() + c.triangles,
            parts.originalTree()->primitives()));

        // The point grid: the same cells, entries and corner copies.
        if (c.flat) {
            const PointIndex2D& a = serial.pointIndex();
            const PointIndex2D& b = parts.pointIndex();
            EXPECT_EQ(a.isGrid(), c.triangles == 0); // the soups overlap too much for a grid
            EXPECT_EQ(b.isGrid(), a.isGrid());
            EXPECT_EQ(a.memoryBytes(), b.memoryBytes());
            std::mt19937 random(c.triangles);
            std::uniform_real_distribution<float> coordinate(-12.f, 48.f);
            int differentPoints = 0;
            for (int i = 0; i < 3000; ++i) {
                const float x = coordinate(random), y = coordinate(random);
                const std::vector<Hit> ha = hitsAt(a, x, y), hb = hitsAt(b, x, y);
                std::vector<std::uint32_t> va, vb;
                auto intoA = [&va](std::uint32_t t) { va.push_back(t); };
                auto intoB = [&vb](std::uint32_t t) { vb.push_back(t); };
                a.visit(x, y, intoA);
                b.visit(x, y, intoB);
                // visit lists triangles before the triangle test, hits those that pass it, with
                // their weights; a point that differs in both counts twice.
                differentPoints += va != vb;
                differentPoints += ha.size() != hb.size()
                    || !std::equal(ha.begin(), ha.end(), hb.begin(), [](const Hit& p, const Hit& q) {
                           return p.triangle == q.triangle && std::memcmp(&p.u, &q.u, sizeof p.u) == 0
                               && std::memcmp(&p.v, &q.v, sizeof p.v) == 0;
                       });
            }
            EXPECT_EQ(differentPoints, 0);
        }
    }
}

} // namespace
