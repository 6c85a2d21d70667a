// Parallel copy of 256 MiB against one memcpy, and LZ4 packing of 64 MiB of image-like data. Set
// LIMNEX_BENCH_LZ4_DATA to a path to also write that data, for `lz4 -b1 <path>` on the same bytes.
#include "utils/src/PackedBuffer.h"
#include "utils/src/ParallelMemcpy.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Times three buffer operations: a large copy, LZ4 packing and LZ4 unpacking. The copy runs use
// one templated loop, so only the copy function differs between them. The packing and unpacking
// runs share one static block of generated bytes, built by the first benchmark that asks for it
// and read-only from then on. Each benchmark prepares its inputs before its timed loop and reports
// bytes of unpacked data, so the rates of packing and unpacking compare directly.
const Qvx::AlignedBuffer& lz4Data()
{
    // A smooth RGBA8 gradient with low-bit noise: compressible like a painted texture, not trivially so.
    static const Qvx::AlignedBuffer data = [] {
        Qvx::AlignedBuffer b;
        const std::size_t size = 64u << 20;
        b.resize(size, 64);
        std::uint32_t x = 7;
        // A row is 4096 pixels of four bytes. The four channels of a pixel share one base value
        // and differ only by the noise bit: at row 32, pixel 16, the base is (16 + 32) >> 4 = 3,
        // so each byte is 3 or 4. The largest sum, 511 + 1, wraps in the cast to a byte.
        const std::size_t width = 4096 * 4;
        for (std::size_t i = 0; i < size; ++i) {
            x = x * 1664525u + 1013904223u;
            const std::size_t px = (i % width) / 4, row = i / width;
            b.data()[i] = static_cast<std::uint8_t>(((px + row) >> 4) + ((x >> 30) & 1));
        }
        if (const char* path = std::getenv("LIMNEX_BENCH_LZ4_DATA")) {
            if (FILE* f = std::fopen(path, "wb")) {
                std::fwrite(b.data(), 1, b.size(), f);
                std::fclose(f);
            }
        }
        return b;
    }();
    return data;
}

template <void (*Copy)(void*, const void*, std::size_t)> void copyBench(benchmark::State& state)
{
    const std::size_t bytes = 256u << 20;
    Qvx::AlignedBuffer source, target;
    source.resize(bytes, 64);
    target.resize(bytes, 64);
    // Writing both buffers first makes the system back their pages with memory now; otherwise the
    // first timed copy would also pay for the page faults.
    std::memset(source.data(), 1, bytes);
    std::memset(target.data(), 0, bytes);
    for (auto _ : state) {
        Copy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void singleMemcpy(void* destination, const void* source, std::size_t bytes)
{
    std::memcpy(destination, source, bytes);
}

void BM_Pack(benchmark::State& state)
{
    const auto mode = static_cast<std::uint32_t>(state.range(0));
    const Qvx::AlignedBuffer& data = lz4Data();
    Qvx::PackedBuffer packed;
    for (auto _ : state) {
        packed.pack(data.data(), data.size(), mode);
        benchmark::DoNotOptimize(packed.data().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
    // Unpacked over packed size, taken from the last pass: packing to 16 MiB would give 4.
    state.counters["ratio"] = double(data.size()) / double(packed.data().size());
}

// The tile compressor's way: one block reused, so its buffer is not faulted in again for every block.
void BM_Lz4BlockReused(benchmark::State& state)
{
    const auto mode = static_cast<std::uint32_t>(state.range(0));
    const Qvx::AlignedBuffer& data = lz4Data();
    Qvx::Lz4Block block;
    for (auto _ : state) {
        block.compress(data.data(), data.size(), mode);
        benchmark::DoNotOptimize(block.buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

void BM_Unpack(benchmark::State& state)
{
    const auto mode = static_cast<std::uint32_t>(state.range(0));
    const Qvx::AlignedBuffer& data = lz4Data();
    Qvx::PackedBuffer packed;
    // Packed once, outside the timing. The output buffer gets the full unpacked size up front
    // because unpack receives only a pointer, not a capacity.
    packed.pack(data.data(), data.size(), mode);
    Qvx::AlignedBuffer out;
    out.resize(data.size(), 64);
    for (auto _ : state) {
        if (!packed.unpack(out.data()))
            state.SkipWithError("unpack failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

} // namespace

// Wall time is needed here: the default CPU time counts the calling thread alone and would miss
// the work of the pool's threads, overstating the parallel rate. The plain memcpy uses the same
// clock to stay comparable.
BENCHMARK_TEMPLATE(copyBench, Qvx::parallelMemcpy)
    ->Name("parallelMemcpy_256MiB")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(copyBench, singleMemcpy)->Name("memcpy_256MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pack)->Arg(Qvx::PackedModeLz4)->Arg(Qvx::PackedModeLz4Hc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4BlockReused)->Arg(Qvx::PackedModeLz4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpack)->Arg(Qvx::PackedModeLz4)->Arg(Qvx::PackedModeLz4Hc)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the global thread pool of the parallel copy
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
