// The ".image" file against the bare work it stands on: writing and reading 4096 x 4096 RGBA8 (64 MiB),
// flat and noise, next to LZ4_compress_default / LZ4_decompress_safe on the same bytes, and a raw read next
// to a memcpy of the payload.
#include "image/src/Surface.h"
#include "resources/src/ImageResourceFile.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <cstring>
#include <lz4.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Qvx;

constexpr int kSide = 4096;

const Image::Surface& source(bool noise)
{
    static Image::Surface surfaces[2];
    Image::Surface& surface = surfaces[noise ? 1 : 0];
    if (!surface.hasData()) {
        surface = Image::Surface::allocate(Image::SurfaceDescriptor(kSide, kSide, Image::RGBA8), 64);
        std::mt19937 random(3);
        for (int y = 0; y < kSide; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(surface.row(y));
            for (int x = 0; x < kSide; ++x)
                row[x] = noise ? uint32_t(random()) : 0xFF336699u;
        }
    }
    return surface;
}

const char* bytesOf(const Image::Surface& surface)
{
    return reinterpret_cast<const char*>(surface.data());
}

constexpr int kBytes = kSide * kSide * 4;

// Takes every byte and keeps none: the writer's own work, without a sink's copies.
class NullDevice : public QIODevice
{
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override { return size; }
};

void BM_ImageFileWrite(benchmark::State& state)
{
    const Image::Surface& surface = source(state.range(0) != 0);
    for (auto _ : state) {
        NullDevice sink;
        sink.open(QIODevice::WriteOnly);
        QString error;
        if (!writeImageResourceData(surface, &sink, error))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBytes));
}
BENCHMARK(BM_ImageFileWrite)->Arg(0)->Arg(1)->ArgNames({ "noise" })->Unit(benchmark::kMillisecond);

void BM_BareLz4Compress(benchmark::State& state)
{
    const Image::Surface& surface = source(state.range(0) != 0);
    const int bound = LZ4_compressBound(kBytes);
    const bool fresh = state.range(1) != 0;
    std::unique_ptr<char[]> warm(new char[size_t(bound)]);
    for (auto _ : state) {
        // "fresh": a new output block per call, as a writer that keeps nothing between files needs.
        std::unique_ptr<char[]> out(fresh ? new char[size_t(bound)] : nullptr);
        benchmark::DoNotOptimize(LZ4_compress_default(bytesOf(surface), fresh ? out.get() : warm.get(), kBytes, bound));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBytes));
}
BENCHMARK(BM_BareLz4Compress)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "noise", "fresh" })
    ->Unit(benchmark::kMillisecond);

void BM_ImageFileRead(benchmark::State& state)
{
    const Image::Surface& surface = source(state.range(0) != 0);
    QByteArray file;
    {
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        QString error;
        writeImageResourceData(surface, &buffer, error);
    }
    for (auto _ : state) {
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        Image::Surface back;
        QString error;
        if (!readImageResourceData(back, &buffer, error))
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBytes));
}
BENCHMARK(BM_ImageFileRead)->Arg(0)->Arg(1)->ArgNames({ "noise" })->Unit(benchmark::kMillisecond);

// Noise does not compress: its file is raw, so the bare counterpart is LZ4 on the flat bytes only and a
// memcpy for the raw read.
void BM_BareLz4Decompress(benchmark::State& state)
{
    const Image::Surface& surface = source(false);
    std::vector<char> block(size_t(LZ4_compressBound(kBytes)));
    const int size = LZ4_compress_default(bytesOf(surface), block.data(), kBytes, int(block.size()));
    const bool fresh = state.range(0) != 0;
    std::vector<char> warm(kBytes);
    for (auto _ : state) {
        // "fresh": into a new surface, as a reader must.
        Image::Surface out;
        if (fresh)
            out = Image::Surface::allocate(Image::SurfaceDescriptor(kSide, kSide, Image::RGBA8), 64);
        char* target = fresh ? reinterpret_cast<char*>(out.data()) : warm.data();
        benchmark::DoNotOptimize(LZ4_decompress_safe(block.data(), target, size, kBytes));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBytes));
}
BENCHMARK(BM_BareLz4Decompress)->Arg(0)->Arg(1)->ArgNames({ "fresh" })->Unit(benchmark::kMillisecond);

void BM_MemcpyPayload(benchmark::State& state)
{
    const Image::Surface& surface = source(true);
    const bool fresh = state.range(0) != 0;
    std::vector<char> warm(kBytes);
    for (auto _ : state) {
        Image::Surface out;
        if (fresh)
            out = Image::Surface::allocate(Image::SurfaceDescriptor(kSide, kSide, Image::RGBA8), 64);
        std::memcpy(fresh ? reinterpret_cast<char*>(out.data()) : warm.data(), bytesOf(surface), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBytes));
}
BENCHMARK(BM_MemcpyPayload)->Arg(0)->Arg(1)->ArgNames({ "fresh" })->Unit(benchmark::kMillisecond);

} // namespace
