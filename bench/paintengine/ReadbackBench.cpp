#include "GlBenchMain.h"
// The readback paths on a real context (run under xvfb-run): evicting 256 MiB of 1024 x 1024 RGBA8 surfaces
// (half flat, half noise) against single-thread LZ4 on the same bytes (aim: at least 0.7 times LZ4 per
// compressing thread) and against the bare read-back of the same bytes; one restore against an LZ4 decode
// plus glTexSubImage2D (aim: at most 1.5 times); the pack decision of a 4096 x 4096 surface against a glGetTexImage of
// it (aim: at most 3 times).
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexturePool.h"
#include "oglutils/src/PixelStoreGuard.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineReadbackWorker.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "utils/src/PackedBuffer.h"

#include <QGuiApplication>
#include <QThread>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::OglUtils;

namespace {

constexpr uint32_t kSide = 1024;
constexpr size_t kSurfaceBytes = size_t(kSide) * kSide * 4;
constexpr int kSurfaces = 64; // 256 MiB

struct Owner : EngineResourceOwner
{
    OglTexturePool pool { uint64_t(1) << 31 };
    OglTexturePool& texturePool() override { return pool; }
};

// The engine's pieces on the benchmark's context.
struct Engine
{
    Engine()
    {
        context.bindFrameState(&data);
        worker.prepareStaging();
    }
    ~Engine()
    {
        {
            EngineSurfacePool::PurgeScope purge(pool);
        }
    }
    OglContextData data;
    Owner owner;
    EngineRenderContext context { &owner, "BENCH", 1u << 20 };
    EngineReadbackWorker worker { "BENCH", nullptr, uint64_t(512) << 20 };
    EngineSurfacePool pool { &context, uint64_t(1) << 40, &worker };

    void settle(EngineSurface* s)
    {
        while (s->pendingJob()) {
            worker.flushBatch();
            pool.pumpReadback();
            if (s->pendingJob())
                QThread::usleep(50);
        }
    }
};

std::vector<uint8_t> content(bool flat, uint32_t seed)
{
    std::vector<uint8_t> v(kSurfaceBytes, 0x5A);
    if (!flat) {
        std::mt19937 rng(seed);
        for (uint8_t& b : v)
            b = uint8_t(rng());
    }
    return v;
}

EngineSurfaceRef makeSurface(Engine& e, const std::vector<uint8_t>& pixels, uint32_t side = kSide)
{
    EngineSurfaceRef s = e.pool.createSurface();
    s->resetWithFormat({ side, side, 0, GL_RGBA8 });
    const PixelStoreGuard rows(PixelStoreGuard::Unpack, 1, 0);
    s->texture().texture().setData(pixels.data());
    return s;
}

void BM_Evict256MiB(benchmark::State& state)
{
    Engine e;
    const std::vector<uint8_t> flat = content(true, 0);
    const std::vector<uint8_t> noisy = content(false, 1);
    std::vector<EngineSurfaceRef> surfaces;
    const auto makeAll = [&] {
        for (int i = 0; i < kSurfaces; ++i)
            surfaces.push_back(makeSurface(e, i % 2 ? noisy : flat));
        glFinish();
    };
    const auto evictAll = [&] {
        for (EngineSurfaceRef& s : surfaces)
            s->evict();
        const auto issued = std::chrono::steady_clock::now();
        for (EngineSurfaceRef& s : surfaces)
            e.settle(s.get());
        return issued;
    };
    const auto dropAll = [&] {
        EngineSurfacePool::PurgeScope purge(e.pool);
        surfaces.clear();
    };
    // "/1": one compressing thread, the case the per-thread aim compares directly with single-thread LZ4.
    QThreadPool* compressors = QThreadPool::globalInstance();
    const int poolThreads = compressors->maxThreadCount();
    if (state.range(0) > 0)
        compressors->setMaxThreadCount(int(state.range(0)));
    // Once untimed: the first round makes the worker's pixel buffers, which later rounds reuse.
    makeAll();
    evictAll();
    dropAll();
    double issueSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        makeAll();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        issueSeconds += std::chrono::duration<double>(evictAll() - start).count();
        state.PauseTiming();
        dropAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSurfaces * int64_t(kSurfaceBytes));
    state.counters["threads"] = compressors->maxThreadCount();
    compressors->setMaxThreadCount(poolThreads);
    // The calling thread's part: evict() of every surface, which issues each read at once (over 4096 bytes).
    state.counters["issue_ms"] = 1e3 * issueSeconds / double(state.iterations());
}

// The read-back bound of the eviction: glReadPixels of the same 64 surfaces into pixel buffers whose storage
// is kept, then mapping each, as the calling thread does for an eviction, without jobs or compression.
void BM_ReadPixelsIntoBuffers256MiB(benchmark::State& state)
{
    Engine e;
    const std::vector<uint8_t> flat = content(true, 0);
    const std::vector<uint8_t> noisy = content(false, 1);
    std::vector<EngineSurfaceRef> surfaces;
    for (int i = 0; i < kSurfaces; ++i)
        surfaces.push_back(makeSurface(e, i % 2 ? noisy : flat));
    std::vector<GLuint> buffers(kSurfaces);
    glGenBuffers(kSurfaces, buffers.data());
    for (GLuint b : buffers) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(kSurfaceBytes), nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glFinish();
    for (auto _ : state) {
        const PixelStoreGuard rows(PixelStoreGuard::Pack, 1, 0);
        for (int i = 0; i < kSurfaces; ++i) {
            e.context.attachTargets(surfaces[size_t(i)]->texture().texture());
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[size_t(i)]);
            glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        for (GLuint b : buffers) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
            benchmark::DoNotOptimize(
                glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(kSurfaceBytes), GL_MAP_READ_BIT));
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    glDeleteBuffers(kSurfaces, buffers.data());
    state.SetBytesProcessed(int64_t(state.iterations()) * kSurfaces * int64_t(kSurfaceBytes));
}

// "/0" compresses the same two arrays again and again (the noisy one stays in the caches); "/1" 64 arrays of
// their own, 256 MiB in all, as `lz4 -b1` reads a whole file of these bytes and as the eviction's copies lie.
void BM_Lz4SingleThread(benchmark::State& state)
{
    const std::vector<uint8_t> flat = content(true, 0);
    const std::vector<uint8_t> noisy = content(false, 1);
    std::vector<std::vector<uint8_t>> own;
    if (state.range(0) != 0)
        for (int i = 0; i < kSurfaces; ++i)
            own.push_back(i % 2 ? noisy : flat);
    Lz4Block block;
    for (auto _ : state)
        for (int i = 0; i < kSurfaces; ++i) {
            const std::vector<uint8_t>& src = own.empty() ? (i % 2 ? noisy : flat) : own[size_t(i)];
            benchmark::DoNotOptimize(block.compress(src.data(), src.size(), PackedModeLz4, 0));
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSurfaces * int64_t(kSurfaceBytes));
}

void BM_RestoreFromLz4(benchmark::State& state)
{
    Engine e;
    const std::vector<uint8_t> flat = content(true, 0);
    EngineSurfaceRef s = makeSurface(e, flat);
    for (auto _ : state) {
        state.PauseTiming();
        s->evict();
        e.settle(s.get());
        if (s->ramCopy().mode() != PackedModeLz4)
            state.SkipWithError("not compressed");
        state.ResumeTiming();
        s->pin();
        glFinish();
        s->unpin();
    }
}

void BM_Lz4DecodeAndUpload(benchmark::State& state)
{
    Engine e;
    const std::vector<uint8_t> flat = content(true, 0);
    PackedBuffer copy;
    copy.pack(flat.data(), flat.size(), PackedModeLz4);
    AlignedBuffer staging;
    staging.resize(flat.size(), 64);
    const OglTexture t = e.context.acquireTexture({ kSide, kSide, 0, GL_RGBA8 });
    for (auto _ : state) {
        copy.unpack(staging.data());
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, staging.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
    }
    e.context.releaseTexture(t);
}

// 4096 x 4096 with a few detailed blocks: the decision reads back only the flag words.
std::vector<uint8_t> sparseContent(uint32_t side)
{
    std::vector<uint8_t> v(size_t(side) * side * 4, 0);
    std::mt19937 rng(5);
    for (uint32_t y = 100; y < 400; ++y)
        for (uint32_t x = 1000; x < 1300; ++x)
            for (int c = 0; c < 4; ++c)
                v[(size_t(y) * side + x) * 4 + c] = uint8_t(rng());
    return v;
}

void BM_PackDecision4096(benchmark::State& state)
{
    Engine e;
    const std::vector<uint8_t> pixels = sparseContent(4096);
    EngineSurfaceRef s = makeSurface(e, pixels, 4096);
    const auto decide = [&] {
        s->requestPack();
        e.settle(s.get());
        glFinish();
    };
    // Once untimed: the first decision compiles the programs and builds the packed-width table.
    decide();
    for (auto _ : state) {
        state.PauseTiming();
        s->discardPacked();
        if (s->isPacked()) {
            s->pin();
            s->unpin();
        }
        glFinish();
        state.ResumeTiming();
        decide();
    }
}

void BM_GetTexImage4096(benchmark::State& state)
{
    Engine e;
    const std::vector<uint8_t> pixels = sparseContent(4096);
    EngineSurfaceRef s = makeSurface(e, pixels, 4096);
    std::vector<uint8_t> back(pixels.size());
    for (auto _ : state) {
        const PixelStoreGuard rows(PixelStoreGuard::Pack, 1, 0);
        glBindTexture(GL_TEXTURE_2D, s->texture().name());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        benchmark::DoNotOptimize(back.data());
    }
}

} // namespace

BENCHMARK(BM_Evict256MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadPixelsIntoBuffers256MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Lz4SingleThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreFromLz4)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_Lz4DecodeAndUpload)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_PackDecision4096)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_GetTexImage4096)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    return Bench::runGlBenchmarks(argc, argv);
}
