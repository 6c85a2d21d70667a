// The mesh analysis of the curvature bakes on a closed subdivided sphere of 1,002,528 faces made in code:
// - DirectedEdgeStructure::build with its sanity check, against a bare pass that inserts the same 3,007,584
//   directed edges into a reserved boost::unordered_map and looks each reverse key up once (the build's own
//   hash work). Aim: the build within 3 x of the bare pass.
// - MeanCurvatureKernel over every vertex on the global pool against the same blocks on one thread. Aim: the
//   pool at least 0.6 x the core count faster.
#include "baking/src/DirectedEdgeMap.h"
#include "baking/src/DirectedEdgeStructure.h"
#include "baking/src/MeanCurvatureKernel.h"
#include "baking/tests/support/AlignedMesh.h"
#include "baking/tests/support/SphereMesh.h"

#include <QThreadPool>
#include <benchmark/benchmark.h>

using namespace Qvx;

namespace {

const test::IndexedMesh& sphere()
{
    static const test::IndexedMesh mesh = test::subdividedSphere(354);
    return mesh;
}

std::vector<float> outwardNormals(const test::IndexedMesh& mesh)
{
    std::vector<float> normals;
    normals.reserve(3 * std::size_t(mesh.vertexCount()));
    for (std::size_t i = 0; i < mesh.positions.size(); i += 4)
        normals.insert(normals.end(), { mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2] });
    return normals;
}

void BM_DirectedEdgeBuild(benchmark::State& state)
{
    const test::IndexedMesh& mesh = sphere();
    for (auto _ : state) {
        state.PauseTiming();
        auto arrays = std::make_unique<test::AlignedMesh>(mesh.positions, mesh.faces);
        Baking::DirectedEdgeStructure edges;
        state.ResumeTiming();
        arrays->build(edges);
        benchmark::DoNotOptimize(edges.halfEdges().data());
        state.PauseTiming();
        arrays.reset();
        state.ResumeTiming();
    }
    state.counters["faces"] = double(mesh.faceCount());
}

void BM_BareEdgeMap(benchmark::State& state)
{
    const test::IndexedMesh& mesh = sphere();
    for (auto _ : state) {
        Baking::DirectedEdgeMap map;
        map.max_load_factor(1.0f);
        map.reserve(mesh.faces.size());
        for (std::uint32_t f = 0; f < mesh.faceCount(); ++f) {
            const std::uint32_t* c = &mesh.faces[3 * std::size_t(f)];
            for (int k = 0; k < 3; ++k)
                map.emplace(Baking::EdgeKey { c[k], c[(k + 1) % 3] }, Baking::EdgeEntry { f, -1 });
        }
        std::size_t twins = 0;
        for (std::uint32_t f = 0; f < mesh.faceCount(); ++f) {
            const std::uint32_t* c = &mesh.faces[3 * std::size_t(f)];
            for (int k = 0; k < 3; ++k)
                twins += map.count(Baking::EdgeKey { c[(k + 1) % 3], c[k] });
        }
        benchmark::DoNotOptimize(twins);
    }
}

struct CurvatureInput
{
    std::unique_ptr<test::AlignedMesh> mesh;
    Baking::DirectedEdgeStructure edges;
    std::vector<float> output;
};

CurvatureInput& curvatureInput()
{
    static CurvatureInput input = [] {
        CurvatureInput in;
        in.mesh = std::make_unique<test::AlignedMesh>(sphere().positions, sphere().faces, outwardNormals(sphere()));
        in.mesh->build(in.edges);
        in.output.resize(in.mesh->vertexCount);
        return in;
    }();
    return input;
}

void BM_MeanCurvaturePool(benchmark::State& state)
{
    CurvatureInput& in = curvatureInput();
    const Baking::MeanCurvatureKernel kernel(
        in.output.data(), in.mesh->positions, in.mesh->vertexCount, in.mesh->normals, in.edges);
    for (auto _ : state)
        kernel.run();
    state.counters["threads"] = double(QThreadPool::globalInstance()->maxThreadCount());
}

void BM_MeanCurvatureOneThread(benchmark::State& state)
{
    CurvatureInput& in = curvatureInput();
    const Baking::MeanCurvatureKernel kernel(
        in.output.data(), in.mesh->positions, in.mesh->vertexCount, in.mesh->normals, in.edges);
    const std::vector<std::uint32_t> starts = kernel.blockStarts();
    for (auto _ : state)
        for (std::uint32_t start : starts)
            kernel(start);
}

} // namespace

BENCHMARK(BM_DirectedEdgeBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareEdgeMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeanCurvaturePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeanCurvatureOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
