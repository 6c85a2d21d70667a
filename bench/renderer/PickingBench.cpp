// Picking in a world of 100,000 masked entities of which 1,000 are pickable 3D planes and the rest 2D items: the
// ray query walks the smallest of its three pools, so it should cost about what a loop over a plain array of the same
// 1,000 planes costs (one inverse and one plane test each, hits sorted by distance). Also: publishing one event to 20
// handlers.
#include "renderer/src/CollisionShapePlane.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Qvx;
using namespace Qvx::ecs;

constexpr int entityCount = 100000;
constexpr int pickableCount = 1000;

struct PickScene
{
    PickScene()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> offset(-1.f, 1.f);
        entities.reserve(entityCount);
        for (int i = 0; i < entityCount; ++i) {
            entities.push_back(std::make_unique<ScopedEntity>(world));
            const Entity entity = entities.back()->entity();
            const Eigen::Matrix4f placement
                = (Eigen::Translation3f(offset(random), offset(random), -10.f - 10.f * offset(random))
                    * Eigen::AngleAxisf(0.3f * offset(random), Eigen::Vector3f::UnitX()))
                      .matrix();
            // Every entity has a mask; every hundredth is a pickable 3D plane, the others are 2D items that the
            // ray query must not walk.
            world.registry.emplace<Mask>(entity, Scene3D);
            if (i % (entityCount / pickableCount) != 0) {
                world.registry.emplace<Transform2D>(entity);
            } else {
                world.registry.emplace<Transform<>>(entity).local = placement;
                const Eigen::Vector3f normal(0.1f * offset(random), 0.1f * offset(random), 1.f);
                world.registry.emplace<Handle<CollisionShape3D>>(entity,
                    Handle<CollisionShape3D>::owned(
                        std::make_unique<CollisionShapePlane>(Eigen::Vector3f::Zero(), normal)));
                plainPlacements.push_back(placement);
                plainPlanes.push_back(std::make_unique<CollisionShapePlane>(Eigen::Vector3f::Zero(), normal));
            }
        }
    }

    World world;
    std::vector<std::unique_ptr<ScopedEntity>> entities;
    // The same planes in plain arrays (shapes are not copyable, so they sit behind pointers as in the world).
    std::vector<Eigen::Matrix4f> plainPlacements;
    std::vector<std::unique_ptr<CollisionShapePlane>> plainPlanes;
};

PickScene& scene()
{
    static PickScene instance;
    return instance;
}

const Ray benchRay { Eigen::Vector3f(0.1f, -0.2f, 5.f), Eigen::Vector3f(0.f, 0.f, -1.f) };

void BM_QueryRayWorld(benchmark::State& state)
{
    PickScene& s = scene();
    const CollisionSystem::MaskFilter filter = CollisionSystem::allBits(Scene3D);
    std::size_t hits = 0;
    for (auto _ : state) {
        const auto results = CollisionSystem::queryRay(s.world, benchRay, filter);
        hits = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_QueryRayWorld)->Unit(benchmark::kMicrosecond);

// The same work over a plain array: inverse, local ray, plane test, world distance, sort.
void BM_QueryRayPlainArray(benchmark::State& state)
{
    PickScene& s = scene();
    std::size_t hits = 0;
    for (auto _ : state) {
        std::vector<float> distances;
        for (std::size_t i = 0; i < s.plainPlanes.size(); ++i) {
            const Eigen::Matrix4f& placement = s.plainPlacements[i];
            const Eigen::Matrix4f inverse = placement.inverse();
            Ray local;
            local.origin = (inverse * benchRay.origin.homogeneous()).head<3>();
            local.direction = inverse.topLeftCorner<3, 3>() * benchRay.direction;
            if (const auto hit = s.plainPlanes[i]->intersect(local)) {
                const Eigen::Vector3f worldHit = (placement * hit->position.homogeneous()).head<3>();
                distances.push_back((worldHit - benchRay.origin).norm());
            }
        }
        std::sort(distances.begin(), distances.end());
        hits = distances.size();
        benchmark::DoNotOptimize(distances.data());
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_QueryRayPlainArray)->Unit(benchmark::kMicrosecond);

struct Listener
{
    void onRedraw(const RedrawEvent& event) { sum += event.viewerKind; }
    int sum = 0;
};

void BM_Publish20Handlers(benchmark::State& state)
{
    World world;
    std::vector<Listener> listeners(20);
    std::vector<ScopedEventConnection> connections;
    for (Listener& listener : listeners)
        connections.push_back(
            ScopedEventConnection::connect<RedrawEvent, &Listener::onRedraw>(world.dispatcher, &listener));
    for (auto _ : state) {
        world.dispatcher.publish(RedrawEvent { 2 });
        benchmark::ClobberMemory();
    }
    state.counters["nsPerHandler"] = benchmark::Counter(
        double(state.iterations()) * 20, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Publish20Handlers);

} // namespace

BENCHMARK_MAIN();
