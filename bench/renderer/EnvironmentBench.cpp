// The environment's costly steps on a 2048 x 1024 RGBA32F panorama, each beside its floor measured in the same
// run: the blur against 320 bare full-screen passes (one linear fetch per texel into a target of the panorama's
// size), the irradiance matrices and 1,024 light rays against a bare loop summing the same pixels. Needs a
// display (xvfb-run).

#include "image/src/Surface.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "oglutils/src/ShaderDescription.h"
#include "oglutils/src/ShaderProgram.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/EnvironmentLighting.h"
#include "renderer/src/SkyBoxBlur.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

using namespace Qvx;

namespace {

constexpr std::uint32_t kWidth = 2048;
constexpr std::uint32_t kHeight = 1024;
constexpr int kBarePasses = 320;

// Bands, a gradient and a few bright spots, like a sky with a sun.
std::vector<float> panoramaPixels()
{
    std::vector<float> pixels(std::size_t(kWidth) * kHeight * 4);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            float* p = &pixels[(std::size_t(y) * kWidth + x) * 4];
            const bool spot = (x / 64) % 7 == 0 && (y / 64) % 5 == 1;
            p[0] = 0.5f + 0.5f * std::sin(float(x) / 37.0f) + (spot ? 20.0f : 0.0f);
            p[1] = float(y) / float(kHeight);
            p[2] = spot ? 10.0f : 0.2f;
            p[3] = 1.0f;
        }
    return pixels;
}

Image::Surface panoramaSurface()
{
    const std::vector<float> pixels = panoramaPixels();
    Image::Surface surface = Image::Surface::allocate(Image::SurfaceDescriptor(kWidth, kHeight, Image::RGBA32F));
    for (std::uint32_t y = 0; y < kHeight; ++y)
        std::copy_n(&pixels[std::size_t(y) * kWidth * 4], kWidth * 4, reinterpret_cast<float*>(surface.row(y)));
    return surface;
}

OGLHelpers::SharedTexture panoramaTexture()
{
    const std::vector<float> pixels = panoramaPixels();
    const OglUtils::OglTextureDesc desc { kWidth, kHeight, 0, GL_RGBA32F };
    return OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(desc, pixels.data(), GL_RGBA));
}

void BM_Blur(benchmark::State& state)
{
    OglUtils::OglContextData context;
    SkyBoxBlur blur(&context);
    if (!blur.isValid()) {
        state.SkipWithError("the blur programs do not build");
        return;
    }
    const OGLHelpers::SharedTexture input = panoramaTexture();
    for (auto _ : state) {
        OGLHelpers::SharedTexture result = blur.blur(input);
        glFinish();
        benchmark::DoNotOptimize(result);
    }
}

// The floor of the blur: full-screen passes of one linear fetch per texel, source and target of the panorama's
// size and format. Each pass is flushed on its own, as the blur's are by their change of target: llvmpipe drops
// the queued draws of a tile that a later opaque triangle covers whole, so unflushed passes into one target are
// drawn only in the tiles along the quad's diagonal (320 of them cost about 40 drawn passes).
void BM_BareFullScreenPasses(benchmark::State& state)
{
    OglUtils::OglContextData context;
    K7Renderer::initRendererResources();
    const OglUtils::OglProgram* program = OGLHelpers::loadProgram(QStringLiteral("qt:///blur.vert.glsl"),
        QStringLiteral("qt:///copy.frag.glsl"), context.programCache, nullptr, nullptr);
    if (!program || !program->isLinked()) {
        state.SkipWithError("the copy program does not build");
        return;
    }
    const OGLHelpers::SharedTexture source = panoramaTexture();
    const OglUtils::OglTextureDesc targetDesc { kWidth, kHeight, OglUtils::OglTextureDesc::Immutable, GL_RGBA32F };
    const auto target = OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(targetDesc));
    const OglUtils::OglSamplerParam linear[]
        = { { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} }, { GL_TEXTURE_MAG_FILTER, GL_LINEAR, {} } };
    context.framebufferBinder.attachTextures(target->texture(), 0, OglUtils::OglTexture {});
    OglUtils::OglStates states;
    context.framebuffer.setupStates(states);
    context.setStates(states);
    for (auto _ : state) {
        OglUtils::OglProgram::Binder binder(*program);
        OglUtils::OglMesh::Binder quad(*OGLHelpers::screenQuad(), program->attributeLocations());
        OglUtils::OglProgram::TextureBinding texture(
            binder, "texture", source->id(), std::begin(linear), std::end(linear));
        for (int pass = 0; pass < kBarePasses; ++pass) {
            quad.drawElements(GL_TRIANGLES);
            glFlush();
        }
        glFinish();
    }
    context.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
    state.counters["passes"] = kBarePasses;
}

void BM_ComputeIrradianceMatrices(benchmark::State& state)
{
    const Image::Surface surface = panoramaSurface();
    for (auto _ : state)
        benchmark::DoNotOptimize(computeIrradianceMatrices(&surface));
}

void BM_GenerateLightRays(benchmark::State& state)
{
    const Image::Surface surface = panoramaSurface();
    for (auto _ : state)
        benchmark::DoNotOptimize(generateLightRays(surface, 1024));
}

// The floor of both: reading the 32 MB once, summing every component.
void BM_BareSum(benchmark::State& state)
{
    const Image::Surface surface = panoramaSurface();
    for (auto _ : state) {
        float sums[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const float*>(surface.row(y));
            for (std::uint32_t x = 0; x < kWidth * 4; x += 4)
                for (int c = 0; c < 4; ++c)
                    sums[c] += row[x + c];
        }
        benchmark::DoNotOptimize(sums);
    }
}

BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFullScreenPasses)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeIrradianceMatrices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateLightRays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSum)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    OffscreenContext context(false);
    if (!context.isValid() || !context.makeCurrent() || !OglUtils::initializeGl()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    OGLHelpers::releaseScreenQuad();
    context.doneCurrent();
    return 0;
}
