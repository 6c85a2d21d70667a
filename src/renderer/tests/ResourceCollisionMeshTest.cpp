/*
 * Checks the collision mesh resource that is derived from a scene resource: what it builds, when
 * it drops it, and whether rays hit the right triangles. The fixture writes small OBJ files to a
 * temporary folder and mounts it, and each test wraps a scene in a collision resource. Nothing is
 * built at construction; taking a read lock loads the scene first and then builds one entry per
 * material. The tests lean on that order, because entry i of the mesh, of the material infos and
 * of the shapes must all mean the same material. The last test compares the results with Assimp's
 * command-line tool and with Embree.
 */
#include "renderer/src/ResourceCollisionMesh.h"

#include "ThreeMaterialsObj.h"
#include "archive/src/FileSystemArchive.h"
#include "engines/collision/tests/EmbreeScene.h"
#include "renderer/src/CollisionShapeMesh.h"
#include "renderer/src/MeshQueries.h"
#include "resources/src/MemoryManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <assimp/scene.h>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace Qvx;

namespace {

// Members are destroyed in reverse order: the archive goes before the registry, and the temporary
// folder goes last, so the files are there for as long as anything could read them. Owners and
// tasks are locals of the tests and are gone before that.
struct CollisionResourceFixture : ::testing::Test
{
    CollisionResourceFixture()
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // mount is only recorded here.
        EXPECT_TRUE(folder->mount());
        context = registry.createContext(QStringLiteral("meshes"), folder.get());
        write("three.obj", threeMaterialsObj);
        write("three.mtl", threeMaterialsMtl);
        write("broken.obj", "v 0 0 0\nthis is not a mesh\n");
    }
    void write(const QString& name, const QByteArray& text)
    {
        // The file is closed when this object goes out of scope, so its text is on disk before a
        // test imports it.
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The returned owner is what keeps the scene alive; tests drop it on purpose to see what the
    // collision resource does without its scene.
    Owner<ResourceScene> scene(const QString& file)
    {
        return ownResource(validOrDelete(new ResourceScene(file, QUrl::fromLocalFile(dir.filePath(file)), context)));
    }
    // The cast is unchecked, so the task must hold a collision mesh resource.
    static ResourceCollisionMesh* collisionOf(const CancellableTask& task)
    {
        return static_cast<ResourceCollisionMesh*>(task.get());
    }
    // The node bytes of every tree, material by material, both spaces.
    static std::vector<QByteArray> treeBytes(const CollisionMesh& mesh)
    {
        std::vector<QByteArray> trees;
        for (const auto& material : mesh.materials()) {
            // The 3D tree comes first and the UV tree second, which makes two entries per material
            // and six for the three-material file.
            for (const PerSpace* space : { &material->space3D, &material->spaceUV }) {
                const Opcode::AABBNoLeafTree& tree = space->model.tree();
                // QByteArray copies the bytes, so the result can still be compared after the mesh
                // it came from has been unloaded.
                trees.emplace_back(reinterpret_cast<const char*>(tree.nodes()),
                    int(tree.nodeCount() * sizeof(Opcode::AABBNoLeafNode)));
            }
        }
        return trees;
    }

    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    // Handed out by the registry and not deleted here.
    ResourceContext* context = nullptr;
};

TEST_F(CollisionResourceFixture, IsNamedAfterItsSceneAndBuildsOneEntryPerMaterialInOrder)
{
    // As owners do it: both made, then both taken; the collision resource finds the scene's reference later.
    auto* made
        = new ResourceScene(QStringLiteral("three.obj"), QUrl::fromLocalFile(dir.filePath("three.obj")), context);
    auto* collision = new ResourceCollisionMesh(made);
    const Owner<ResourceScene> scene = ownResource(made);
    const CancellableTask task = ownResource<AbstractResource>(collision);
    EXPECT_EQ(collision->name(), QStringLiteral("CollisionMesh|three.obj"));
    EXPECT_EQ(collision->version(), scene->version());
    EXPECT_EQ(collision->context(), context);
    EXPECT_EQ(collision->allowedUsages(), AbstractResource::NO_USAGE);
    EXPECT_TRUE(collision->fileUrl(ResourceUrl()).isNull());
    EXPECT_TRUE(registry.resources().contains(collision));
    // Making and owning the resource loads neither it nor its scene; the work waits for the first
    // lock.
    EXPECT_EQ(collision->collisionMesh(), nullptr);
    EXPECT_FALSE(scene->isLoaded());

    // Reading it loads the scene first, then builds the trees.
    const ResourceLockGuard guard(ResourceLockGuard::Read, collision);
    ASSERT_TRUE(guard.isLocked());
    EXPECT_TRUE(scene->isLoaded());
    const CollisionMesh* mesh = collision->collisionMesh();
    ASSERT_NE(mesh, nullptr);
    // The infos point at meshes inside the imported scene, so the scene is held for reading while
    // they are in use.
    const ResourceLockGuard sceneGuard(ResourceLockGuard::Read, scene.get());
    const QList<MaterialInfo> infos = materialInfos(scene->scene());
    ASSERT_EQ(infos.size(), 3);
    ASSERT_EQ(mesh->materials().size(), 3u);
    // Face counts in the scene's material order and in the collision mesh's order; comparing the
    // lists as a whole checks the order along with the numbers.
    std::vector<std::uint32_t> expected, built;
    int withoutUv = 0;
    for (int i = 0; i < infos.size(); ++i) {
        std::uint32_t faces = 0;
        for (const aiMesh* m : infos[i].meshes)
            faces += m->mNumFaces;
        expected.push_back(faces);
        built.push_back(std::uint32_t(mesh->materials()[size_t(i)]->triangles.size()));
        // This material has no texture coordinates, so its UV side stays empty while its triangles
        // are still counted. The counter makes sure that the branch was really taken, once.
        if (infos[i].name == "Bare") {
            ++withoutUv;
            EXPECT_TRUE(mesh->materials()[size_t(i)]->spaceUV.vertices.empty());
        }
    }
    EXPECT_EQ(built, expected);
    EXPECT_EQ(withoutUv, 1);
    // Counts differ per material, so a shuffled order would show.
    EXPECT_EQ(std::set<std::uint32_t>(expected.begin(), expected.end()).size(), 3u);
    EXPECT_GT(mesh->memorySize(), 0u);
    EXPECT_EQ(collision->memorySize(), mesh->memorySize());
}

TEST_F(CollisionResourceFixture, UnloadingDropsTheTreesAndReloadingBuildsIdenticalOnes)
{
    // The local variable hides the fixture's method of the same name, so the call needs this->.
    Owner<ResourceScene> scene = this->scene("three.obj");
    EXPECT_TRUE(ownCollisionMesh(nullptr).isEmpty());
    const CancellableTask task = ownCollisionMesh(scene.get());
    ResourceCollisionMesh* collision = collisionOf(task);
    std::vector<QByteArray> first;
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, collision);
        ASSERT_NE(collision->collisionMesh(), nullptr);
        first = treeBytes(*collision->collisionMesh());
    }
    {
        // Unloading needs the write lock. The block gives it up before the reader below asks for
        // its own lock.
        const ResourceLockGuard guard(ResourceLockGuard::Write, collision, true);
        ASSERT_TRUE(collision->unload());
        EXPECT_EQ(collision->collisionMesh(), nullptr);
        EXPECT_EQ(collision->memorySize(), 0u);
    }
    const ResourceLockGuard guard(ResourceLockGuard::Read, collision);
    ASSERT_NE(collision->collisionMesh(), nullptr);
    // Equal bytes mean that the builder is deterministic: the same scene gives the same nodes in
    // the same order, not just an equivalent tree.
    EXPECT_EQ(treeBytes(*collision->collisionMesh()), first);
}

TEST_F(CollisionResourceFixture, AGoneOrEmptySceneLeavesTheTreesAsTheyWere)
{
    // The scene's owner lets it go before the first load: nothing is built.
    {
        Owner<ResourceScene> scene = this->scene("three.obj");
        CancellableTask task = ownResource<AbstractResource>(new ResourceCollisionMesh(scene.get()));
        scene.reset();
        const ResourceLockGuard guard(ResourceLockGuard::Read, task.get());
        // Holding the lock does not promise a mesh. A reader must still test collisionMesh() for
        // null.
        EXPECT_TRUE(guard.isLocked());
        EXPECT_EQ(collisionOf(task)->collisionMesh(), nullptr);
    }
    // A scene that fails to import holds no scene: nothing is built.
    {
        Owner<ResourceScene> scene = this->scene("broken.obj");
        ASSERT_TRUE(scene);
        CancellableTask task = ownResource<AbstractResource>(new ResourceCollisionMesh(scene.get()));
        const ResourceLockGuard guard(ResourceLockGuard::Read, task.get());
        // A failed import counts as loaded, so isLoaded() alone does not tell whether there is a
        // scene to read.
        EXPECT_TRUE(scene->isLoaded());
        EXPECT_EQ(scene->scene(), nullptr);
        EXPECT_EQ(collisionOf(task)->collisionMesh(), nullptr);
    }
    // Built trees stay when a later load finds the scene gone.
    {
        Owner<ResourceScene> scene = this->scene("three.obj");
        CancellableTask task = ownResource<AbstractResource>(new ResourceCollisionMesh(scene.get()));
        ResourceCollisionMesh* collision = collisionOf(task);
        // Kept beyond the lock only to compare addresses later; it is not dereferenced after the
        // block.
        const CollisionMesh* built = nullptr;
        {
            const ResourceLockGuard guard(ResourceLockGuard::Read, collision);
            built = collision->collisionMesh();
            ASSERT_NE(built, nullptr);
        }
        scene.reset();
        const ResourceLockGuard guard(ResourceLockGuard::Write, collision);
        // The trees are already there, so the load step is called directly, under the write lock,
        // to make it run a second time without a scene.
        collision->doLoad();
        // The same address shows that the trees were neither dropped nor rebuilt.
        EXPECT_EQ(collision->collisionMesh(), built);
    }
}

TEST_F(CollisionResourceFixture, TheBudgetUnloadsItAndTheNextReaderRebuildsIt)
{
    Owner<ResourceScene> scene = this->scene("three.obj");
    CancellableTask task = ownResource<AbstractResource>(new ResourceCollisionMesh(scene.get()));
    ResourceCollisionMesh* collision = collisionOf(task);
    // Remembered across the unload, so that the rebuilt mesh can be checked to take exactly as
    // much memory.
    uint64_t size = 0;
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, collision);
        size = collision->memorySize();
        ASSERT_GT(size, 0u);
    }
    EXPECT_TRUE(registry.memoryManager()->resourcesInUseOrder().contains(collision));
    // Lowering the budget unloads the resource within this call; the checks follow at once, with
    // no waiting.
    registry.memoryManager()->setBudget(1);
    EXPECT_FALSE(collision->isLoaded());
    EXPECT_EQ(collision->collisionMesh(), nullptr);
    // The budget is raised again before the next read, so the rebuilt mesh has room to stay.
    registry.memoryManager()->setBudget(ResourcesManager_::kInitialBudget);
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, collision);
        ASSERT_NE(collision->collisionMesh(), nullptr);
        EXPECT_EQ(collision->memorySize(), size);
    }
    // Cancelling the task releases the resource and takes it out of the registry.
    const WeakResourcePtr weak = task.weakRef();
    task.cancel();
    EXPECT_TRUE(weak.isReleased());
    EXPECT_EQ(registry.resources().size(), 1); // the scene alone
}

TEST_F(CollisionResourceFixture, ObjWithThreeMaterialsAgreesWithAssimpInfoAndEmbree)
{
    QProcess info;
    info.start("assimp", { "info", dir.filePath("three.obj") });
    // If the tool is not installed the process never starts, this returns false and the test
    // fails; it is not skipped.
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString report = QString::fromUtf8(info.readAllStandardOutput());
    // Reads the number behind a heading at the start of a line, so "Faces:   6" gives 6. A heading
    // that is not found gives -1, which no real count can equal.
    auto count = [&](const QString& key) {
        const auto match
            = QRegularExpression("^" + key + ":\\s+(\\d+)", QRegularExpression::MultilineOption).match(report);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };

    Owner<ResourceScene> scene = this->scene("three.obj");
    const CancellableTask task = ownResource<AbstractResource>(new ResourceCollisionMesh(scene.get()));
    const ResourceLockGuard guard(ResourceLockGuard::Read, task.get());
    const ResourceLockGuard sceneGuard(ResourceLockGuard::Read, scene.get());
    const CollisionMesh* collision = collisionOf(task)->collisionMesh();
    ASSERT_NE(collision, nullptr);
    const QList<MaterialInfo> infos = materialInfos(scene->scene());
    std::uint32_t faces = 0;
    for (const MaterialInfo& material : infos) {
        for (const aiMesh* mesh : material.meshes)
            faces += mesh->mNumFaces;
    }
    EXPECT_EQ(count("Materials"), infos.size());
    EXPECT_EQ(count("Faces"), int(faces));
    EXPECT_EQ(faces, 6u);

    // Every material's triangles in one Embree scene; the nearest over the three shapes' rays against it.
    std::vector<Opcode::Point> vertices;
    std::vector<Opcode::IndexedTriangle> triangles;
    std::vector<std::unique_ptr<CollisionShapeMesh>> shapes;
    // The same i picks the material, its info and its shape, so best->second can later be used to
    // index both shapes and infos.
    for (std::size_t i = 0; i < collision->materials().size(); ++i) {
        const MeshOptStruct& material = *collision->materials()[i];
        shapes.push_back(std::make_unique<CollisionShapeMesh>(infos[int(i)], &material));
        // Indices count from 0 within each material, so they are shifted by the vertices already
        // collected: after a first material with 4 vertices, index 2 of the second becomes 6. The
        // base has to be read before the insert, or it would include the material's own vertices.
        const std::uint32_t base = std::uint32_t(vertices.size());
        vertices.insert(vertices.end(), material.space3D.vertices.begin(), material.space3D.vertices.end());
        for (std::uint32_t t = 0; t < material.triangles.size(); ++t) {
            const auto& v = material.triangles[t].v;
            triangles.push_back(Opcode::IndexedTriangle { { base + v[0], base + v[1], base + v[2] } });
        }
    }
    // Gets bare pointers into the two vectors, so neither may grow from here on.
    EmbreeScene embree(vertices.data(), unsigned(vertices.size()), triangles.data(), unsigned(triangles.size()));
    embree.commit();
    // The import normalises the scene: aim the rays at its box.
    Eigen::Vector3f lo = Eigen::Vector3f::Constant(1e9f), hi = -lo;
    for (const Opcode::Point& p : vertices) {
        lo = lo.cwiseMin(Eigen::Vector3f(p.x, p.y, p.z));
        hi = hi.cwiseMax(Eigen::Vector3f(p.x, p.y, p.z));
    }
    // A fixed seed gives the same rays on each run, so a ray number in a failure message can be
    // reproduced.
    std::mt19937 random(2);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    // Stretches a random point from 0..1 to -margin..1 + margin of the box on each axis. A margin
    // of 0 stays in the box; a margin of 1 covers -1 to 2, three times its size.
    auto inBox = [&](float margin) {
        const Eigen::Vector3f t(unit(random), unit(random), unit(random));
        return Eigen::Vector3f(
            lo + (hi - lo).cwiseProduct(t * (1.f + 2.f * margin) - Eigen::Vector3f::Constant(margin)));
    };
    int hits = 0;
    for (int q = 0; q < 500; ++q) {
        // The shift by two box sizes puts the origin at 1 to 4 box sizes from the low corner on
        // each axis, so rays start beyond the high corner and run back to a target in the box. The
        // direction is not normalised: a distance of 1 means the target point itself.
        const Eigen::Vector3f origin = inBox(1.f) + (hi - lo) * 2.f;
        const Eigen::Vector3f direction = inBox(0.f) - origin;
        std::optional<std::pair<float, std::size_t>> best;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            MeshRayQuery ray(*shapes[i]->collisionData());
            // Strictly nearer wins, so when two shapes are hit at the same distance the earlier
            // one is kept.
            if (const auto hit = ray.query(origin, direction); hit && (!best || hit->distance < best->first))
                best = std::make_pair(hit->distance, i);
        }
        const auto oracle = embree.intersect(Opcode::Point { origin.x(), origin.y(), origin.z() },
            Opcode::Point { direction.x(), direction.y(), direction.z() });
        // Must stop the test on a mismatch, since the code below dereferences both results once
        // the oracle reports a hit.
        ASSERT_EQ(bool(best), bool(oracle)) << "ray " << q;
        if (!oracle)
            continue;
        ++hits;
        EXPECT_NEAR(best->first, oracle->distance, 1e-4f) << "ray " << q;
        // The shape of that material picks the same surface point as the ray query.
        const auto surface = shapes[best->second]->intersect(Ray { origin, direction });
        ASSERT_TRUE(surface && surface->face);
        EXPECT_EQ(surface->materialUid, infos[int(best->second)].uid);
        EXPECT_LT((surface->position - (origin + direction * best->first)).norm(), 1e-4f) << "ray " << q;
    }
    // Rays that miss on both sides also agree, so without this floor the test could pass with
    // hardly any hit compared.
    EXPECT_GT(hits, 50);
}

} // namespace
