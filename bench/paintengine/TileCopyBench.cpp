// The tile copier over a 2048 x 2048 RGBA8 surface of four 1024 x 1024 tiles, plain to plain and packed (half
// of the blocks one value) to plain, against one full-screen copyTexture of the same pixels on the same
// context (aims: at most 1.5 times plain, at most 2 times packed). Run under xvfb-run.
#include "GlBenchEngine.h"
#include "GlBenchMain.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexturePool.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineReadbackWorker.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineTileCopier.h"

#include <QGuiApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::OglUtils;

namespace {

// Two tiles span the surface each way (2048 / 1024 = 2). The loops below write that ratio out as 2
// and the tile count as 4, so a change to either constant has to reach them too.
constexpr uint32_t kSide = 2048;
constexpr uint32_t kTile = 1024;

using Engine = Bench::GlEngine;

OglTextureDesc rgba8(uint32_t side)
{
    OglTextureDesc d;
    d.width = side;
    d.height = side;
    d.internalFormat = GL_RGBA8;
    return d;
}

// Noise, or with `halfUniform` every other 16-pixel block of one value.
std::vector<uint8_t> tilePixels(bool halfUniform, uint32_t seed)
{
    std::vector<uint8_t> v(size_t(kTile) * kTile * 4);
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < kTile; ++y)
        for (uint32_t x = 0; x < kTile; ++x) {
            // A checkerboard of 16-pixel blocks: x = 0, y = 0 gives 0 + 0, even, so flat; x = 16,
            // y = 0 gives 1 + 0, odd, so noise. A tile has 64 x 64 blocks, so 2,048 of its 4,096
            // are flat.
            const bool flat = halfUniform && ((x / 16 + y / 16) % 2 == 0);
            // The four channels of a flat pixel differ (0x40 to 0x43), but each pixel of the block
            // repeats them. The generator advances only for noise, and a given seed repeats the
            // same tile on each run.
            for (uint32_t c = 0; c < 4; ++c)
                v[(size_t(y) * kTile + x) * 4 + c] = flat ? uint8_t(0x40 + c) : uint8_t(rng());
        }
    return v;
}

std::unique_ptr<EngineTiledSurface> sourceSurface(Engine& e, bool packed)
{
    auto s = std::make_unique<EngineTiledSurface>(&e.pool, kTileGridMode, rgba8(kSide));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) {
            // Seeds run from 1 for tile (0, 0) to 4 for tile (1, 1), so no two tiles share a
            // generator sequence.
            const std::vector<uint8_t> px = tilePixels(packed, uint32_t(1 + y * 2 + x));
            const OglTexture t = e.context.acquireTexture(rgba8(kTile));
            // The rows in px follow each other without padding, and an alignment of 1 makes GL
            // read them that way whatever value was set before.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            t.setData(px.data());
            EngineSurfaceRef ref = e.pool.createSurface();
            // There is no releaseTexture here, unlike in BM_FullScreenCopyTexture, because the
            // surface keeps the texture as the tile's storage.
            ref->reset(t, { 0, 0 }, { int32_t(kTile), int32_t(kTile) }, true);
            if (packed) {
                ref->requestPack();
                // Packing finishes asynchronously, so the loop submits the batch and pumps the
                // readback until no job is pending. The second check skips the sleep when the pump
                // has just completed the job.
                while (ref->pendingJob()) {
                    e.worker.flushBatch();
                    e.pool.pumpReadback();
                    if (ref->pendingJob())
                        QThread::usleep(50);
                }
            }
            s->tileAt(x, y) = ref;
        }
    return s;
}

void copyTiles(benchmark::State& state, bool packed)
{
    Engine e;
    auto source = sourceSurface(e, packed);
    // A tile's form decides which path the copier is timed on, so a tile in the wrong form ends
    // the run before the timed loop instead of reporting a figure under the wrong name.
    for (int32_t i = 0; i < 4; ++i)
        if (source->tiles()[size_t(i)]->isPacked() != packed) {
            state.SkipWithError("the source tiles are not in the form asked for");
            return;
        }
    EngineTiledSurface output(&e.pool, kTileGridMode, rgba8(kSide));
    EngineSurfaceReader reader(source.get());
    // Reader and copier are built once, outside the timed loop. The copier is given pointers to
    // the output and the reader, so both are declared before it and outlive it.
    EngineTileCopier copier(&output, &reader, e.context.programs());
    // As in a frame: storage a pass drops goes back to the texture pool at once.
    EngineSurfacePool::PurgeScope frame(e.pool);
    for (auto _ : state) {
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                copier.copyTile(output.tileRect(x, y));
        // GL only queues the copies. Waiting here brings the GPU's work for all four tiles into
        // the measured time.
        glFinish();
    }
    // Counts unpacked pixels in both cases, 2048 x 2048 x 4 = 16,777,216 bytes an iteration, so
    // the plain, packed and full-screen rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_TileCopierPlain(benchmark::State& state)
{
    copyTiles(state, false);
}

void BM_TileCopierHalfUniformPacked(benchmark::State& state)
{
    copyTiles(state, true);
}

void BM_FullScreenCopyTexture(benchmark::State& state)
{
    Engine e;
    const std::vector<uint8_t> px(size_t(kSide) * kSide * 4, 0x77);
    const OglTexture source = e.context.acquireTexture(rgba8(kSide));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    source.setData(px.data());
    const OglTexture target = e.context.acquireTexture(rgba8(kSide));
    for (auto _ : state) {
        OglStates states;
        e.context.copyTexture(target, states, source);
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    // Both textures were acquired from this engine's context, so they go back to it while the
    // engine is still alive, after the last glFinish.
    e.context.releaseTexture(target);
    e.context.releaseTexture(source);
}

} // namespace

// Wall-clock time is used because the wait in glFinish need not show up as CPU time of this
// thread.
BENCHMARK(BM_FullScreenCopyTexture)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_TileCopierPlain)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_TileCopierHalfUniformPacked)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

int main(int argc, char** argv)
{
    return Bench::runGlBenchmarks(argc, argv);
}
