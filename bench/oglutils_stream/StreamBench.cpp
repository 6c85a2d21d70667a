// Appends of 4 KiB into a 4 MiB stream ring, fenced every 64 KiB as a draw pass would, against a plain memcpy
// of the same blocks into host memory (the limit). In steady state the writer only retires fences the GPU has
// long passed; "retiring" is the share of writes that had to retire one (a wait on an already signalled fence). Run
// under xvfb-run.
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglStreamBuffer.h"

#include <QGuiApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace Qvx;

constexpr uint64_t kRing = 4u << 20;
constexpr uint64_t kBlock = 4096;
constexpr uint64_t kFenceEvery = 64u << 10;

void BM_StreamAppend(benchmark::State& state)
{
    const bool persistent = state.range(0) != 0;
    OglUtils::OglStreamBuffer stream(GL_ARRAY_BUFFER, kRing, persistent);
    std::vector<uint8_t> block(kBlock, 0x5A);
    uint64_t retiring = 0;
    uint64_t writes = 0;
    {
        OglUtils::OglDeferredBufferBinder binder(stream);
        for (auto _ : state) {
            const uint64_t retired = stream.retired();
            const OglUtils::OglStreamRange range = binder.append(block.data(), kBlock);
            benchmark::DoNotOptimize(range);
            retiring += stream.retired() != retired;
            ++writes;
            if (range.end % kFenceEvery == 0)
                stream.fence(range.end);
        }
        binder.release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
    state.counters["retiring"] = benchmark::Counter(double(retiring) / double(std::max<uint64_t>(writes, 1)));
    state.SetLabel(stream.isPersistent() ? "persistent" : "map per write");
}
BENCHMARK(BM_StreamAppend)->Arg(1)->Arg(0);

void BM_MemcpyLimit(benchmark::State& state)
{
    std::vector<uint8_t> ring(kRing);
    std::vector<uint8_t> block(kBlock, 0x5A);
    uint64_t offset = 0;
    for (auto _ : state) {
        std::memcpy(ring.data() + offset, block.data(), kBlock);
        benchmark::ClobberMemory();
        offset = (offset + kBlock) % kRing;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
}
BENCHMARK(BM_MemcpyLimit);

} // namespace

int main(int argc, char** argv)
{
    Qvx::OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    Qvx::OffscreenContext context(false);
    if (!context.isValid() || !context.makeCurrent() || !Qvx::OglUtils::initializeGl()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    context.doneCurrent();
    return 0;
}
