// The high-to-low detail bake of a low UV sphere of 64 x 32 segments (3,968 triangles, poles as fans) from a
// high one of 1024 x 512 (1,046,528 triangles, radius 1.01):
// - Normal from mesh, world space, 2048 x 2048 without antialiasing (16 tiles): the whole bake through the bake
//   manager, and its stages: gathering and ray-scene build, the GPU sample maps of the 16 tiles, the strips of
//   the 16 tiles, the padding. Peer of the strips: a bare loop of single-ray intersections over the same rays,
//   read from the same sample maps, on the same pool and strips. Aim: the strips within 1.25 x of the peer.
// - Ambient occlusion from mesh at 1024 x 1024, 64 secondary rays: the strips against a peer that casts the same
//   primary rays and, per hit, the 64 table directions under a random rotation. Aim: within 1.35 x.
// Run under xvfb-run (the sample maps are drawn with OpenGL).
#include "baking/src/AOTraits.h"
#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/CounterVisitor.h"
#include "baking/src/DetailBakePlan.h"
#include "baking/src/DetailMapBaker.h"
#include "baking/src/GLMapBakerManager.h"
#include "baking/src/GeometryGrabVisitor.h"
#include "baking/src/LowPolyPasses.h"
#include "baking/src/MapPadding.h"
#include "baking/src/NormalTraits.h"
#include "baking/src/RayScene.h"
#include "baking/src/RaytraceTile.h"
#include "baking/src/Scene.h"
#include "baking/src/SecondaryRayTable.h"
#include "baking/src/TangentFrame.h"
#include "baking/tests/support/FakeBakingContext.h"
#include "baking/tests/support/SphereMesh.h"
#include "oglutils/src/OffscreenContext.h"

#include <QGuiApplication>
#include <QtConcurrent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace Qvx;
using namespace Qvx::Baking;

namespace {

// How far the search reaches on each side of the low surface. The spheres' radii differ by 0.01,
// so 0.05 finds the high one from anywhere on the low one, even from the middle of a flat face.
// The whole bake, the strips and the bare peer share this value, so their rays are equally long.
constexpr float kDistance = 0.05f;

// A UV sphere whose pole cells are single triangles (the collapsed ones dropped).
SceneMesh sphereMesh(int segments, int rings, float radius, const std::string& name)
{
    // The empty callbacks passed with each array below capture this pointer, so the arrays live
    // for as long as the mesh keeps a callback.
    const std::shared_ptr<test::UvSphere> s = test::uvSphere(segments, rings, radius);
    std::vector<std::uint32_t> kept;
    // Compares positions exactly rather than indices, since corners at a pole can be separate
    // vertices with their own UVs and still coincide.
    const auto same = [&](std::uint32_t a, std::uint32_t b) {
        return s->positions[3 * a] == s->positions[3 * b] && s->positions[3 * a + 1] == s->positions[3 * b + 1]
            && s->positions[3 * a + 2] == s->positions[3 * b + 2];
    };
    // A cell gives two triangles, and one of them collapses in each pole cell: 64 x 32 x 2 = 4,096
    // less 64 at either pole leaves 3,968.
    for (std::size_t i = 0; i < s->indices.size(); i += 3) {
        const std::uint32_t a = s->indices[i], b = s->indices[i + 1], c = s->indices[i + 2];
        if (!same(a, b) && !same(b, c) && !same(a, c))
            kept.insert(kept.end(), { a, b, c });
    }
    // Has to happen before setIndices takes the pointer and the count, because the assignment
    // replaces the contents of the array. The vertices are left as they were, so the kept indices
    // still fit.
    s->indices = kept;
    SceneMesh mesh(std::uint32_t(s->positions.size() / 3), name);
    mesh.setAttribute(Position, s->positions.data(), 3, [s] {});
    mesh.setAttribute(Normal, s->normals.data(), 3, [s] {});
    mesh.setAttribute(UV0, s->uvs.data(), 2, [s] {});
    mesh.setIndices(s->indices.data(), std::uint32_t(s->indices.size()), [s] {});
    mesh.setFlags(3);
    return mesh;
}

struct Spheres
{
    Scene low, high;
};

const Spheres& spheres()
{
    // Built on the first call and then kept until the program ends. The benchmarks call this ahead
    // of their loops to keep the mesh building out of the timing.
    static const Spheres s = [] {
        Spheres out;
        out.low.addMesh(sphereMesh(64, 32, 1.f, "low"));
        out.high.addMesh(sphereMesh(1024, 512, 1.01f, "high"));
        return out;
    }();
    return s;
}

// The gathered high-poly sphere and its ray scene, as the bake makes them.
struct Gathered
{
    // Four floats per vertex for the positions and three for the normals. The scene is the last
    // member, so it is destroyed before the arrays it was built from.
    std::vector<float> vertices, normals;
    std::vector<std::uint32_t> triangles;
    std::unique_ptr<RayScene> scene;
};

std::unique_ptr<Gathered> gather(const Scene& high)
{
    auto g = std::make_unique<Gathered>();
    // The high scene is visited twice: first to count, so that the arrays get their full size,
    // then to fill them through raw pointers. The arrays must not be resized after that.
    CounterVisitor counter;
    high.accept(counter);
    g->vertices.resize(4 * counter.vertices());
    g->normals.resize(3 * counter.vertices());
    g->triangles.resize(3 * counter.triangles());
    GeometryGrabVisitor grab(g->triangles.data(), g->vertices.data(), g->normals.data(), nullptr, nullptr, nullptr,
        nullptr, nullptr, NoColor, ColorGeneratorKind(0), 1, 0);
    high.accept(grab);
    // Comes before the scene is built, so that the scene and the index array later handed to the
    // strips describe the same triangles.
    rewindTriangles(g->triangles.data(), std::uint32_t(counter.triangles()), g->vertices.data(), g->normals.data());
    g->scene = std::make_unique<RayScene>(g->vertices.data(), std::uint32_t(counter.vertices()), g->triangles.data(),
        std::uint32_t(counter.triangles()));
    return g;
}

const Gathered& gathered()
{
    static const std::unique_ptr<Gathered> g = gather(spheres().high);
    return *g;
}

// The sample maps of every tile of a map, drawn once.
struct Tiles
{
    // Both lists run parallel, one entry per tile, row by row: tile (column, row) is at row *
    // columns + column.
    DetailTiling tiling;
    std::vector<SurfacePtr> positions, directions;
};

Tiles drawTiles(const QSize& size)
{
    Tiles t;
    t.tiling = detailTiling(size, 0);
    const QSize samples = t.tiling.tileSamples();
    for (int row = 0; row < t.tiling.rows; ++row)
        for (int column = 0; column < t.tiling.columns; ++column) {
            const QVector4D window = t.tiling.uvWindow(column, row);
            // Only the position map is allocated here. The direction map starts out empty and is
            // supplied by renderLowPolyNormals, which is given the sample size for it.
            SurfacePtr positions = newBakeOutput(samples), directions;
            renderLowPolyPositions(spheres().low, 0, QPoint(0, 0), window, positions);
            renderLowPolyNormals(spheres().low, samples, 0, false, QPoint(0, 0), window, {}, directions);
            t.positions.push_back(positions);
            t.directions.push_back(directions);
        }
    return t;
}

const Tiles& tiles(int size)
{
    // A std::map keeps its elements in place, so a reference handed out for one size stays valid
    // when another size is added. A size asked for the first time is drawn here, which needs the
    // OpenGL context current on the calling thread.
    static std::map<int, Tiles> cache;
    auto found = cache.find(size);
    if (found == cache.end())
        found = cache.emplace(size, drawTiles(QSize(size, size))).first;
    return found->second;
}

// Fills in what is the same for every tile; castTiles adds the two sample maps. The raw pointers
// lead into gathered(), which lives until the program ends.
RaytraceContext contextFor(const Tiles& t, const SurfacePtr& output)
{
    const Gathered& g = gathered();
    RaytraceContext c;
    c.output = output;
    c.scene = g.scene.get();
    c.outputSize[0] = output->width();
    c.outputSize[1] = output->height();
    c.sampleWidth = t.tiling.tileSamples().width();
    c.stripHeight = t.tiling.stripHeight;
    c.subSampling = 1;
    c.frontalDistance = kDistance;
    c.rearDistance = kDistance;
    c.indices = g.triangles.data();
    c.positions = g.vertices.data();
    c.normals = g.normals.data();
    return c;
}

template <class Traits> void castTiles(const Tiles& t, const SurfacePtr& output, const Traits& traits)
{
    RaytraceContext c = contextFor(t, output);
    MinMaxPair range;
    for (int row = 0; row < t.tiling.rows; ++row)
        for (int column = 0; column < t.tiling.columns; ++column) {
            // Must match the order in which drawTiles appended the maps: with four columns, column
            // 1 of row 2 is entry 9.
            const std::size_t k = std::size_t(row * t.tiling.columns + column);
            c.positionMap = t.positions[k];
            c.directionMap = t.directions[k];
            raytraceTile(c, t.tiling.tileOffset(column, row, output->pitch()), t.tiling.stripRows, TileProgress {},
                &range.min, &range.max, traits);
        }
}

// The same primary rays as the strips, each followed by `secondary` table directions under a random frame, with
// nothing done with the hits but counting them.
void castBare(const Tiles& t, const SecondaryRayTable* secondary, float maxDistance)
{
    const Gathered& g = gathered();
    const RayScene& scene = *g.scene;
    // Each strip counts in a local variable and adds it here once, so the threads do not contend
    // for the atomic on every ray.
    std::atomic<long long> hits { 0 };
    for (std::size_t k = 0; k < t.positions.size(); ++k) {
        const Surfaces::Surface& positions = *t.positions[k];
        const Surfaces::Surface& directions = *t.directions[k];
        const int width = positions.width();
        const int stripHeight = t.tiling.stripHeight;
        // Each item is the first row of a strip, and the strips share the global thread pool. The
        // call returns only when all are done, which keeps the captured references valid.
        QtConcurrent::blockingMap(t.tiling.stripRows, [&](std::int32_t first) {
            long long local = 0;
            BakeRay ray;
            BakeRay shadow;
            for (int y = first; y < first + stripHeight; ++y)
                for (int x = 0; x < width; ++x) {
                    const auto* p = reinterpret_cast<const float*>(positions.row(y)) + 4 * x;
                    // A zero fourth component marks a sample that the low mesh does not cover, so
                    // no ray is cast for it.
                    if (p[3] == 0.f)
                        continue;
                    const auto* s = reinterpret_cast<const float*>(directions.row(y)) + 4 * x;
                    // The map stores directions squeezed into 0..1; this brings them back to
                    // -1..1, so 0.5 becomes 0.
                    const float d[3] = { 2 * s[0] - 1, 2 * s[1] - 1, 2 * s[2] - 1 };
                    const float origin[3]
                        = { p[0] + d[0] * kDistance, p[1] + d[1] * kDistance, p[2] + d[2] * kDistance };
                    // The ray starts kDistance outside the low surface and runs inwards for twice
                    // that, covering both sides in one cast. From a point at radius 1 it starts at
                    // 1.05 and meets the high sphere after about 0.04 of its 0.1.
                    const float back[3] = { -d[0], -d[1], -d[2] };
                    ray.reset(origin, back, 0.f, 2 * kDistance);
                    scene.intersect(ray);
                    // A hit shortens tfar, so a ray still at its full length has missed.
                    if (!(2 * kDistance > ray.tfar()))
                        continue;
                    ++local;
                    if (!secondary)
                        continue;
                    const RTCRay& r = ray.rayHit.ray;
                    const float at[3]
                        = { r.org_x + r.tfar * r.dir_x, r.org_y + r.tfar * r.dir_y, r.org_z + r.tfar * r.dir_z };
                    // The table directions are turned about the low surface's outward direction,
                    // not the normal of the triangle that was hit. The table's third component
                    // runs along this axis, so (0, 0, 1) becomes the axis itself.
                    const float axis[3] = { d[0], d[1], d[2] };
                    float tangent[3], bitangent[3];
                    randomTangentFrame(axis, tangent, bitangent);
                    for (std::uint32_t i = 0; i < secondary->count; ++i) {
                        const float* e = secondary->direction(i);
                        const float dir[3] = { e[0] * tangent[0] + e[1] * bitangent[0] + e[2] * axis[0],
                            e[0] * tangent[1] + e[1] * bitangent[1] + e[2] * axis[1],
                            e[0] * tangent[2] + e[1] * bitangent[2] + e[2] * axis[2] };
                        // The small start distance keeps the ray from hitting the surface it
                        // leaves.
                        shadow.reset(at, dir, 1e-5f, maxDistance);
                        scene.intersect(shadow);
                        local += maxDistance > shadow.tfar() ? 1 : 0;
                    }
                }
            hits += local;
        });
    }
    // Using the total keeps the compiler from dropping the loops as work without a result.
    benchmark::DoNotOptimize(hits.load());
}

void BM_NormalWholeBake(benchmark::State& state)
{
    spheres();
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    std::unique_ptr<AbstractMapBaker> owner(manager.createBaker("GLMapBakerManager.NormalFromDetail"));
    auto* baker = qobject_cast<DetailMapBaker*>(owner.get());
    baker->initProperties();
    const QSharedPointer<BakerProperties> bag = baker->properties();
    bag->setValue("AbstractMapBaker.OutputSize", QSize(11, 11)); // 2048 = 2^11
    bag->setValue("ResultType", 0);
    // The same reach as the separately timed strips, so that the stages can be set against the
    // whole.
    bag->setValue("MaxHeight", double(kDistance));
    bag->setValue("MaxDepth", double(kDistance));
    bag->setValue("RelativeScale", false);
    test::FakeBakingContext context;
    for (auto _ : state)
        if (!manager.bakeDetail(&context, baker, &spheres().low, &spheres().high, nullptr))
            state.SkipWithError("the bake failed");
}

void BM_NormalGatherAndScene(benchmark::State& state)
{
    spheres();
    // The result is a temporary, so freeing the arrays and the scene is timed as well.
    for (auto _ : state)
        benchmark::DoNotOptimize(gather(spheres().high));
}

void BM_NormalSampleMaps(benchmark::State& state)
{
    spheres();
    // Calls drawTiles directly, since tiles() would return its cached maps after the first
    // iteration.
    for (auto _ : state)
        benchmark::DoNotOptimize(drawTiles(QSize(2048, 2048)).positions.size());
}

void BM_NormalStrips(benchmark::State& state)
{
    // Maps, ray scene and output are made ahead of the loop, which leaves only the casting in the
    // timing.
    const Tiles& t = tiles(2048);
    gathered();
    const SurfacePtr output = newBakeOutput(QSize(2048, 2048));
    for (auto _ : state)
        castTiles(t, output, NormalTraits {});
}

void BM_NormalPeer(benchmark::State& state)
{
    const Tiles& t = tiles(2048);
    gathered();
    // Without a table castBare stops after the primary ray, so the maximum distance is not read.
    for (auto _ : state)
        castBare(t, nullptr, 0.f);
}

void BM_NormalPadding(benchmark::State& state)
{
    const Tiles& t = tiles(2048);
    gathered();
    const SurfacePtr cast = newBakeOutput(QSize(2048, 2048));
    // The strips run once. The padding changes its surface in place, so every iteration starts
    // from a fresh copy of this result, made while the timer is paused.
    castTiles(t, cast, NormalTraits {});
    for (auto _ : state) {
        state.PauseTiming();
        SurfacePtr output = newBakeOutput(QSize(2048, 2048));
        // Copies whole rows including any filler bytes, which relies on both surfaces having the
        // same pitch; they are made by the same call at the same size.
        std::memcpy(output->data(), cast->data(), std::size_t(cast->pitch()) * 2048);
        state.ResumeTiming();
        dilateAndDiffuse(16, true, output);
    }
}

const SecondaryRayTable& aoTable()
{
    // One table for the strips and the peer, so both cast the same 64 directions. It is static
    // because the traits keep only a pointer to it.
    static const SecondaryRayTable table = [] {
        SecondaryRayTable t;
        buildSecondaryRayTable(t, 1, 180.f, 64);
        return t;
    }();
    return table;
}

void BM_AOStrips(benchmark::State& state)
{
    const Tiles& t = tiles(1024);
    gathered();
    const SurfacePtr output = newBakeOutput(QSize(1024, 1024));
    AOTraits traits;
    traits.rayTable = &aoTable();
    // These two limits repeat the peer's: castBare starts its secondary rays at 1e-5 and BM_AOPeer
    // passes 0.5. Change them together, or the two no longer do the same work.
    traits.minOccluderDistance = 1e-5f;
    traits.maxOccluderDistance = 0.5f;
    for (auto _ : state)
        castTiles(t, output, traits);
}

void BM_AOPeer(benchmark::State& state)
{
    const Tiles& t = tiles(1024);
    gathered();
    for (auto _ : state)
        castBare(t, &aoTable(), 0.5f);
}

} // namespace

// Real time is used because the strips run on pool threads, whose work the main thread's CPU time
// would miss.
BENCHMARK(BM_NormalWholeBake)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_NormalGatherAndScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_NormalSampleMaps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_NormalStrips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_NormalPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_NormalPadding)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_AOStrips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_AOPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // An empty list of bakers is taken to mean that no usable context could be made. The
    // application object has to exist before this first use of the manager.
    if (GLMapBakerManager::instance().bakerIds().isEmpty()) {
        std::fprintf(stderr, "no OpenGL 3.3 context: run under xvfb-run\n");
        return 1;
    }
    // The manager's context stays current on this thread for the sample-map stages.
    GLMapBakerManager::instance().context()->makeCurrent();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
