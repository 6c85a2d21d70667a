#include "renderer/src/CollisionShapeMesh.h"

#include "engines/collision/tests/EmbreeScene.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CollisionMesh.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/MeshQueries.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/tests/MeshFixtures.h"

#include <Eigen/Geometry>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <random>

using namespace Qvx;

namespace {

TEST(CollisionShapeMeshTest, FaceLookupSpansTheMaterialsMeshes)
{
    const auto ten = makeMesh(strip(10, 0.f, true));
    const auto five = makeMesh(strip(5, 0.f, true));
    const MaterialMeshes meshes({ ten.get(), five.get() });
    EXPECT_EQ(meshes.triangleCount(), 15u);
    const ImportedMeshFace face = meshes.face(12);
    EXPECT_EQ(face.mesh, five.get());
    EXPECT_EQ(face.face, 2u);
    EXPECT_EQ(meshes.face(9).mesh, ten.get());
    EXPECT_EQ(meshes.face(10).mesh, five.get());
    EXPECT_EQ(meshes.face(10).face, 0u);
    EXPECT_EQ(meshes.face(0).face, 0u);
}

TEST(CollisionShapeMeshTest, SurfaceBlendsWhatTheMeshHasAndDefaultsTheRest)
{
    MeshSpec bare;
    bare.positions = { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 2, 0 } };
    bare.faces = { { 0, 1, 2 } };
    const auto plain = makeMesh(bare);
    MeshSpec full = bare;
    full.normals = { { 0, 0, 2 }, { 0, 0, 2 }, { 0, 2, 0 } }; // not unit: the blend is kept as it is
    full.tangents = { { 1, 0, 0 }, { 1, 0, 0 }, { 1, 0, 0 } };
    full.bitangents = { { 0, 1, 0 }, { 0, 1, 0 }, { 0, 1, 0 } };
    full.uvs = { { 0, 0 }, { 1, 0 }, { 0, 1 } };
    const auto rich = makeMesh(full);

    const CollisionMesh collision(
        { MaterialMeshes({ plain.get() }).geometry(), MaterialMeshes({ rich.get() }).geometry() });
    const CollisionShapeMesh bareShape(7, { plain.get() }, collision.materials()[0].get());
    const CollisionShapeMesh fullShape(9, { rich.get() }, collision.materials()[1].get());
    const Ray down { Eigen::Vector3f(0.5f, 1.f, 3.f), Eigen::Vector3f(0, 0, -1) };

    const auto a = bareShape.intersect(down);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->position.isApprox(Eigen::Vector3f(0.5f, 1.f, 0.f)));
    EXPECT_EQ(a->normal, Eigen::Vector3f(0, 0, 1));
    EXPECT_EQ(a->tangent, Eigen::Vector3f(1, 0, 0));
    EXPECT_EQ(a->bitangent, Eigen::Vector3f(0, 1, 0));
    EXPECT_EQ(a->uv, Eigen::Vector2f(0, 0));
    EXPECT_EQ(a->materialUid, 7u);
    ASSERT_TRUE(a->face);
    EXPECT_EQ(a->face->meshFace.mesh, plain.get());
    EXPECT_NEAR(a->face->w1, 0.25f, 1e-6f);
    EXPECT_NEAR(a->face->w2, 0.5f, 1e-6f);
    EXPECT_NEAR(a->face->w0, 0.25f, 1e-6f);

    const auto b = fullShape.intersect(down);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->normal.isApprox(Eigen::Vector3f(0, 1, 1))); // 0.5 * (0,0,2) + 0.5 * (0,2,0)
    EXPECT_TRUE(b->uv.isApprox(Eigen::Vector2f(0.25f, 0.5f)));
    EXPECT_EQ(b->materialUid, 9u);

    // A mesh without UVs has no UV layout; one with them finds the point, as given.
    EXPECT_FALSE(bareShape.intersect(Eigen::Vector2f(0.2f, 0.2f)));
    const auto uvHit = fullShape.intersect(Eigen::Vector2f(0.25f, 0.5f));
    ASSERT_TRUE(uvHit);
    EXPECT_EQ(uvHit->point, Eigen::Vector2f(0.25f, 0.5f));
    ASSERT_TRUE(uvHit->surface);
    EXPECT_TRUE(uvHit->surface->position.isApprox(Eigen::Vector3f(0.5f, 1.f, 0.f)));
    EXPECT_FALSE(fullShape.intersect(Eigen::Vector2f(0.8f, 0.8f)));
}

TEST(CollisionShapeMeshTest, OverlappingUvIslandsGiveTheFirstListed)
{
    // Two triangles far apart in 3D share the same UV triangle.
    MeshSpec spec;
    spec.positions = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 5, 0, 0 }, { 6, 0, 0 }, { 5, 1, 0 } };
    spec.uvs = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 0, 0 }, { 1, 0 }, { 0, 1 } };
    spec.faces = { { 0, 1, 2 }, { 3, 4, 5 } };
    const auto mesh = makeMesh(spec);
    const CollisionMesh collision({ MaterialMeshes({ mesh.get() }).geometry() });
    MeshUvPointQuery query(*collision.materials()[0]);
    const auto records = query.query(Eigen::Vector2f(0.2f, 0.2f));
    ASSERT_EQ(records.size(), 2u);
    const CollisionShapeMesh shape(1, { mesh.get() }, collision.materials()[0].get());
    const auto hit = shape.intersect(Eigen::Vector2f(0.2f, 0.2f));
    ASSERT_TRUE(hit && hit->surface && hit->surface->face);
    EXPECT_EQ(hit->surface->face->faceIndex, records[0].faceIndex);
}

TEST(CollisionShapeMeshTest, MeshEntityIsPickedIn3DAndInTheUvView)
{
    const auto mesh = makeMesh(strip(8, 0.f, true)); // x 0..4, y 0..1; u = x / 8
    const CollisionMesh collision({ MaterialMeshes({ mesh.get() }).geometry() });
    auto shape = std::make_shared<CollisionShapeMesh>(
        3, std::vector<const aiMesh*> { mesh.get() }, collision.materials()[0].get());

    ecs::World world;
    ecs::ScopedEntity painted(world);
    world.registry.emplace<ecs::Mask>(painted.entity());
    // Placed 2 units down and scaled by 2: world x 0..8.
    world.registry.emplace<ecs::Transform<>>(painted.entity()).local
        = (Eigen::Translation3f(0, 0, -2) * Eigen::Scaling(2.f)).matrix();
    world.registry.emplace<ecs::Handle<CollisionShape3D>>(
        painted.entity(), ecs::Handle<CollisionShape3D>::shared(shape));
    ecs::ScopedEntity uvView(world);
    world.registry.emplace<ecs::Mask>(uvView.entity());
    world.registry.emplace<ecs::Transform2D>(uvView.entity());
    world.registry.emplace<ecs::Handle<CollisionShape2D>>(
        uvView.entity(), ecs::Handle<CollisionShape2D>::shared(shape));

    const auto hit3D = CollisionSystem::queryRayNearest(
        world, Ray { Eigen::Vector3f(5.f, 0.5f, 10.f), Eigen::Vector3f(0, 0, -1) }, CollisionSystem::MaskFilter());
    ASSERT_TRUE(hit3D);
    EXPECT_EQ(hit3D->entity, painted.ref());
    EXPECT_FLOAT_EQ(hit3D->distance, 12.f);
    ASSERT_TRUE(hit3D->surface.face);
    EXPECT_EQ(hit3D->surface.face->faceIndex / 2, 2u); // local x 2.5: column 2
    EXPECT_TRUE(hit3D->surface.position.isApprox(Eigen::Vector3f(2.5f, 0.25f, 0.f)));

    const auto hit2D
        = CollisionSystem::queryPointNearest(world, Eigen::Vector3f(0.3f, 0.6f, 1.f), CollisionSystem::MaskFilter());
    ASSERT_TRUE(hit2D);
    EXPECT_EQ(hit2D->entity, uvView.ref());
    ASSERT_TRUE(hit2D->hit.surface);
    EXPECT_TRUE(hit2D->hit.surface->position.isApprox(Eigen::Vector3f(2.4f, 0.6f, 0.f)));
    EXPECT_FALSE(
        CollisionSystem::queryPointNearest(world, Eigen::Vector3f(1.3f, 0.6f, 1.f), CollisionSystem::MaskFilter()));
}

// Three materials, one without UVs, written as OBJ and read back through Assimp.
const char* const threeMaterialsObj = R"(mtllib three.mtl
v 0 0 0
v 1 0 0
v 0 1 0
v 1 1 0
v 0 0 1
v 1 0 1
v 0 1 1
v 0.2 0.3 0.5
vt 0 0
vt 1 0
vt 0 1
vt 1 1
usemtl Wood
f 1/1 2/2 3/3
f 2/2 4/4 3/3
usemtl Metal
f 5/1 6/2 7/3
usemtl Bare
f 1 5 2
f 2 5 6
f 8 2 7
)";
const char* const threeMaterialsMtl = "newmtl Wood\nKd 1 0 0\nnewmtl Metal\nKd 0 1 0\nnewmtl Bare\nKd 0 0 1\n";

TEST(CollisionShapeMeshTest, ObjWithThreeMaterialsAgreesWithAssimpInfoAndEmbree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString objPath = dir.filePath("three.obj");
    for (const auto& [name, text] : { std::pair<QString, const char*> { objPath, threeMaterialsObj },
             std::pair<QString, const char*> { dir.filePath("three.mtl"), threeMaterialsMtl } }) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QProcess info;
    info.start("assimp", { "info", objPath });
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString report = QString::fromUtf8(info.readAllStandardOutput());
    auto count = [&](const QString& key) {
        const auto match
            = QRegularExpression("^" + key + ":\\s+(\\d+)", QRegularExpression::MultilineOption).match(report);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };

    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(objPath.toStdString(), aiProcess_RemoveRedundantMaterials);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    std::vector<std::vector<const aiMesh*>> byMaterial(scene->mNumMaterials);
    std::uint32_t faces = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        byMaterial[scene->mMeshes[m]->mMaterialIndex].push_back(scene->mMeshes[m]);
        faces += scene->mMeshes[m]->mNumFaces;
    }
    std::vector<std::vector<const aiMesh*>> used;
    for (auto& meshes : byMaterial) {
        if (!meshes.empty())
            used.push_back(meshes);
    }
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(count("Materials"), 3);
    EXPECT_EQ(count("Meshes"), int(scene->mNumMeshes));
    EXPECT_EQ(count("Faces"), int(faces));
    EXPECT_EQ(faces, 6u);

    std::vector<MaterialGeometry> geometries;
    for (const auto& meshes : used)
        geometries.push_back(MaterialMeshes(meshes).geometry());
    const CollisionMesh collision(std::move(geometries));
    int withoutUv = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!MaterialMeshes(used[i]).hasTextureCoords(0)) {
            ++withoutUv;
            EXPECT_TRUE(collision.materials()[i]->spaceUV.vertices.empty());
        }
    }
    EXPECT_EQ(withoutUv, 1);

    // All the scene's triangles in one Embree scene, the nearest over the three materials' rays against it.
    std::vector<Opcode::Point> vertices;
    std::vector<Opcode::IndexedTriangle> triangles;
    std::vector<std::pair<std::size_t, std::uint32_t>> owner; // (material, triangle) of each Embree triangle
    for (std::size_t i = 0; i < used.size(); ++i) {
        const MaterialGeometry g = MaterialMeshes(used[i]).geometry();
        const std::uint32_t base = std::uint32_t(vertices.size());
        vertices.insert(vertices.end(), g.positions.begin(), g.positions.end());
        for (std::uint32_t t = 0; t < g.triangles.size(); ++t) {
            const auto& v = g.triangles[t].v;
            triangles.push_back(Opcode::IndexedTriangle { { base + v[0], base + v[1], base + v[2] } });
            owner.emplace_back(i, t);
        }
    }
    EmbreeScene embree(vertices.data(), unsigned(vertices.size()), triangles.data(), unsigned(triangles.size()));
    embree.commit();
    std::mt19937 random(2);
    std::uniform_real_distribution<float> coordinate(-0.5f, 1.5f);
    int hits = 0;
    for (int q = 0; q < 500; ++q) {
        const Eigen::Vector3f origin(coordinate(random), coordinate(random), coordinate(random) + 2.f);
        const Eigen::Vector3f target(
            coordinate(random) * 0.6f + 0.2f, coordinate(random) * 0.6f + 0.2f, coordinate(random) * 0.5f);
        const Eigen::Vector3f direction = target - origin;
        std::optional<std::pair<float, std::size_t>> best;
        for (std::size_t i = 0; i < used.size(); ++i) {
            MeshRayQuery ray(*collision.materials()[i]);
            if (const auto hit = ray.query(origin, direction); hit && (!best || hit->distance < best->first))
                best = std::make_pair(hit->distance, i);
        }
        const auto oracle = embree.intersect(Opcode::Point { origin.x(), origin.y(), origin.z() },
            Opcode::Point { direction.x(), direction.y(), direction.z() });
        ASSERT_EQ(bool(best), bool(oracle)) << "ray " << q;
        if (!oracle)
            continue;
        ++hits;
        EXPECT_NEAR(best->first, oracle->distance, 1e-4f) << "ray " << q;
    }
    EXPECT_GT(hits, 50);
}

} // namespace
