// The viewport mesh set of a project's mesh: the collision mesh built and pinned at once, one mesh entity per
// scene material with the mesh-entity bit and the 2D and 3D collision shape of its own material sharing one
// object, a pick through the pointer's ray finding the right material; a previous set's entities left alone;
// duplicate uids keeping the first material's shape; the scene going away; the destruction order.
#include "painteditor/src/ViewportMeshSet.h"

#include "ThreeMaterialsMesh.h"
#include "archive/src/FileSystemArchive.h"
#include "oglutils/src/QGLManager_.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CollisionShapeMesh.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/MeshHit.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ShaderResources.h"

#include <QFile>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <map>

namespace Qvx {
namespace {

using test::kThreeMaterialsMtl;
using test::kThreeMaterialsObj;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class ViewportMeshSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initShaderResources();
        manager = std::make_unique<QGLManager_>();
        if (!manager->isInitialized())
            GTEST_SKIP() << "no usable OpenGL";
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        context = registry.createContext(QStringLiteral("meshes"), folder.get());
        for (const auto& [name, text] :
            { std::make_pair("three.obj", kThreeMaterialsObj), std::make_pair("three.mtl", kThreeMaterialsMtl) }) {
            QFile out(dir.filePath(name));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
        // The 3D viewer's camera: perspective from +z, seeing the scene and the pick filter of the 3D view.
        camera = std::make_unique<ecs::ScopedEntity>(world);
        K7Renderer::addCamera3D(*camera, ecs::Viewer3D | ecs::Scene3D | ecs::Overlay3D);
        ecs::Camera& component = world.registry.get<ecs::Camera>(camera->entity());
        component.setProjection(K7Renderer::makePerspective(0.8f, float(kWidth) / kHeight, 0.1f, 100.f));
        component.viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(kWidth, kHeight));
        world.registry.get<ecs::Transform3D>(camera->entity()).local(2, 3) = 5.f;
    }
    void TearDown() override
    {
        sets.clear();
        scene = Owner<ResourceScene>();
        camera.reset();
        folder.reset();
        manager.reset();
    }

    ViewportMeshSet& build(const QHash<QByteArray, uint64_t>& uids = {})
    {
        if (!scene) {
            scene = ownResource(new ResourceScene(
                QStringLiteral("three.obj"), QUrl::fromLocalFile(dir.filePath("three.obj")), context));
            scene->setLoadOptions(ResourceScene::IMPORT_NORMALIZED, 0, uids);
        }
        sets.push_back(ViewportMeshSet::create(world, scene.get()));
        return *sets.back();
    }

    // The entity's two shape handles, when it holds both and both point at one mesh shape.
    const CollisionShapeMesh* sharedShape(ecs::Entity entity)
    {
        const auto* shape2D = world.registry.try_get<ecs::Handle<CollisionShape2D>>(entity);
        const auto* shape3D = world.registry.try_get<ecs::Handle<CollisionShape3D>>(entity);
        if (!shape2D || !shape3D || shape2D->which() != 2 || shape3D->which() != 2)
            return nullptr;
        const auto* mesh2D = dynamic_cast<const CollisionShapeMesh*>(shape2D->get());
        const auto* mesh3D = dynamic_cast<const CollisionShapeMesh*>(shape3D->get());
        return mesh2D == mesh3D ? mesh2D : nullptr;
    }

    // The pixel over the centroid of the first face of material `name`.
    QPoint pixelOver(const QByteArray& name)
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        for (const MaterialInfo& info : materialInfos(scene->scene())) {
            if (info.name != name)
                continue;
            const aiMesh* mesh = info.meshes.front();
            Eigen::Vector3f centroid = Eigen::Vector3f::Zero();
            for (unsigned i = 0; i < 3; ++i) {
                const aiVector3D& v = mesh->mVertices[mesh->mFaces[0].mIndices[i]];
                centroid += Eigen::Vector3f(v.x, v.y, v.z) / 3.f;
            }
            const ecs::ProjectedPoint p = ecs::project(centroid.homogeneous(), camera->ref());
            return QPoint(p.x, p.y);
        }
        ADD_FAILURE() << "no material " << name.constData();
        return QPoint();
    }

    std::unique_ptr<QGLManager_> manager;
    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* context = nullptr;
    Owner<ResourceScene> scene;
    ecs::World world;
    std::unique_ptr<ecs::ScopedEntity> camera;
    std::vector<std::unique_ptr<ViewportMeshSet>> sets;
};

TEST_F(ViewportMeshSetTest, EveryMaterialsEntityHoldsItsOwnShapeAndAPickFindsIt)
{
    const ViewportMeshSet& set = build();
    ASSERT_EQ(set.meshScene(), scene.get());
    // The collision mesh is built and pinned at once.
    ResourceCollisionMesh* collision = set.collisionMesh();
    ASSERT_NE(collision, nullptr);
    EXPECT_EQ(collision->name(), QStringLiteral("CollisionMesh|three.obj"));
    EXPECT_TRUE(collision->isLoaded());
    EXPECT_EQ(collision->pinCount(), 1);
    EXPECT_EQ(set.particlesMesh(), nullptr);

    SceneMeshEntities* entities = set.renderableMeshes();
    ASSERT_NE(entities, nullptr);
    const QList<uint64_t> uids = entities->names();
    ASSERT_EQ(uids.size(), 3);
    const QMap<uint64_t, QString> names = scene->materialNames();
    QSet<const CollisionShapeMesh*> shapes;
    for (uint64_t uid : uids) {
        SCOPED_TRACE(names.value(uid).toStdString());
        EXPECT_EQ(entities->mask(uid), 140u | 256u);
        const CollisionShapeMesh* shape = sharedShape(entities->entity(uid));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->materialUid(), uid);
        EXPECT_EQ(QString::fromUtf8(shape->material().name), names.value(uid));
        shapes.insert(shape);
    }
    EXPECT_EQ(shapes.size(), 3);

    // The pointer over each material's face picks that material.
    for (const char* name : { "Wood", "Metal", "Bare" }) {
        SCOPED_TRACE(name);
        const QPoint pixel = pixelOver(name);
        ASSERT_TRUE(QRect(0, 0, kWidth, kHeight).contains(pixel));
        const MeshHit hit = pickMesh(camera->ref(), pixel, 128);
        ASSERT_TRUE(hit.valid);
        EXPECT_EQ(names.value(hit.sceneMaterialUid), QString::fromLatin1(name));
    }
    EXPECT_FALSE(pickMesh(camera->ref(), QPoint(2, 2), 128).valid) << "off the mesh";
}

TEST_F(ViewportMeshSetTest, ANewSetLeavesThePreviousSetsEntitiesAlone)
{
    const ViewportMeshSet& first = build();
    std::map<uint64_t, const CollisionShapeMesh*> before;
    for (uint64_t uid : first.renderableMeshes()->names())
        before[uid] = sharedShape(first.renderableMeshes()->entity(uid));

    const ViewportMeshSet& second = build();
    ASSERT_NE(second.renderableMeshes(), nullptr);
    EXPECT_EQ(second.collisionMesh()->pinCount(), 1);
    for (uint64_t uid : first.renderableMeshes()->names()) {
        EXPECT_EQ(sharedShape(first.renderableMeshes()->entity(uid)), before[uid]);
        const CollisionShapeMesh* own = sharedShape(second.renderableMeshes()->entity(uid));
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, before[uid]);
        // Built on the new set's own collision mesh.
        const auto& models = second.collisionMesh()->collisionMesh()->materials();
        EXPECT_TRUE(
            std::any_of(models.begin(), models.end(), [&](const auto& m) { return m.get() == own->collisionData(); }));
    }
    // The old set goes after the new one is built, as the viewer does it; the new set's entities stay.
    sets.front().reset();
    EXPECT_EQ(world.registry.alive(), 1u + 3u); // the camera and the new set's entities
    EXPECT_TRUE(pickMesh(camera->ref(), pixelOver("Metal"), 128).valid);
}

TEST_F(ViewportMeshSetTest, TwoMaterialsWithOneUidKeepTheFirstMaterialsShape)
{
    const ViewportMeshSet& set = build({ { "Wood", 77 }, { "Metal", 77 } });
    SceneMeshEntities* entities = set.renderableMeshes();
    ASSERT_NE(entities, nullptr);
    ASSERT_EQ(entities->names().size(), 2);
    QByteArray first;
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        for (const MaterialInfo& info : materialInfos(scene->scene()))
            if (info.uid == 77) {
                first = info.name;
                break;
            }
    }
    ASSERT_FALSE(first.isEmpty());
    const CollisionShapeMesh* shape = sharedShape(entities->entity(77));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->material().name, first);
}

TEST_F(ViewportMeshSetTest, ASceneThatGoesAwayLeavesTheEntitiesUntilTheSetIsDestroyed)
{
    ViewportMeshSet& set = build();
    ResourceCollisionMesh* collisionObject = set.collisionMesh();
    ASSERT_NE(collisionObject, nullptr);
    const QPointer<ResourceCollisionMesh> collisionAlive(collisionObject);

    scene = Owner<ResourceScene>();
    EXPECT_EQ(set.meshScene(), nullptr);
    ASSERT_NE(set.renderableMeshes(), nullptr);
    EXPECT_EQ(set.renderableMeshes()->names().size(), 3);
    for (uint64_t uid : set.renderableMeshes()->names())
        EXPECT_NE(sharedShape(set.renderableMeshes()->entity(uid)), nullptr);

    // Destroying the set takes its entities out of the world and releases the collision mesh.
    sets.clear();
    EXPECT_EQ(world.registry.alive(), 1u); // the camera
    EXPECT_TRUE(collisionAlive.isNull());
}

} // namespace
} // namespace Qvx
