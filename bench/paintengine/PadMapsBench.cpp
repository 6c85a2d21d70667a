// The pad maps of a 100k-triangle mesh at 2048 x 2048 (aim: at most 1.5 s) against the same number of
// full-screen copy passes of a 2048 x 2048 texture as the build draws (the triangle map, the classification
// or counting, the records and eleven flood passes), on the same context. Run under xvfb-run.
#include "GlBenchEngine.h"
#include "GlBenchMain.h"
#include "oglutils/src/OglInclude.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EnginePadMaps.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::OglUtils;

namespace {

constexpr int32_t kLog2Side = 11;
// The build's full-screen passes at 2048 x 2048: triangle map, classification, records, 11 flood passes.
constexpr int kPasses = 14;

using Engine = Bench::GlEngine;

// A 224 x 224 grid (100352 triangles) over islands: every 16th row and column of cells is left out, and the
// grid is bent along u so that the searches cross creases.
std::unique_ptr<EngineMeshBuffers> islandMesh()
{
    const int32_t n = 224;
    std::vector<EngineMeshVertex> vertices;
    std::vector<uint32_t> indices;
    for (int32_t y = 0; y <= n; ++y)
        for (int32_t x = 0; x <= n; ++x) {
            EngineMeshVertex v;
            v.uv[0] = float(x) / float(n);
            v.uv[1] = float(y) / float(n);
            v.position[0] = v.uv[0];
            v.position[1] = v.uv[1];
            v.position[2] = (x % 8) < 4 ? 0.f : 0.02f;
            vertices.push_back(v);
        }
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const uint32_t a = uint32_t(y * (n + 1) + x);
            const uint32_t b = a + 1, c = a + uint32_t(n) + 2, d = a + uint32_t(n) + 1;
            indices.insert(indices.end(), { a, b, c, a, c, d });
        }
    // Islands: cells of every 16th row and column are dropped by collapsing their triangles.
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            if (x % 16 == 15 || y % 16 == 15)
                for (int k = 0; k < 6; ++k)
                    indices[size_t(6 * (y * n + x) + k)] = indices[size_t(6 * (y * n + x))];
    return std::make_unique<EngineMeshBuffers>(std::move(vertices), std::move(indices));
}

void BM_FullScreenCopies(benchmark::State& state)
{
    Engine e;
    OglTextureDesc desc;
    desc.width = desc.height = 1u << kLog2Side;
    desc.internalFormat = GL_RGBA8;
    const OglTexture a = e.context.acquireTexture(desc);
    const OglTexture b = e.context.acquireTexture(desc);
    for (auto _ : state) {
        for (int i = 0; i < kPasses; ++i) {
            OglStates states;
            e.context.copyTexture(i % 2 ? a : b, states, i % 2 ? b : a);
        }
        glFinish();
    }
    e.context.releaseTexture(a);
    e.context.releaseTexture(b);
}

void BM_BuildPadMaps(benchmark::State& state)
{
    Engine e;
    const std::unique_ptr<EngineMeshBuffers> mesh = islandMesh();
    setPadMapsComputeDisabledForTests(state.range(0) == 0);
    for (auto _ : state) {
        EnginePadMapTextures maps;
        buildPadMapTextures(e.context, *mesh, kLog2Side, kLog2Side, maps);
        glFinish();
        state.counters["edge texels"] = double(maps.edgeCount);
        e.context.releaseTexture(maps.index);
        e.context.releaseTexture(maps.records);
    }
    setPadMapsComputeDisabledForTests(false);
    state.SetLabel(state.range(0) ? "compute path where available" : "fragment path");
}

} // namespace

BENCHMARK(BM_FullScreenCopies)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_BuildPadMaps)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    return Bench::runGlBenchmarks(argc, argv);
}
