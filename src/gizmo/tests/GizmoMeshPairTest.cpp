// Gizmo mesh pairs: a pair loaded from the bundle draws and picks (the collision shape answers a ray in the
// mesh's frame); every failure leaves the pair fully empty.

#include "gizmo/src/GizmoMeshPair.h"

#include "GizmoTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/Ray.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

const QUrl kArrow(QStringLiteral("qt:///gizmo/gizmo_axis_translate.obj"));
const QUrl kArrowCollision(QStringLiteral("qt:///gizmo/gizmo_axis_collision.obj"));

// Adds a temporary folder, mounted as an archive of its own, to the GL context and gizmo bundle of
// the base fixture, so the loaders can be fed small hand-written files through file URLs beside
// the bundled meshes.
class MeshPairFixture : public GizmoTest::GizmoGlFixture
{
protected:
    void SetUp() override
    {
        GizmoGlFixture::SetUp();
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
    }
    QUrl write(const QString& name, const QByteArray& text)
    {
        // The local QFile closes when the function returns, so the whole text is on disk before a
        // loader opens the returned URL.
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return QUrl::fromLocalFile(dir.filePath(name));
    }
    // Uses EXPECT throughout, so a single run reports each part of the pair that was left behind
    // instead of stopping at the first.
    static void expectEmpty(const GizmoMeshPair& pair)
    {
        EXPECT_FALSE(pair.gpuMesh);
        EXPECT_FALSE(pair.collisionShape);
        EXPECT_TRUE(pair.renderScene.isEmpty());
        EXPECT_TRUE(pair.collisionScene.isEmpty());
        EXPECT_TRUE(pair.collisionMesh.isEmpty());
        EXPECT_TRUE(bounds(pair).isEmpty());
    }

    QTemporaryDir dir;
    // Declared after dir so that it is destroyed first, while the directory it is mounted on still
    // exists.
    std::unique_ptr<FileSystemArchive> folder;
};

TEST_F(MeshPairFixture, APairDrawsTheFirstFileAndPicksWithTheSecond)
{
    GizmoMeshPair pair;
    ASSERT_TRUE(loadGizmoMeshPair(pair, kArrow, kArrowCollision));
    ASSERT_TRUE(pair.gpuMesh);
    EXPECT_GT(pair.gpuMesh->mesh.indexCount(), 0u);
    EXPECT_TRUE(bounds(pair).min().isApprox(Eigen::Vector3f(-0.022f, 0.f, -0.022f), 1e-4f)) << bounds(pair).min();
    EXPECT_NEAR(bounds(pair).max().y(), 0.5f, 1e-5f);
    EXPECT_EQ(pair.renderScene->name(), QStringLiteral("handle-rendering-gizmo_axis_translate.obj"));
    EXPECT_EQ(pair.collisionScene->name(), QStringLiteral("handle-collision-gizmo_axis_collision.obj"));
    ASSERT_TRUE(pair.collisionShape);
    // The picking volume is wider than the drawn shaft: a ray 0.025 off the axis hits it near the tip only.
    Ray ray;
    ray.direction = Eigen::Vector3f(0.f, 0.f, -1.f);
    ray.origin = Eigen::Vector3f(0.025f, 0.45f, 1.f);
    EXPECT_TRUE(pair.collisionShape->intersect(ray).has_value());
    ray.origin = Eigen::Vector3f(0.025f, 0.05f, 1.f);
    EXPECT_FALSE(pair.collisionShape->intersect(ray).has_value());

    // Loading the same files again (another manipulator) is independent of the first pair.
    GizmoMeshPair second;
    ASSERT_TRUE(loadGizmoMeshPair(second, kArrow, kArrowCollision));
    reset(pair);
    expectEmpty(pair);
    // Only y changes: x = 0.025 and z = 1 remain from the ray that missed at y = 0.05. This is
    // again the ray that hits near the tip, now asked of the pair that was not reset.
    ray.origin.y() = 0.45f;
    EXPECT_TRUE(second.collisionShape->intersect(ray).has_value());
}

TEST_F(MeshPairFixture, TheSingleFileFormDrawsAndPicksOneScene)
{
    GizmoMeshPair pair;
    ASSERT_TRUE(loadGizmoMesh(pair, QUrl(QStringLiteral("qt:///gizmo/gizmo_axis_center.obj"))));
    EXPECT_EQ(pair.renderScene->name(), QStringLiteral("handle-gizmo_axis_center.obj"));
    // This form fills no separate collision scene, so the shape that answers the ray below has to
    // come from the render scene.
    EXPECT_TRUE(pair.collisionScene.isEmpty());
    ASSERT_TRUE(pair.gpuMesh);
    Ray ray;
    ray.origin = Eigen::Vector3f(0.f, 0.f, 1.f);
    ray.direction = Eigen::Vector3f(0.f, 0.f, -1.f);
    const auto hit = pair.collisionShape->intersect(ray);
    ASSERT_TRUE(hit.has_value());
    // The ray starts at z = 1 and runs down -z, so the hit lies 0.9375 along it, on the side of
    // the mesh that faces the origin of the ray.
    EXPECT_NEAR(hit->position.z(), 0.0625f, 1e-4f);
}

TEST_F(MeshPairFixture, EveryFailureReturnsFalseAndLeavesThePairEmpty)
{
    // Well-formed OBJ with three vertices and two line segments but no face: it differs from
    // text.obj in that the file can be parsed and still gives nothing to fill or pick.
    const QUrl lines = write(QStringLiteral("lines.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\n");
    const QUrl text = write(QStringLiteral("text.obj"), "this is not a mesh\n");
    const QUrl missing = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.obj")));
    const struct
    {
        const char* name;
        std::function<bool(GizmoMeshPair&)> load;
    } table[] = {
        { "missing render file", [&](GizmoMeshPair& p) { return loadGizmoMeshPair(p, missing, kArrowCollision); } },
        { "missing collision file", [&](GizmoMeshPair& p) { return loadGizmoMeshPair(p, kArrow, missing); } },
        { "render file not a mesh", [&](GizmoMeshPair& p) { return loadGizmoMeshPair(p, text, kArrowCollision); } },
        { "render scene without triangles",
            [&](GizmoMeshPair& p) { return loadGizmoMeshPair(p, lines, kArrowCollision); } },
        { "picking file not a mesh", [&](GizmoMeshPair& p) { return loadGizmoMeshPair(p, kArrow, text); } },
        { "single file missing", [&](GizmoMeshPair& p) { return loadGizmoMesh(p, missing); } },
        { "single file without triangles", [&](GizmoMeshPair& p) { return loadGizmoMesh(p, lines); } },
    };
    for (const auto& row : table) {
        // Puts the row's name into each failure message, including those raised inside
        // expectEmpty.
        SCOPED_TRACE(row.name);
        GizmoMeshPair pair;
        // A pair that held meshes before loses them too.
        ASSERT_TRUE(loadGizmoMeshPair(pair, kArrow, kArrowCollision));
        EXPECT_FALSE(row.load(pair));
        expectEmpty(pair);
    }
}

} // namespace
} // namespace Qvx
