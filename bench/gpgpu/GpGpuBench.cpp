// The GPU measurements on textures of common map sizes: a histogram costs one point per texel per pass
// (four passes for a colour map), min/max a few halving passes and a small read-back, a colour transform
// one full-screen triangle. Every case ends with the result on the CPU or a glFinish, so the times are
// whole passes. Run under xvfb-run; on llvmpipe the numbers are the CPU rasteriser's.
#include "gpgpu/src/Context.h"
#include "gpgpu/src/Histogram.h"
#include "gpgpu/src/MinMax.h"
#include "gpgpu/src/TransformAffine.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace Qvx;

OglUtils::OglContextData* g_data = nullptr;
std::shared_ptr<GpGpu::Context> g_context;

OglUtils::OglAutoTexture randomTexture(uint32_t side, GLenum internalFormat)
{
    std::mt19937 random(side);
    std::uniform_real_distribution<float> value(0.f, 1.f);
    std::vector<float> pixels(size_t(side) * side * 4);
    for (float& v : pixels)
        v = value(random);
    OglUtils::OglTextureDesc desc;
    desc.width = side;
    desc.height = side;
    desc.internalFormat = internalFormat;
    auto texture = OglUtils::OglAutoTexture::create(desc);
    glBindTexture(GL_TEXTURE_2D, texture.id());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(side), GLsizei(side), GL_RGBA, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void BM_Histogram(benchmark::State& state)
{
    const auto side = uint32_t(state.range(0));
    const auto texture = randomTexture(side, GL_RGBA16F);
    GpGpu::HistogramResult result;
    for (auto _ : state) {
        GpGpu::histogram(*g_context, texture.id(), texture.desc(), result, 256, { 0.f, 1.f });
        benchmark::DoNotOptimize(result.meanCounts.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
BENCHMARK(BM_Histogram)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_MinMax(benchmark::State& state)
{
    const auto side = uint32_t(state.range(0));
    const auto texture = randomTexture(side, GL_RGBA16F);
    for (auto _ : state)
        benchmark::DoNotOptimize(GpGpu::minMax(*g_context, texture.texture()));
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
// 63: the CPU read-back path; the others reduce on the GPU.
BENCHMARK(BM_MinMax)->Arg(63)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_TransformTexture(benchmark::State& state)
{
    const auto side = uint32_t(state.range(0));
    const auto texture = randomTexture(side, GL_RGBA8);
    const auto transform
        = GpGpu::makeAffineTransform(GpGpu::kIdentityMatrix, { 0, 0, 0, 0 }, { -1, -1, -1, 0 }, true, true);
    for (auto _ : state) {
        OglUtils::OglAutoTexture out(GpGpu::transformTexture(*g_context, texture.texture(), transform, GL_RGBA16F));
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
BENCHMARK(BM_TransformTexture)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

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
    {
        Qvx::OglUtils::OglContextData data;
        g_data = &data;
        g_context = Qvx::GpGpu::createContext(data);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_context.reset();
    }
    context.doneCurrent();
    return 0;
}
