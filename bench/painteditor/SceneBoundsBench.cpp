// The refit of the 3D views' scene bounds in a frame's preparation over 10,000 renderable entities whose
// transforms chain to depth 2 (entity -> group -> root), against the same box transforms over a flat array of
// boxes and their three matrices (the arithmetic alone), with the allocations of each refit counted.

#include "../common/AllocationCounter.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/tests/BoxRenderable.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>
#include <vector>

namespace Qvx {
namespace {

// Parents are picked by remainder: entity 1234 goes under group 34 and that under root 4. The
// counts divide evenly, so a group holds 100 entities and a root 10 groups.
constexpr int kEntities = 10000;
constexpr int kGroups = 100;
constexpr int kRoots = 10;

Eigen::Matrix4f placement(int i)
{
    Eigen::Affine3f m = Eigen::Translation3f(float(i % 37), float(i % 11) * 0.5f, -float(i % 7))
        * Eigen::AngleAxisf(0.01f * float(i), Eigen::Vector3f::UnitZ()) * Eigen::Scaling(1.f + 0.001f * float(i));
    return m.matrix();
}

// The size is fixed at 1 x 2 x 0.5 and only the corner varies: index 14 gives the box from (-5, 2,
// 2) to (-4, 4, 2.5).
Eigen::AlignedBox3f boxOf(int i)
{
    const Eigen::Vector3f low(float(i % 13) - 6.f, float(i % 5) - 2.f, float(i % 3));
    return Eigen::AlignedBox3f(low, low + Eigen::Vector3f(1.f, 2.f, 0.5f));
}

struct Scene
{
    ecs::World world;
    // Held by pointer because the world's handles keep the address of each renderable, which must
    // not move when the vector grows.
    std::vector<std::unique_ptr<test::BoxRenderable>> renderables;

    Scene()
    {
        std::vector<ecs::Entity> roots;
        std::vector<ecs::Entity> groups;
        for (int r = 0; r < kRoots; ++r) {
            roots.push_back(world.registry.create());
            world.registry.emplace<ecs::Transform3D>(roots.back()).local = placement(r + 1000);
        }
        for (int g = 0; g < kGroups; ++g) {
            groups.push_back(world.registry.create());
            auto& t = world.registry.emplace<ecs::Transform3D>(groups.back());
            // Scales multiply down the chain: root 0 has 1 + 1.000 = 2, group 0 has 1 + 2.000 = 3
            // and entity 0 has 1, so the box of entity 0 ends up 6 times as large.
            t.local = placement(g + 2000);
            t.parent = ecs::EntityRef { &world, roots[size_t(g % kRoots)] };
        }
        for (int i = 0; i < kEntities; ++i) {
            renderables.push_back(std::make_unique<test::BoxRenderable>(boxOf(i)));
            const ecs::Entity entity = world.registry.create();
            world.registry.emplace<ecs::Mask>(entity);
            // The handle only borrows, since the vector owns the renderable.
            world.registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
                entity, ecs::Handle<K7Renderer::Renderable>::borrowed(renderables.back().get()));
            auto& t = world.registry.emplace<ecs::Transform3D>(entity);
            t.local = placement(i);
            t.parent = ecs::EntityRef { &world, groups[size_t(i % kGroups)] };
        }
    }
};

void BM_SceneBoundsRefit(benchmark::State& state)
{
    Scene scene;
    long long allocations = 0;
    for (auto _ : state) {
        // Taking the difference of a running count around the call alone leaves out the
        // allocations of building the scene and of the benchmark loop.
        const long long before = Bench::allocationCount();
        Eigen::AlignedBox3f box = PaintViewerCore::sceneBounds(scene.world);
        allocations += Bench::allocationCount() - before;
        benchmark::DoNotOptimize(box);
    }
    state.counters["allocations/refit"] = double(allocations) / double(state.iterations());
    state.counters["entities"] = kEntities;
}

// The floor: each box through root x group x local (centre and half extents), over plain arrays.
void BM_FlatArrayBoxTransforms(benchmark::State& state)
{
    struct Entry
    {
        Eigen::AlignedBox3f box;
        Eigen::Matrix4f local;
        // The root needs no field, as it follows from the group: group 34 belongs to root 34 % 10
        // = 4, the same rule as in Scene.
        int group;
    };
    std::vector<Entry> entries;
    std::vector<Eigen::Matrix4f> groups;
    std::vector<Eigen::Matrix4f> roots;
    for (int r = 0; r < kRoots; ++r)
        roots.push_back(placement(r + 1000));
    for (int g = 0; g < kGroups; ++g)
        groups.push_back(placement(g + 2000));
    for (int i = 0; i < kEntities; ++i)
        entries.push_back({ boxOf(i), placement(i), i % kGroups });
    for (auto _ : state) {
        // Starts as a cube from -10 to 10 instead of empty, so the result contains that cube
        // whatever the entries hold.
        Eigen::AlignedBox3f box(Eigen::Vector3f::Constant(-10.f), Eigen::Vector3f::Constant(10.f));
        for (const Entry& e : entries) {
            // Local applies first, then group, then root. The root and group product is formed
            // anew for each entry and not kept per group, so a box costs two matrix products.
            const Eigen::Matrix4f m = (roots[size_t(e.group % kRoots)] * groups[size_t(e.group)]) * e.local;
            const Eigen::Vector3f centre = m.topLeftCorner<3, 3>() * e.box.center() + m.topRightCorner<3, 1>();
            // The absolute values give the half extents of the smallest axis-aligned box around
            // the turned one without visiting its eight corners. A quarter turn about z takes
            // (0.5, 1, 0.25) to (1, 0.5, 0.25).
            const Eigen::Vector3f half = m.topLeftCorner<3, 3>().cwiseAbs() * (e.box.sizes() * 0.5f);
            box.extend(Eigen::AlignedBox3f(centre - half, centre + half));
        }
        benchmark::DoNotOptimize(box);
    }
}

BENCHMARK(BM_SceneBoundsRefit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatArrayBoxTransforms)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Qvx

BENCHMARK_MAIN();
