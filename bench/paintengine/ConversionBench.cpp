// The tile conversion on a 2048 x 2048 RGBA8 surface against one full-screen copyTexture of the same surface on
// the same context: sRGB to linear into an sRGB texture (aim: at most 1.5 times the copy), and a conversion
// padded by edge extrapolation from pad maps of islands of 128 x 128 texels (aim: at most 3 times), once with
// the program chosen once and once chosen again before every render. A flip, drawn without arithmetic, shows
// what the conversion pass itself costs. Run under xvfb-run.
#include "GlBenchEngine.h"
#include "GlBenchMain.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineMeshMaps.h"
#include "paintengine/src/mirrors/EnginePadMaps.h"
#include "paintengine/src/tiles/EngineTileConversion.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::OglUtils;

namespace {

constexpr uint32_t kSide = 2048;
constexpr uint32_t kCell = 136; // an island of 128 texels and a gap of 8
constexpr uint32_t kIsland = 128;

using Engine = Bench::GlEngine;

EngineSurfaceRef surfaceOf(Engine& e, uint32_t w, uint32_t h, GLenum format, const void* pixels)
{
    OglTextureDesc d;
    d.width = w;
    d.height = h;
    d.internalFormat = format;
    const OglTexture t = e.context.acquireTexture(d);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    t.setData(pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EngineSurfaceRef s = e.pool.createSurface();
    s->reformat(t);
    return s;
}

EngineSurfaceRef noiseSurface(Engine& e)
{
    std::vector<uint8_t> v(size_t(kSide) * kSide * 4);
    std::mt19937 rng(5);
    for (uint8_t& b : v)
        b = uint8_t(rng());
    return surfaceOf(e, kSide, kSide, GL_RGBA8, v.data());
}

// Square islands: their border texels are edge texels with records of four texels further in, the gaps point at
// the nearest border texel of their cell's island.
EngineMeshMaps islandPadMaps(Engine& e)
{
    std::vector<uint16_t> index(size_t(kSide) * kSide * 2);
    std::vector<uint32_t> records;
    std::mt19937 rng(9);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            uint16_t* t = &index[(size_t(y) * kSide + x) * 2];
            const uint32_t lx = x % kCell;
            const uint32_t ly = y % kCell;
            if (lx < kIsland && ly < kIsland) {
                if (lx == 0 || ly == 0 || lx == kIsland - 1 || ly == kIsland - 1) {
                    const uint32_t r = uint32_t(records.size() / 4);
                    const auto v = padEdgeIndexValue(r);
                    t[0] = v[0];
                    t[1] = v[1];
                    EnginePadRecord rec;
                    for (uint32_t k = 0; k < 4; ++k) {
                        const uint32_t ix = x - lx + std::clamp(lx, 1u + k, kIsland - 2 - k);
                        const uint32_t iy = y - ly + std::clamp(ly, 1u + k, kIsland - 2 - k);
                        rec.positions[k] = { ix, iy };
                    }
                    rec.weights = { float(rng() % 100) / 100.f, float(rng() % 100) / 100.f, 0.5f };
                    const auto words = packPadRecord(rec);
                    records.insert(records.end(), words.begin(), words.end());
                } else {
                    t[0] = 0;
                    t[1] = kPadInside;
                }
            } else {
                t[0] = uint16_t(x - lx + std::min(lx, kIsland - 1));
                t[1] = uint16_t(y - ly + std::min(ly, kIsland - 1));
            }
        }
    const uint32_t count = uint32_t(records.size() / 4);
    const uint32_t rows = (count + 8191) / 8192;
    records.resize(size_t(rows) * 8192 * 4, 0);
    EngineMeshMaps maps;
    maps.first = surfaceOf(e, kSide, kSide, GL_RG16UI, index.data());
    maps.second = surfaceOf(e, 8192, rows, GL_RGBA32UI, records.data());
    return maps;
}

void BM_CopyTextureRgba8(benchmark::State& state)
{
    Engine e;
    const EngineSurfaceRef source = noiseSurface(e);
    OglTextureDesc d = source->texture().desc();
    const OglTexture target = e.context.acquireTexture(d);
    for (auto _ : state) {
        OglStates states;
        e.context.copyTexture(target, states, source->texture().texture());
        glFinish();
    }
    e.context.releaseTexture(target);
}

// `setupEachTime`: the program is chosen again before every render, so the first render's work (for padding,
// reading the pad index map back to find the blocks to pad) is timed too.
void runConversion(
    benchmark::State& state, const ConversionParams& params, uint8_t flags, bool padded, bool setupEachTime = false)
{
    Engine e;
    const EngineSurfaceRef source = noiseSurface(e);
    EngineMeshMaps maps;
    if (padded)
        maps = islandPadMaps(e);
    EngineTiledSurface in(source.get());
    EngineSurfaceReader reader(&in);
    EngineTileConversion c;
    c.setupNew(EngineConversionContext { &e.context, &e.pool, nullptr, padded ? &maps : nullptr }, &reader, nullptr,
        params, flags);
    EngineTiledSurface out(&e.pool, 0, c.newSurfaceDescriptor());
    c.output = &out;
    c.buildProgram();
    if (padded && !c.padding()) {
        state.SkipWithError("no padding");
        return;
    }
    // A redrawn output takes a fresh pool texture: the one it drops goes back to the pool at once, as at a
    // frame's end.
    EngineSurfacePool::PurgeScope purge(e.pool);
    for (auto _ : state) {
        if (setupEachTime)
            c.buildProgram();
        c.renderFirstTile();
        glFinish();
    }
}

void BM_SrgbToLinearRgba8(benchmark::State& state)
{
    runConversion(state, ConversionParams { 0, 2, 1, 2, 2, 2, 0 }, 0, false);
}

void BM_FlipRgba8(benchmark::State& state)
{
    runConversion(state, ConversionParams { 0, 3, 3, 2, 3, 3, 0 }, FlipVertically, false);
}

void BM_PaddedConversionRgba8(benchmark::State& state)
{
    runConversion(state, ConversionParams { 0, 3, 3, 2, 3, 3, 0 }, PadExtrapolate, true);
}

void BM_PaddedConversionWithSetupRgba8(benchmark::State& state)
{
    runConversion(state, ConversionParams { 0, 3, 3, 2, 3, 3, 0 }, PadExtrapolate, true, true);
}

} // namespace

BENCHMARK(BM_CopyTextureRgba8)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_SrgbToLinearRgba8)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_FlipRgba8)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_PaddedConversionRgba8)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_PaddedConversionWithSetupRgba8)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlBenchmarks(argc, argv);
}
