// The path tracer's normal-map combination (kind 26, all three sources) at 2048 x 2048 on one thread,
// vectorised against scalar, with the floor of its memory traffic (three RGBA32F inputs read, one written);
// and the UV-tile glyph atlas against drawing its fourteen glyphs once into an image of the final size.
#include "image/src/GlyphAtlas.h"
#include "image/src/MeshMapConversions.h"
#include "image/src/NormalPixel.h"
#include "image/src/PixelConversion.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace Qvx;
using Image::Surface;
using Image::SurfaceDescriptor;

namespace {

constexpr std::int32_t kSize = 2048;

// Encoded unit normals; with `coverage`, premultiplied by an alpha that is 0, 1 or partial in equal shares
// (a painted normal channel).
Surface normals(std::uint32_t seed, bool coverage)
{
    Surface s = Surface::allocate(SurfaceDescriptor(kSize, kSize, Image::RGBA32F));
    std::uint32_t x = seed;
    const auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return static_cast<float>(x >> 8) / 16777216.0f;
    };
    for (std::int32_t row = 0; row < kSize; ++row) {
        auto* p = reinterpret_cast<float*>(s.row(row));
        for (std::int32_t i = 0; i < kSize; ++i, p += 4) {
            const float nx = next() * 2 - 1, ny = next() * 2 - 1, nz = next() + 0.2f;
            const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
            const NormalPixel::Pixel e = NormalPixel::encode({ nx / l, ny / l, nz / l, 0 }, 1);
            const int share = static_cast<int>(next() * 3);
            const float a = !coverage ? 1.0f : (share == 0 ? 0.0f : (share == 1 ? 1.0f : 0.05f + 0.9f * next()));
            p[0] = e.r * a, p[1] = e.g * a, p[2] = e.b * a, p[3] = a;
        }
    }
    return s;
}

struct Inputs
{
    Inputs()
        : base(normals(1, false))
        , detail(normals(3, true))
    {
        Surface height = Surface::allocate(SurfaceDescriptor(kSize, kSize, Image::LUM32F));
        for (std::int32_t row = 0; row < kSize; ++row)
            for (std::int32_t i = 0; i < kSize; ++i)
                reinterpret_cast<float*>(height.row(row))[i]
                    = 0.5f + 0.1f * std::sin(0.01f * i) * std::cos(0.02f * row);
        heightNormal = heightToNormalMap(height, 1);
    }
    Surface base, heightNormal, detail;
};

const Inputs& inputs()
{
    static const Inputs shared;
    return shared;
}

void BM_CombineNormalMapsKind26(benchmark::State& state)
{
    const Inputs& in = inputs();
    Image::setVectorFeatureMask(state.range(0) ? 0xFFFFFFFFu : 0u);
    for (auto _ : state) {
        Surface result = combineNormalMaps(in.base, in.heightNormal, in.detail, 26, true, false);
        benchmark::DoNotOptimize(result.data());
    }
    Image::setVectorFeatureMask(0xFFFFFFFFu);
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    state.SetLabel(state.range(0) ? "vectorised" : "scalar");
}
BENCHMARK(BM_CombineNormalMapsKind26)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same traffic with no arithmetic: a fresh result written from three inputs read.
void BM_CombineMemoryFloor(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        Surface result = Surface::allocate(SurfaceDescriptor(kSize, kSize, Image::RGBA32F));
        for (std::int32_t row = 0; row < kSize; ++row) {
            const auto* b = reinterpret_cast<const float*>(in.base.row(row));
            const auto* h = reinterpret_cast<const float*>(in.heightNormal.row(row));
            const auto* d = reinterpret_cast<const float*>(in.detail.row(row));
            auto* out = reinterpret_cast<float*>(result.row(row));
            for (std::int32_t i = 0; i < 4 * kSize; ++i)
                out[i] = b[i] + h[i] + d[i];
        }
        benchmark::DoNotOptimize(result.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_CombineMemoryFloor)->Unit(benchmark::kMillisecond);

void BM_BuildGlyphAtlas(benchmark::State& state)
{
    const QFont font;
    int size = 0;
    for (auto _ : state) {
        GlyphAtlas atlas = buildGlyphAtlas(font);
        size = atlas.image.width();
        benchmark::DoNotOptimize(atlas.image.data());
    }
    state.counters["size"] = size;
}
BENCHMARK(BM_BuildGlyphAtlas)->Unit(benchmark::kMicrosecond);

// The drawing alone: the fourteen glyphs once into an image of the atlas's final size.
void BM_DrawGlyphsOnce(benchmark::State& state)
{
    const QFont defaultFont;
    const int size = buildGlyphAtlas(defaultFont).image.width();
    QFont font = defaultFont;
    font.setPointSize(96);
    font.setWeight(QFont::DemiBold);
    for (auto _ : state) {
        QImage image(size, size, QImage::Format_Alpha8);
        image.fill(0);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        int x = 0;
        for (const char* c = kGlyphAtlasCharacters; *c; ++c, x += 40)
            painter.drawText(QRect(x % size, (x / size) * 140, 140, 140), Qt::AlignCenter, QString(QLatin1Char(*c)));
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DrawGlyphsOnce)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
