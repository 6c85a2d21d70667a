// The collision trees of a painted mesh: building both spaces (positions and UV layout) and the queries that
// picking and painting make of them, against Embree 3 on the same triangles in the same run.
//
// The meshes are height fields with UVs, tessellated to ~100k and ~1M triangles. Aims (1M triangles): both
// spaces built in <= 1.5 s on 4 pool threads and within 5x of Embree's commit at medium quality; nearest-hit
// camera rays on one thread within 5x of rtcIntersect1 and >= 2 M rays/s; UV point queries >= 5 M/s.
#include "engines/collision/tests/EmbreeScene.h"
#include "renderer/src/CollisionMesh.h"
#include "renderer/src/MeshQueries.h"

#include <QThreadPool>
#include <assimp/mesh.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace {

using namespace Qvx;

// A grid of n x n quads over [0, 1]^2, lifted by a few waves, as an imported mesh; UVs follow the grid.
std::unique_ptr<aiMesh> heightField(unsigned n)
{
    auto mesh = std::make_unique<aiMesh>();
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = (n + 1) * (n + 1);
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
    mesh->mNumUVComponents[0] = 2;
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            const float u = float(i) / float(n), v = float(j) / float(n);
            const float h = 0.05f * std::sin(17.f * u) * std::cos(11.f * v) + 0.02f * std::sin(53.f * (u + v));
            mesh->mVertices[j * (n + 1) + i] = aiVector3D(u, v, h);
            mesh->mTextureCoords[0][j * (n + 1) + i] = aiVector3D(u, v, 0.f);
        }
    }
    mesh->mNumFaces = 2 * n * n;
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    unsigned f = 0;
    auto add = [&](unsigned a, unsigned b, unsigned c) {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f++].mIndices = new unsigned[3] { a, b, c };
    };
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            add(a, b, c);
            add(b, d, c);
        }
    }
    return mesh;
}

QList<MaterialInfo> materialsOf(const aiMesh* mesh)
{
    MaterialInfo material;
    material.meshes.append(mesh);
    return { material };
}

unsigned gridFor(benchmark::State& state)
{
    return unsigned(state.range(0));
}

// Meshes and their built trees, made once per size.
struct Prepared
{
    explicit Prepared(unsigned n)
        : source(heightField(n))
        , mesh(std::make_unique<CollisionMesh>(materialsOf(source.get())))
    {
    }
    // The triangles and positions the trees were built over, which Embree gets too.
    const MeshOptStruct& material() const { return *mesh->materials()[0]; }

    std::unique_ptr<aiMesh> source;
    std::unique_ptr<CollisionMesh> mesh;
};

Prepared& prepared(unsigned n)
{
    static std::map<unsigned, std::unique_ptr<Prepared>> cache;
    auto& entry = cache[n];
    if (!entry)
        entry = std::make_unique<Prepared>(n);
    return *entry;
}

std::unique_ptr<EmbreeScene> embreeOver(const MeshOptStruct& material, const char* config = nullptr)
{
    return std::make_unique<EmbreeScene>(material.space3D.vertices.data(), unsigned(material.space3D.vertices.size()),
        material.triangles.data(), unsigned(material.triangles.size()), RTC_BUILD_QUALITY_MEDIUM, config);
}

// Camera rays from above at a slant: through random points of the surface (arg 1 = 0), or the rays of a
// 64 x 64 pixel patch in scan order, as a brush footprint or a picking drag casts them (arg 1 = 1).
struct Rays
{
    Rays(std::size_t count, bool coherent)
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> at(0.02f, 0.98f);
        for (std::size_t i = 0; i < count; ++i) {
            const Eigen::Vector3f target = coherent
                ? Eigen::Vector3f(0.4f + 0.1f * float(i % 64) / 64.f, 0.4f + 0.1f * float(i / 64 % 64) / 64.f, 0.f)
                : Eigen::Vector3f(at(random), at(random), 0.f);
            const Eigen::Vector3f origin(0.5f, -0.5f, 1.5f);
            origins.push_back(origin);
            directions.push_back((target - origin).normalized());
        }
    }
    std::vector<Eigen::Vector3f> origins, directions;
};

void BM_BuildBothSpaces(benchmark::State& state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(4);
    const std::unique_ptr<aiMesh> source = heightField(gridFor(state));
    std::uint64_t estimate = 0, bytes = 0;
    for (auto _ : state) {
        // Includes copying the triangles and vertices out of the imported mesh, as every build does.
        const auto start = std::chrono::steady_clock::now();
        CollisionMesh mesh(materialsOf(source.get()));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        estimate = mesh.memorySize();
        bytes = mesh.materials()[0]->treeBytes();
    }
    state.counters["triangles"] = double(source->mNumFaces);
    state.counters["memoryEstimate"] = double(estimate);
    state.counters["treeBytes"] = double(bytes);
}
BENCHMARK(BM_BuildBothSpaces)->Arg(224)->Arg(708)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_EmbreeCommitMedium(benchmark::State& state)
{
    const MeshOptStruct& material = prepared(gridFor(state)).material();
    for (auto _ : state) {
        // Four build threads, as the collision mesh gets.
        const auto scene = embreeOver(material, "threads=4");
        const auto start = std::chrono::steady_clock::now();
        scene->commit();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_EmbreeCommitMedium)->Arg(224)->Arg(708)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_NearestRay(benchmark::State& state)
{
    const MeshOptStruct& material = prepared(gridFor(state)).material();
    const Rays rays(4096, state.range(1) != 0);
    MeshRayQuery query(material);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto hit = query.query(rays.origins[i], rays.directions[i]);
        hits += hit ? 1 : 0;
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hitRatio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_NearestRay)->ArgsProduct({ { 224, 708 }, { 0, 1 } });

void BM_EmbreeIntersect1(benchmark::State& state)
{
    const auto scene = embreeOver(prepared(gridFor(state)).material());
    scene->commit();
    const Rays rays(4096, state.range(1) != 0);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Opcode::Point o { rays.origins[i].x(), rays.origins[i].y(), rays.origins[i].z() };
        const Opcode::Point d { rays.directions[i].x(), rays.directions[i].y(), rays.directions[i].z() };
        hits += scene->intersect(o, d) ? 1 : 0;
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hitRatio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_EmbreeIntersect1)->ArgsProduct({ { 224, 708 }, { 0, 1 } });

// 4,096 random UV points (stroke = false), or the dabs of a stroke: a spiral in small steps.
std::vector<Eigen::Vector2f> uvPoints(bool stroke)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> at(0.f, 1.f);
    std::vector<Eigen::Vector2f> points;
    for (int k = 0; k < 4096; ++k) {
        const float a = 0.01f * float(k);
        points.push_back(stroke
                ? Eigen::Vector2f(0.5f + 0.0001f * float(k) * std::cos(a), 0.5f + 0.0001f * float(k) * std::sin(a))
                : Eigen::Vector2f(at(random), at(random)));
    }
    return points;
}

void BM_UvPoint(benchmark::State& state)
{
    const MeshOptStruct& material = prepared(gridFor(state)).material();
    // Random points (arg 1 = 0), or the dabs of a stroke (arg 1 = 1).
    const std::vector<Eigen::Vector2f> points = uvPoints(state.range(1) != 0);
    MeshUvPointQuery query(material);
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        found += query.query(points[i]).size();
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["recordsPerQuery"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_UvPoint)->ArgsProduct({ { 224, 708 }, { 0, 1 } });

// The same points as BM_UvPoint, answered in batches of arg 2 points; items are points.
void BM_UvPointBatch(benchmark::State& state)
{
    const MeshOptStruct& material = prepared(gridFor(state)).material();
    const std::vector<Eigen::Vector2f> points = uvPoints(state.range(1) != 0);
    const auto batch = std::uint32_t(state.range(2));
    MeshUvPointQuery query(material);
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const MeshUvPointQuery::BatchRecords records = query.query(points.data() + i, batch);
        for (std::size_t p = 0; p < records.size(); ++p)
            found += records[p].size();
        i = (i + batch) & 4095;
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(batch));
    state.counters["recordsPerQuery"] = double(found) / double(state.iterations() * std::int64_t(batch));
}
BENCHMARK(BM_UvPointBatch)->ArgsProduct({ { 224, 708 }, { 0, 1 }, { 16, 256 } });

} // namespace

BENCHMARK_MAIN();
