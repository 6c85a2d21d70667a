/*
 * Checks that a mesh used as a collision shape turns a hit, by ray or by UV point, into the right
 * mesh, local face and blended surface values. The shape takes a material and the CollisionMesh
 * entry built from the same meshes; both must list them in the same order, or face indices would
 * point to the wrong mesh. The entry is passed as a raw pointer, so the CollisionMesh is declared
 * first and outlives the shape. The last case picks one shape through CollisionSystem.
 */
#include "renderer/src/CollisionShapeMesh.h"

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
#include "resources/src/MeshBuffers.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

using namespace Qvx;

namespace {

TEST(CollisionShapeMeshTest, FaceLookupSpansTheMaterialsMeshes)
{
    const auto ten = makeMesh(strip(10, 0.f, true));
    const auto empty = makeMesh(MeshSpec {});
    const auto five = makeMesh(strip(5, 0.f, true));
    MeshBuffers meshes;
    meshes.addMesh(ten.get());
    meshes.addMesh(empty.get()); // no faces: never the mesh of a face
    meshes.addMesh(five.get());
    EXPECT_EQ(meshes.faceCount(), 15u);
    // Faces are numbered through the meshes in the order added, so 12 is face 12 - 10 = 2 of five.
    // The empty mesh takes up no numbers, which makes 10 the first face of five; 15 is one past
    // the end and gives a null mesh.
    const MeshFace face = meshes.face(12);
    EXPECT_EQ(face.mesh, five.get());
    EXPECT_EQ(face.face, 2u);
    EXPECT_EQ(meshes.face(9).mesh, ten.get());
    EXPECT_EQ(meshes.face(9).face, 9u);
    EXPECT_EQ(meshes.face(10).mesh, five.get());
    EXPECT_EQ(meshes.face(10).face, 0u);
    EXPECT_EQ(meshes.face(0).face, 0u);
    EXPECT_EQ(meshes.face(15).mesh, nullptr);

    // The shape reports the same mesh and local face for a hit on the second mesh's triangle 2.
    MeshSpec shifted = strip(5, 0.f, true);
    for (Eigen::Vector3f& p : shifted.positions)
        p.z() = 1.f; // above the first mesh: the nearer one from above
    const auto top = makeMesh(shifted);
    const CollisionMesh collision({ materialOf({ ten.get(), top.get() }) });
    const CollisionShapeMesh shape(materialOf({ ten.get(), top.get() }, 4), collision.materials()[0].get());
    // Both strips lie under the ray, the raised one at distance 4 and the other at 5. In column 1,
    // 0.25 + 0.2 is below the diagonal, so the local face is 2, and the 10 faces of the first mesh
    // make it 12.
    const auto hit = shape.intersect(Ray { Eigen::Vector3f(1.25f, 0.2f, 5.f), Eigen::Vector3f(0, 0, -1) });
    ASSERT_TRUE(hit && hit->face);
    EXPECT_EQ(hit->face->faceIndex, 12u);
    EXPECT_EQ(hit->face->meshFace.mesh, top.get());
    EXPECT_EQ(hit->face->meshFace.face, 2u);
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

    const CollisionMesh collision({ materialOf({ plain.get() }), materialOf({ rich.get() }) });
    const CollisionShapeMesh bareShape(materialOf({ plain.get() }, 7), collision.materials()[0].get());
    const CollisionShapeMesh fullShape(materialOf({ rich.get() }, 9), collision.materials()[1].get());
    const Ray down { Eigen::Vector3f(0.5f, 1.f, 3.f), Eigen::Vector3f(0, 0, -1) };

    const auto a = bareShape.intersect(down);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->position.isApprox(Eigen::Vector3f(0.5f, 1.f, 0.f)));
    // The mesh brings only positions and faces, so these are the defaults; (0, 0, 1) is also the
    // way this triangle faces.
    EXPECT_EQ(a->normal, Eigen::Vector3f(0, 0, 1));
    EXPECT_EQ(a->tangent, Eigen::Vector3f(1, 0, 0));
    EXPECT_EQ(a->bitangent, Eigen::Vector3f(0, 1, 0));
    EXPECT_EQ(a->uv, Eigen::Vector2f(0, 0));
    EXPECT_EQ(a->materialUid, 7u);
    ASSERT_TRUE(a->face);
    EXPECT_EQ(a->face->meshFace.mesh, plain.get());
    // With corners (0, 0), (2, 0) and (0, 2), the hit at (0.5, 1) gives w1 = 0.5 / 2, w2 = 1 / 2
    // and w0 = 1 - 0.75.
    EXPECT_NEAR(a->face->w1, 0.25f, 1e-6f);
    EXPECT_NEAR(a->face->w2, 0.5f, 1e-6f);
    EXPECT_NEAR(a->face->w0, 0.25f, 1e-6f);

    const auto b = fullShape.intersect(down);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->normal.isApprox(Eigen::Vector3f(0, 1, 1))); // 0.5 * (0,0,2) + 0.5 * (0,2,0)
    // The same weights blend the UVs: 0.25 * (1, 0) + 0.5 * (0, 1).
    EXPECT_TRUE(b->uv.isApprox(Eigen::Vector2f(0.25f, 0.5f)));
    EXPECT_EQ(b->materialUid, 9u);

    // A mesh without UVs has no UV layout; one with them finds the point, as given.
    EXPECT_FALSE(bareShape.intersect(Eigen::Vector2f(0.2f, 0.2f)));
    const auto uvHit = fullShape.intersect(Eigen::Vector2f(0.25f, 0.5f));
    ASSERT_TRUE(uvHit);
    EXPECT_EQ(uvHit->point, Eigen::Vector2f(0.25f, 0.5f));
    ASSERT_TRUE(uvHit->surface);
    // The UV point has the weights of the earlier ray hit, so it leads back to the same 3D
    // position.
    EXPECT_TRUE(uvHit->surface->position.isApprox(Eigen::Vector3f(0.5f, 1.f, 0.f)));
    // Inside the unit square but outside the triangle, since 0.8 + 0.8 is more than 1.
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
    const CollisionMesh collision({ materialOf({ mesh.get() }) });
    MeshUvPointQuery query(*collision.materials()[0]);
    const auto records = query.query(Eigen::Vector2f(0.2f, 0.2f));
    ASSERT_EQ(records.size(), 2u);
    const CollisionShapeMesh shape(materialOf({ mesh.get() }, 1), collision.materials()[0].get());
    const auto hit = shape.intersect(Eigen::Vector2f(0.2f, 0.2f));
    ASSERT_TRUE(hit && hit->surface && hit->surface->face);
    // The expected face is read from the query and not written as 0 or 1, so the test does not
    // depend on which island the query lists first.
    EXPECT_EQ(hit->surface->face->faceIndex, records[0].faceIndex);
}

TEST(CollisionShapeMeshTest, MeshEntityIsPickedIn3DAndInTheUvView)
{
    const auto mesh = makeMesh(strip(8, 0.f, true)); // x 0..4, y 0..1; u = x / 8
    const CollisionMesh collision({ materialOf({ mesh.get() }) });
    auto shape = std::make_shared<CollisionShapeMesh>(materialOf({ mesh.get() }, 3), collision.materials()[0].get());

    // Declared before the scoped entities, so it is destroyed after them.
    ecs::World world;
    ecs::ScopedEntity painted(world);
    world.registry.emplace<ecs::Mask>(painted.entity());
    // Placed 2 units down and scaled by 2: world x 0..8.
    world.registry.emplace<ecs::Transform<>>(painted.entity()).local
        = (Eigen::Translation3f(0, 0, -2) * Eigen::Scaling(2.f)).matrix();
    world.registry.emplace<ecs::Handle<CollisionShape3D>>(
        painted.entity(), ecs::Handle<CollisionShape3D>::shared(shape));
    // This entity carries only the 2D handle and the painted one only the 3D handle, though both
    // share one shape object. That way each kind of query has a single candidate.
    ecs::ScopedEntity uvView(world);
    world.registry.emplace<ecs::Mask>(uvView.entity());
    world.registry.emplace<ecs::Transform2D>(uvView.entity());
    world.registry.emplace<ecs::Handle<CollisionShape2D>>(
        uvView.entity(), ecs::Handle<CollisionShape2D>::shared(shape));

    const auto hit3D = CollisionSystem::queryRayNearest(
        world, Ray { Eigen::Vector3f(5.f, 0.5f, 10.f), Eigen::Vector3f(0, 0, -1) }, CollisionSystem::MaskFilter());
    ASSERT_TRUE(hit3D);
    EXPECT_EQ(hit3D->entity, painted.ref());
    // The matrix scales first and then moves, which puts the strip at world z -2, 12 below the
    // ray's start; the other order would give -4. The surface position stays local: world (5, 0.5)
    // becomes (2.5, 0.25).
    EXPECT_FLOAT_EQ(hit3D->distance, 12.f);
    ASSERT_TRUE(hit3D->surface.face);
    EXPECT_EQ(hit3D->surface.face->faceIndex / 2, 2u); // local x 2.5: column 2
    EXPECT_TRUE(hit3D->surface.position.isApprox(Eigen::Vector3f(2.5f, 0.25f, 0.f)));

    const auto hit2D
        = CollisionSystem::queryPointNearest(world, Eigen::Vector3f(0.3f, 0.6f, 1.f), CollisionSystem::MaskFilter());
    ASSERT_TRUE(hit2D);
    EXPECT_EQ(hit2D->entity, uvView.ref());
    ASSERT_TRUE(hit2D->hit.surface);
    // The point serves as the UV itself: x = 0.3 * 8 = 2.4. The layout ends at u = 0.5, so 1.3
    // below finds nothing.
    EXPECT_TRUE(hit2D->hit.surface->position.isApprox(Eigen::Vector3f(2.4f, 0.6f, 0.f)));
    EXPECT_FALSE(
        CollisionSystem::queryPointNearest(world, Eigen::Vector3f(1.3f, 0.6f, 1.f), CollisionSystem::MaskFilter()));
}

} // namespace
