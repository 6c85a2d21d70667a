// Writing one finished map: SurfacesWriter::write of a 2048 x 2048 RGBA8 surface to PNG next to a bare
// FreeImage_Save of the same pixels to the same folder. The writer's own share (conversion, row copy, the
// archive device and its rename) should stay within a tenth of the encoder's time.
#include "archive/src/ArchiveSchemes.h"
#include "export/src/SurfacesWriter.h"
#include "image/src/Surface.h"

#include <FreeImage.h>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <random>

namespace {

using namespace Qvx;

constexpr int kSide = 2048;

// A gradient with some noise and a varying alpha: compresses like a painted map, keeps its alpha.
const Image::Surface& source()
{
    static Image::Surface surface;
    if (!surface.hasData()) {
        surface = Image::Surface::allocate(Image::SurfaceDescriptor(kSide, kSide, Image::RGBA8), 64);
        std::mt19937 random(11);
        for (int y = 0; y < kSide; ++y) {
            uint8_t* row = surface.row(y);
            for (int x = 0; x < kSide; ++x) {
                const uint8_t grain = uint8_t(random() & 7);
                row[4 * x + 0] = uint8_t(x / 8 + grain);
                row[4 * x + 1] = uint8_t(y / 8 + grain);
                row[4 * x + 2] = uint8_t((x + y) / 16);
                row[4 * x + 3] = uint8_t(255 - (x / 16));
            }
        }
    }
    return surface;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_SurfacesWriterPng(benchmark::State& state)
{
    static std::unique_ptr<AbstractArchive> fileScheme = createFileScheme();
    const Image::Surface& surface = source();
    ExportConfig config;
    config.fileFormat = QStringLiteral("png");
    for (auto _ : state) {
        SurfacesWriter writer(folder().filePath(QStringLiteral("writer")));
        writer.write(QStringLiteral("Body_BaseColor"), config, surface);
        if (!writer.finish())
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_SurfacesWriterPng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreeImageSavePng(benchmark::State& state)
{
    FreeImage_Initialise(FALSE);
    const Image::Surface& surface = source();
    // FreeImage keeps BGRA, bottom-up; the bitmap is made once, outside the timing, as the caller's own.
    FIBITMAP* bitmap = FreeImage_Allocate(kSide, kSide, 32);
    for (int y = 0; y < kSide; ++y) {
        const uint8_t* from = surface.row(kSide - 1 - y);
        BYTE* to = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < kSide; ++x) {
            to[4 * x + FI_RGBA_RED] = from[4 * x + 0];
            to[4 * x + FI_RGBA_GREEN] = from[4 * x + 1];
            to[4 * x + FI_RGBA_BLUE] = from[4 * x + 2];
            to[4 * x + FI_RGBA_ALPHA] = from[4 * x + 3];
        }
    }
    QDir().mkpath(folder().filePath(QStringLiteral("bare")));
    const QByteArray path = folder().filePath(QStringLiteral("bare/Body_BaseColor.png")).toLocal8Bit();
    for (auto _ : state) {
        if (!FreeImage_Save(FIF_PNG, bitmap, path.constData(), PNG_DEFAULT))
            state.SkipWithError("save failed");
    }
    FreeImage_Unload(bitmap);
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_FreeImageSavePng)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
