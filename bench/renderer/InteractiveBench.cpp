// Input routing of the viewport: a hover update through one 3D camera over a 1M-triangle scene mesh (no
// interactive object, so it is picked and dropped) and 19 interactive gizmo planes, against the bare
// CollisionSystem::pickAll call the update makes, in the same run (aim: within 1.1x); and a key press routed
// to 1,000 interactive entities, each its own object (aim: <= 50 us).
#include "renderer/src/Camera.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CollisionMesh.h"
#include "renderer/src/CollisionShapeMesh.h"
#include "renderer/src/CollisionShapePlane.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Handle.h"
#include "renderer/src/InteractiveObject.h"
#include "renderer/src/InteractiveViewportSystem.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"

#include <Eigen/Geometry>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThreadPool>
#include <assimp/mesh.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Qvx;
using namespace Qvx::ecs;

// Counts what it hears, so the calls cannot be optimised away.
struct CountingObject : InteractiveObject
{
    void hoverEnter(QMouseEvent*, const InteractiveHit&, const CollisionSystem::QueryResult&) override { ++calls; }
    void hoverMove(QMouseEvent*, const InteractiveHit&, const CollisionSystem::QueryResult&) override { ++calls; }
    void hoverLeave() override { ++calls; }
    void keyPress(QKeyEvent*) override { ++calls; }
    // Not reset between runs, so it adds up over all the runs made on the same scene.
    int calls = 0;
};

// A grid of n x n quads over [-1, 1]^2 at z = -3, gently waved, as an imported mesh.
std::unique_ptr<aiMesh> heightField(unsigned n)
{
    // The vertex, face and index arrays are allocated with new[] because aiMesh owns them and
    // frees them in its destructor.
    auto mesh = std::make_unique<aiMesh>();
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = (n + 1) * (n + 1);
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            const float u = float(i) / float(n), v = float(j) / float(n);
            // Row by row, n + 1 vertices to a row. The wave keeps z between -3.05 and -2.95.
            mesh->mVertices[j * (n + 1) + i]
                = aiVector3D(2.f * u - 1.f, 2.f * v - 1.f, -3.f + 0.05f * std::sin(17.f * u) * std::cos(11.f * v));
        }
    }
    mesh->mNumFaces = 2 * n * n;
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    unsigned f = 0;
    // Fills the next face. The counter advances only in the second statement, so both statements
    // write to the same face, and the calls below must number exactly mNumFaces.
    auto add = [&](unsigned a, unsigned b, unsigned c) {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f++].mIndices = new unsigned[3] { a, b, c };
    };
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            // The corners of one quad: a, b to its right, c above a, d above b. For n = 708 the
            // first quad is 0, 1, 709, 710. Its two triangles share the edge b-c and wind the same
            // way.
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            add(a, b, c);
            add(b, d, c);
        }
    }
    return mesh;
}

struct HoverScene
{
    // 708 quads a side give 2 * 708 * 708 = 1,002,528 triangles on 502,681 vertices.
    HoverScene()
        : source(heightField(708))
    {
        // Set before the collision mesh is built. The global pool belongs to the process, so the
        // limit stays in force for the benchmarks that follow.
        QThreadPool::globalInstance()->setMaxThreadCount(4);
        MaterialInfo material;
        // A plain pointer: the mesh remains owned by source, which is declared first and therefore
        // destroyed last.
        material.meshes.append(source.get());
        collision = std::make_unique<CollisionMesh>(QList<MaterialInfo> { material });
        shapeMaterial = material;

        entities.push_back(std::make_unique<ScopedEntity>(world));
        camera = entities.back()->ref();
        K7Renderer::setupCamera3D(*entities.back(), Viewer3D | Scene3D | Overlay3D);
        Camera& c = world.registry.get<Camera>(camera.entity);
        c.viewport = Eigen::AlignedBox2i(Eigen::Vector2i(0, 0), Eigen::Vector2i(256, 256));
        c.setProjection(K7Renderer::makePerspective(1.f, 1.f, 0.1f, 100.f));

        const Entity mesh = add(Scene3D, Eigen::Matrix4f::Identity());
        // The shape is owned by its handle, but it is given a plain pointer into collision, which
        // must therefore outlive the world's components. The order of the members ensures that.
        world.registry.emplace<Handle<CollisionShape3D>>(mesh,
            Handle<CollisionShape3D>::owned(
                std::make_unique<CollisionShapeMesh>(shapeMaterial, collision->materials()[0].get())));
        // Ten planes (even i) go to the overlay and nine to the scene, at z from -1 to -1.9, all
        // nearer the origin than the mesh around z = -3.
        for (int i = 0; i < 19; ++i) {
            const Entity gizmo = add(i % 2 ? Scene3D : Overlay3D,
                Eigen::Affine3f(Eigen::Translation3f(0.f, 0.f, -1.f - 0.05f * float(i))).matrix());
            world.registry.emplace<Handle<CollisionShape3D>>(gizmo,
                Handle<CollisionShape3D>::owned(
                    std::make_unique<CollisionShapePlane>(Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitZ())));
            // All 19 planes borrow the same object, so its counter covers every one of them.
            world.registry.emplace<Handle<InteractiveObject>>(gizmo, Handle<InteractiveObject>::borrowed(&object));
        }
    }

    Entity add(std::uint32_t bits, const Eigen::Matrix4f& placement)
    {
        // Held through a pointer, so the ScopedEntity stays where it is when the vector grows.
        entities.push_back(std::make_unique<ScopedEntity>(world));
        const Entity e = entities.back()->entity();
        world.registry.emplace<Mask>(e, bits);
        world.registry.emplace<Transform<>>(e).local = placement;
        return e;
    }

    std::unique_ptr<aiMesh> source;
    std::unique_ptr<CollisionMesh> collision;
    MaterialInfo shapeMaterial;
    World world;
    // Declared after world, so the scoped entities are destroyed while the world still exists.
    std::vector<std::unique_ptr<ScopedEntity>> entities;
    EntityRef camera;
    CountingObject object;
};

HoverScene& hoverScene()
{
    // Built on the first call and shared by both hover benchmarks, so that they query the same
    // scene. The call stands before the timed loops, which keeps the construction out of the
    // figures.
    static HoverScene scene;
    return scene;
}

// Close to the centre (128, 128) of the 256 x 256 viewport. Both hover benchmarks use it, so they
// pick at the same point.
const QPoint hoverPoint(131, 120);

void BM_HoverUpdate(benchmark::State& state)
{
    HoverScene& s = hoverScene();
    InteractiveViewportSystem system(s.world);
    QMouseEvent move(QEvent::MouseMove, QPointF(hoverPoint), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The same event is sent every time, so the pointer never moves between updates.
    for (auto _ : state)
        system.mouseMoveEvent(ViewerKind3D, &move);
    // A running total over the shared scene, not a count per iteration: it includes the library's
    // shorter trial runs. Zero would mean that no hover reached the object.
    state.counters["calls"] = double(s.object.calls);
}
BENCHMARK(BM_HoverUpdate)->Unit(benchmark::kMicrosecond);

void BM_HoverBarePickAll(benchmark::State& state)
{
    HoverScene& s = hoverScene();
    std::size_t hits = 0;
    for (auto _ : state) {
        // The result list is created and destroyed inside the loop, so its memory is part of the
        // floor.
        const auto results = CollisionSystem::pickAll(s.camera, hoverPoint, interactiveFilter(ViewerKind3D));
        hits = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_HoverBarePickAll)->Unit(benchmark::kMicrosecond);

struct KeyScene
{
    // The vector gets its full size here and never grows, because the handles below keep the
    // addresses of its elements.
    KeyScene()
        : objects(1000)
    {
        for (CountingObject& object : objects) {
            entities.push_back(std::make_unique<ScopedEntity>(world));
            const Entity e = entities.back()->entity();
            world.registry.emplace<Mask>(e, Scene3D);
            world.registry.emplace<Handle<InteractiveObject>>(e, Handle<InteractiveObject>::borrowed(&object));
        }
    }
    World world;
    std::vector<CountingObject> objects;
    // Declared last, so the entities go first, while the world and the borrowed objects are still
    // there.
    std::vector<std::unique_ptr<ScopedEntity>> entities;
};

void BM_KeyPressTo1000Entities(benchmark::State& state)
{
    // Static because the library calls this function several times with different iteration
    // counts; the 1,000 entities are then built only once.
    static KeyScene s;
    InteractiveViewportSystem system(s.world);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    for (auto _ : state)
        system.keyPressEvent(ViewerKind3D, &key);
    state.counters["firstObjectCalls"] = double(s.objects.front().calls);
}
BENCHMARK(BM_KeyPressTo1000Entities)->Unit(benchmark::kMicrosecond);

} // namespace

// No application object is needed for this main: the events are built on the stack and passed
// straight to the system, without an event loop.
BENCHMARK_MAIN();
