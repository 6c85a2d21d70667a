// Mesh stamps on a 100,352-triangle grid mesh: streaming each stamp's triangles (128 of them, a patch of
// 8 x 8 cells that walks over the mesh) into the element ring with the block marking, against a memcpy of the
// same index bytes (aim: at least 50 M triangles a second on one core); and a stamp that repeats the cached
// list of the stamp before it (aim: at most 50 ns). Run under xvfb-run.
#include "GlBenchMain.h"
#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"
#include "paintengine/src/strokes/EngineStampTriangles.h"
#include "paintengine/src/strokes/EngineStampsTriangleQueue.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;

namespace {

constexpr uint32_t kCells = 224; // 2 x 224 x 224 = 100,352 triangles
constexpr uint32_t kPatch = 8;

std::unique_ptr<EngineMeshBuffers> gridMesh()
{
    std::vector<EngineMeshVertex> vertices;
    for (uint32_t y = 0; y <= kCells; ++y)
        for (uint32_t x = 0; x <= kCells; ++x) {
            EngineMeshVertex v;
            v.position[0] = v.uv[0] = float(x) / kCells;
            v.position[1] = v.uv[1] = float(y) / kCells;
            vertices.push_back(v);
        }
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < kCells; ++y)
        for (uint32_t x = 0; x < kCells; ++x) {
            const uint32_t a = y * (kCells + 1) + x;
            indices.insert(indices.end(), { a, a + 1, a + kCells + 2, a, a + kCells + 2, a + kCells + 1 });
        }
    return std::make_unique<EngineMeshBuffers>(std::move(vertices), std::move(indices));
}

// The triangles of the patches along a diagonal walk, one list per stamp.
std::vector<std::vector<uint32_t>> stampLists()
{
    std::vector<std::vector<uint32_t>> lists;
    for (uint32_t s = 0; s + kPatch <= kCells; ++s) {
        std::vector<uint32_t> list;
        for (uint32_t y = s; y < s + kPatch; ++y)
            for (uint32_t x = s / 2; x < s / 2 + kPatch; ++x) {
                list.push_back(2 * (y * kCells + x));
                list.push_back(2 * (y * kCells + x) + 1);
            }
        lists.push_back(std::move(list));
    }
    return lists;
}

struct Scene
{
    Scene()
        : mesh(gridMesh())
        , geometry(*mesh)
        , binding(geometry.elementStream())
        , lists(stampLists())
    {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        mask.columns = mask.rows = 512;
        mask.shift = 4;
        mask.init();
    }
    ~Scene()
    {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
    }
    GLuint vao = 0;
    std::unique_ptr<EngineMeshBuffers> mesh;
    EngineMeshStampGeometry geometry;
    EngineStampsElementStream binding;
    std::vector<std::vector<uint32_t>> lists;
    EngineStampsCoverageMask mask;
};

void BM_WriteStampTrianglesWithMarking(benchmark::State& state)
{
    Scene scene;
    size_t i = 0;
    int64_t triangles = 0;
    for (auto _ : state) {
        const std::vector<uint32_t>& list = scene.lists[i++ % scene.lists.size()];
        benchmark::DoNotOptimize(
            writeStampTriangles(scene.binding, scene.geometry, list.data(), uint32_t(list.size()), &scene.mask));
        triangles += int64_t(list.size());
    }
    state.SetItemsProcessed(triangles);
    glFinish();
}

void BM_MemcpyOfTheSameIndexBytes(benchmark::State& state)
{
    Scene scene;
    std::vector<uint32_t> out(3 * 2 * kPatch * kPatch);
    const uint32_t* indices = scene.mesh->indices().data();
    size_t i = 0;
    int64_t triangles = 0;
    for (auto _ : state) {
        const std::vector<uint32_t>& list = scene.lists[i++ % scene.lists.size()];
        // The patch rows are contiguous runs of triangles in the index copy.
        for (size_t row = 0; row < kPatch; ++row)
            std::memcpy(out.data() + row * 6 * kPatch, indices + 3 * size_t(list[row * 2 * kPatch]), 24 * kPatch);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        triangles += int64_t(list.size());
    }
    state.SetItemsProcessed(triangles);
}

void BM_CachedListHit(benchmark::State& state)
{
    Scene scene;
    EngineStampsTriangleQueue queue(nullptr, scene.geometry, scene.binding);
    EngineStampsTrianglePass pass;
    pass.mask = &scene.mask;
    const std::vector<uint32_t> five(scene.lists[3].begin(), scene.lists[3].begin() + 5);
    queue.queueTriangles(pass, five.data(), 5, nullptr, 0);
    uint32_t index = 1;
    for (auto _ : state) {
        queue.queueTriangles(pass, five.data(), 5, nullptr, index++);
        if (queue.size() >= 4096) {
            state.PauseTiming();
            queue.clear();
            queue.queueTriangles(pass, five.data(), 5, nullptr, 0);
            state.ResumeTiming();
        }
    }
    if (queue.cachedListsStreamed() == 0)
        state.SkipWithError("the list was never cached");
}

} // namespace

BENCHMARK(BM_MemcpyOfTheSameIndexBytes)->MinTime(0.5);
BENCHMARK(BM_WriteStampTrianglesWithMarking)->MinTime(0.5);
BENCHMARK(BM_CachedListHit)->MinTime(0.5);

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlBenchmarks(argc, argv);
}
