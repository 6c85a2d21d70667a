/*
 * Walks small scenes with three visitors: one grows a bounding box, one counts meshes, vertices
 * and triangles, and one builds a new scene with smoothed normals. A scene hands its meshes to the
 * visitor through accept(), and results are read from the visitor afterwards. The box and the
 * counter keep accumulating when the same visitor walks again. With a first argument of 2, a
 * visitor here takes the meshes flagged 2 and passes over those flagged 1.
 */
#include "baking/src/BBoxVisitor.h"
#include "baking/src/CounterVisitor.h"
#include "baking/src/Scene.h"
#include "baking/src/SmoothNormalsVisitor.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;
using Vec3 = std::array<float, 3>;

// A mesh owning copies of the given positions and normals (three floats per vertex).
SceneMesh meshOf(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals = {}, std::int32_t flags = 2)
{
    SceneMesh mesh(std::uint32_t(positions.size()), "mesh");
    mesh.setFlags(flags);
    const auto store = [&mesh](int slot, const std::vector<Vec3>& values) {
        if (values.empty())
            return;
        // The release callback holds the shared pointer, so the copied values live as long as the
        // mesh keeps that callback.
        auto held = std::make_shared<std::vector<Vec3>>(values);
        mesh.setAttribute(slot, held->front().data(), 3, [held] {});
    };
    store(Position, positions);
    store(Normal, normals);
    return mesh;
}

TEST(SceneVisitors, TheBoxIsInWorldSpaceAndGrowsOverWalks)
{
    // With no points the box stays inverted, minimum above maximum, so the first point met would
    // set both ends.
    BBoxVisitor empty(-1, 0);
    Scene().accept(empty);
    EXPECT_EQ(empty.min(), (Vec3 { FLT_MAX, FLT_MAX, FLT_MAX }));
    EXPECT_EQ(empty.max(), (Vec3 { -FLT_MAX, -FLT_MAX, -FLT_MAX }));

    Scene scene;
    SceneMesh moved = meshOf({ { 0, 0, 0 }, { 1, 2, 3 } });
    // Scale x by 2, then translate by (10, 0, -1), column-major.
    moved.setTransform({ 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, -1, 1 });
    scene.addMesh(moved);
    scene.addMesh(meshOf({ { -5, 0.5f, 0 } }, {}, 1));
    BBoxVisitor box(2, 0);
    scene.accept(box);
    // The corners (0, 0, 0) and (1, 2, 3) move to (10, 0, -1) and (2 * 1 + 10, 2, 3 - 1) = (12, 2,
    // 2). The mesh at x = -5 is flagged 1 and left out.
    EXPECT_EQ(box.min(), (Vec3 { 10, 0, -1 }));
    EXPECT_EQ(box.max(), (Vec3 { 12, 2, 2 }));
    BBoxVisitor all(-1, 0);
    scene.accept(all);
    Scene other;
    other.addMesh(meshOf({ { 0, 0, 9 } }));
    other.accept(all);
    EXPECT_EQ(all.min(), (Vec3 { -5, 0, -1 }));
    EXPECT_EQ(all.max(), (Vec3 { 12, 2, 9 }));
}

TEST(SceneVisitors, TheCounterAddsWholeTriangles)
{
    CounterVisitor counter;
    Scene().accept(counter);
    EXPECT_EQ(counter.meshes() + counter.vertices() + counter.triangles(), 0u);
    // Seven indices make two triangles; the odd one at the end is not counted. The array is static
    // because the mesh only points at it.
    static const std::uint32_t indices[7] = { 0, 1, 2, 2, 1, 3, 0 };
    SceneMesh mesh = meshOf({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } });
    mesh.setIndices(indices, 7, [] {});
    Scene scene;
    scene.addMesh(mesh);
    scene.addMesh(meshOf({ { 0, 0, 0 } }, {}, 1));
    scene.accept(counter);
    EXPECT_EQ(counter.meshes(), 2u);
    // Four vertices and one; the mesh without indices adds no triangle.
    EXPECT_EQ(counter.vertices(), 5u);
    EXPECT_EQ(counter.triangles(), 2u);
}

// Needs a mesh with normals packed as three floats per vertex.
Vec3 normalOf(const SceneMesh& mesh, int vertex)
{
    const float* n = mesh.attributeData(Normal) + 3 * vertex;
    return { n[0], n[1], n[2] };
}

TEST(SceneVisitors, NormalsAreSmoothedOverExactlyCoincidentVertices)
{
    const float h = std::sqrt(0.5f);
    struct Row
    {
        const char* what;
        std::vector<Vec3> positions;
        std::vector<Vec3> normals;
        std::vector<Vec3> expected;
    };
    // In the near duplicate row, averaging both normals would leave y at about 0.000025, well
    // above the tolerance of 1e-6, so the row shows that one was dropped. Opposite normals sum to
    // zero, which has no direction. The lone normal of length 2 comes back as it was, not
    // normalised.
    const std::vector<Row> rows {
        { "A, A, B, B", { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } },
            { { 1, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 }, { 0, 1, 0 } },
            { { h, h, 0 }, { h, h, 0 }, { h, h, 0 }, { h, h, 0 } } },
        { "near duplicate dropped", { { 1, 1, 1 }, { 1, 1, 1 } }, { { 1, 0.00005f, 0 }, { 1, 0, 0 } },
            { { 1, 0, 0 }, { 1, 0, 0 } } },
        { "opposite normals keep the first sorted vertex's", { { 0, 0, 0 }, { 0, 0, 0 } },
            { { 0, 0, 1 }, { 0, 0, -1 } }, { { 0, 0, 1 }, { 0, 0, 1 } } },
        { "apart by one ulp", { { 0, 0, 0 }, { std::nextafter(0.f, 1.f), 0, 0 } }, { { 1, 0, 0 }, { 0, 1, 0 } },
            { { 1, 0, 0 }, { 0, 1, 0 } } },
        { "alone", { { 3, 0, 0 } }, { { 0, 2, 0 } }, { { 0, 2, 0 } } },
    };
    for (const Row& row : rows) {
        Scene scene;
        scene.addMesh(meshOf(row.positions, row.normals));
        scene.addMesh(meshOf({ { 0, 0, 0 } }, { { 0, 0, 1 } }, 1));
        auto visitor = std::make_unique<SmoothNormalsVisitor>(2, 0);
        scene.accept(*visitor);
        const std::shared_ptr<Scene> smoothed = visitor->scene();
        // The smoothed scene must stay usable once its visitor is gone.
        visitor.reset();
        ASSERT_EQ(smoothed->meshes().size(), 1u) << row.what;
        const SceneMesh& mesh = smoothed->meshes().front();
        // Positions are shared with the input by pointer; only the normals get an array of their
        // own.
        EXPECT_EQ(mesh.attributeData(Position), scene.meshes().front().attributeData(Position)) << row.what;
        EXPECT_NE(mesh.attributeData(Normal), scene.meshes().front().attributeData(Normal)) << row.what;
        for (std::size_t v = 0; v < row.expected.size(); ++v)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(normalOf(mesh, int(v))[axis], row.expected[v][axis], 1e-6f) << row.what << " " << v;
        // The input is not written.
        EXPECT_EQ(normalOf(scene.meshes().front(), 0), row.normals[0]) << row.what;
    }
}

} // namespace
} // namespace Qvx::test
