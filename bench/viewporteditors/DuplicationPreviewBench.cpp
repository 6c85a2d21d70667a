// Placing the duplicate dots of a radial symmetry with 16 copies on a 500k-triangle sphere: one update casts 32
// rays (a placement and a visibility ray per dot). Aim: within 1.3x of the same 32 nearest-hit queries made
// directly (the floor, measured in this run). A brute-force test of the same 32 rays against every triangle
// shows that the queries walk the collision tree.
#include "renderer/src/CameraMath.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CollisionMesh.h"
#include "renderer/src/CollisionShapeMesh.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "viewporteditors/src/DuplicationPreview.h"
#include "viewporteditors/tests/SphereMesh.h"

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <benchmark/benchmark.h>
#include <limits>
#include <vector>

namespace {

using namespace Qvx;

// Each copy costs a placement and a visibility ray, which makes the 32 rays.
constexpr unsigned kCopies = 16;

struct Scene
{
    // The initialisers depend on the member order: collision is built from the mesh, and shape
    // takes the first material of collision.
    Scene()
        : mesh(makeMesh(ViewportEditorsTest::sphereSpec(500, 500))) // 500 x 500 x 2 triangles
        , collision({ materialOf({ mesh.get() }) })
        , shape(std::make_shared<CollisionShapeMesh>(materialOf({ mesh.get() }, 1), collision.materials()[0].get()))
    {
        world.registry.emplace<ecs::Mask>(sphere.entity(), ecs::Scene3D | ecs::EditorPickFilter);
        world.registry.emplace<ecs::Transform<>>(sphere.entity());
        world.registry.emplace<ecs::Handle<CollisionShape3D>>(
            sphere.entity(), ecs::Handle<CollisionShape3D>::shared(shape));
        K7Renderer::setupCamera3D(camera, ecs::Viewer3D | ecs::Scene3D);
        ecs::Camera& component = world.registry.get<ecs::Camera>(camera.entity());
        // The view is 4 units across 200 pixels, or 0.02 per pixel. Cursor (117, 81) is 17 pixels
        // right of the centre and 19 above it, which gives (0.34, 0.38).
        component.setProjection(K7Renderer::makeOrthographic(-2.f, 2.f, -2.f, 2.f, 0.1f, 100.f));
        component.viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(200, 200));
        world.registry.get<ecs::Transform<>>(camera.entity()).local = Eigen::Affine3f(Eigen::Translation3f(0, 0, 10)).matrix();

        event.viewerKind = ecs::ViewerKind3D;
        event.camera = camera.ref();
        event.cursor = QPoint(117, 81); // over (0.34, 0.38) on the sphere's front
        event.toolPreviewVisible = true;
        step = Eigen::Matrix4f::Identity();
        // One step is 360 / 16 = 22.5 degrees about Y. Only the rotation part is filled, so the
        // step has no translation and 16 of them make a full turn.
        step.topLeftCorner<3, 3>() = Eigen::AngleAxisf(2.f * float(M_PI) / kCopies, Eigen::Vector3f::UnitY()).matrix();

        // The rays one update casts, for the floor and the brute-force test.
        const Eigen::Vector3f nearPoint = ecs::unproject(event.cursor, 0.f, event.camera).hnormalized();
        // Depth 0 and depth 1 under the cursor give the two ends of the view ray; hnormalized()
        // divides by w.
        const Eigen::Vector3f farPoint = ecs::unproject(event.cursor, 1.f, event.camera).hnormalized();
        Ray ray { nearPoint, (farPoint - nearPoint).normalized() };
        // The mesh stays where it is and the ray is turned back instead, by the inverse of one
        // step per copy.
        const Eigen::Matrix4f inverse = step.inverse();
        for (unsigned k = 0; k < kCopies; ++k) {
            // The ray is turned before it is stored, and the turns add up: copy 0 is one step away
            // (22.5 degrees) and copy 15 is a full turn, back at the cursor ray up to rounding.
            // The origin turns as a point, the direction by the rotation part only.
            ray.origin = (inverse * ray.origin.homogeneous()).hnormalized();
            ray.direction = (inverse.topLeftCorner<3, 3>() * ray.direction).eval();
            placementRays.push_back(ray);
            const auto hit = CollisionSystem::queryRayNearest(world, ray, CollisionSystem::allBits(64));
            // A miss aims at the world origin instead, so there is one visibility ray per copy in
            // any case and the floor can index both lists up to kCopies.
            const Eigen::Vector3f p = hit ? hit->surface.position : Eigen::Vector3f::Zero();
            // Starts at the unturned near point for every copy and aims at the point its placement
            // ray hit.
            visibilityRays.push_back(Ray { nearPoint, (p - nearPoint).normalized() });
        }
    }

    std::unique_ptr<aiMesh> mesh;
    CollisionMesh collision;
    std::shared_ptr<CollisionShapeMesh> shape;
    // Declared before the two scoped entities, which refer to it, so that it is destroyed after
    // them.
    ecs::World world;
    ecs::ScopedEntity sphere { world };
    ecs::ScopedEntity camera { world };
    ViewerAboutToDrawEvent event;
    Eigen::Matrix4f step;
    std::vector<Ray> placementRays, visibilityRays;
};

Scene& scene()
{
    // Built on first use and shared by the three benchmarks. Each fetches it before its loop, so
    // neither building the mesh nor the collision data is timed.
    static Scene instance;
    return instance;
}

void BM_DuplicationPreviewUpdate(benchmark::State& state)
{
    Scene& s = scene();
    DuplicationPreview preview(s.world);
    preview.update(kCopies, s.step, s.event); // the dots are made once
    for (auto _ : state) {
        preview.update(kCopies, s.step, s.event);
        benchmark::ClobberMemory();
    }
    // Counted after the loop, so it describes the last update. It shows whether the measured scene
    // really has visible dots, from 0 to 16.
    unsigned visible = 0;
    for (unsigned k = 0; k < kCopies; ++k)
        visible += preview.isSceneDotVisible(k) ? 1 : 0;
    state.counters["visible_dots"] = visible;
}
BENCHMARK(BM_DuplicationPreviewUpdate)->Unit(benchmark::kMicrosecond);

// The floor: the same 32 nearest-hit queries.
void BM_Floor32NearestRays(benchmark::State& state)
{
    Scene& s = scene();
    const CollisionSystem::MaskFilter filter = CollisionSystem::allBits(64);
    for (auto _ : state) {
        // The two queries of a copy use different filters: the placement ray takes the one the
        // scene used to find its hits, the visibility ray a default one.
        for (unsigned k = 0; k < kCopies; ++k) {
            benchmark::DoNotOptimize(CollisionSystem::queryRayNearest(s.world, s.placementRays[k], filter));
            benchmark::DoNotOptimize(
                CollisionSystem::queryRayNearest(s.world, s.visibilityRays[k], CollisionSystem::MaskFilter()));
        }
    }
}
BENCHMARK(BM_Floor32NearestRays)->Unit(benchmark::kMicrosecond);

// Every triangle against each of the 32 rays (Moller-Trumbore): what the queries cost without a tree.
void BM_BruteForce32Rays(benchmark::State& state)
{
    Scene& s = scene();
    const aiMesh& mesh = *s.mesh;
    // Copies a vertex into an Eigen vector, so the test below can use its cross and dot products.
    auto vertex = [&mesh](unsigned i) {
        return Eigen::Vector3f(mesh.mVertices[i].x, mesh.mVertices[i].y, mesh.mVertices[i].z);
    };
    std::vector<Ray> rays = s.placementRays;
    rays.insert(rays.end(), s.visibilityRays.begin(), s.visibilityRays.end());
    for (auto _ : state) {
        for (const Ray& ray : rays) {
            float nearest = std::numeric_limits<float>::max();
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                const unsigned* idx = mesh.mFaces[f].mIndices;
                const Eigen::Vector3f a = vertex(idx[0]), e1 = vertex(idx[1]) - a, e2 = vertex(idx[2]) - a;
                const Eigen::Vector3f p = ray.direction.cross(e2);
                const float det = e1.dot(p);
                // A determinant near zero means that the ray runs parallel to the triangle or that
                // the triangle has no area; dividing by it would give useless values. Either sign
                // passes, so triangles facing away are tested too.
                if (std::fabs(det) < 1e-12f)
                    continue;
                const Eigen::Vector3f t = ray.origin - a;
                const float u = t.dot(p) / det;
                // u is the weight of the second corner. Outside 0 to 1 the ray misses, and the
                // second cross product is saved.
                if (u < 0.f || u > 1.f)
                    continue;
                const Eigen::Vector3f q = t.cross(e1);
                const float v = ray.direction.dot(q) / det;
                // The sum matters as well: u = 0.7 and v = 0.4 are each in range, but 1.1 lies
                // beyond the edge opposite the first corner.
                if (v < 0.f || u + v > 1.f)
                    continue;
                const float d = e2.dot(q) / det;
                // Hits behind the origin are dropped. The direction has unit length, so d is a
                // distance; a ray that hits nothing keeps the largest float.
                if (d > 0.f && d < nearest)
                    nearest = d;
            }
            benchmark::DoNotOptimize(nearest);
        }
    }
}
// Milliseconds here, as one iteration makes up to 32 * 500,000 = 16 million triangle tests; the
// other two report microseconds.
BENCHMARK(BM_BruteForce32Rays)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
