// The pull-push fill (mode 1) of a 2048 x 2048 RGBA16F texture against one full-size copy pass of the same
// texture on the same context (aim: at most four copy passes). Run under xvfb-run.
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexturePool.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/tiles/EnginePullPush.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::OglUtils;

namespace {

constexpr uint32_t kSide = 2048;

struct Owner : EngineResourceOwner
{
    OglTexturePool pool { uint64_t(1) << 31 };
    OglTexturePool& texturePool() override { return pool; }
};

// "context" keeps the address of "owner", so it is declared last and destroyed first. The frame
// state is bound in the constructor body, when all three members exist.
struct Engine
{
    Engine() { context.bindFrameState(&data); }
    OglContextData data;
    Owner owner;
    EngineRenderContext context { &owner, "BENCH", 1u << 20 };
};

// Islands of opaque noise on a transparent background, as a painted channel has.
OglTexture channelTexture(Engine& e)
{
    OglTextureDesc desc;
    desc.width = desc.height = kSide;
    desc.internalFormat = GL_RGBA16F;
    // Starts as zeros, which is the transparent background. The size is computed as size_t: 2048 x
    // 2048 x 4 is 16,777,216 floats, or 64 MiB.
    std::vector<float> px(size_t(kSide) * kSide * 4, 0.f);
    std::mt19937 rng(3);
    // Fills 128-texel blocks in diagonal bands, about a third of the image. Texel (300, 130) lies
    // in block (2, 1), whose sum 3 divides by 3, so it is opaque noise; (0, 130) lies in block (0,
    // 1) and stays transparent. The seed is fixed, so both benchmarks get the same image.
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            if ((x / 128 + y / 128) % 3 == 0)
                for (int c = 0; c < 4; ++c)
                    px[(size_t(y) * kSide + x) * 4 + size_t(c)] = c == 3 ? 1.f : float(rng() % 256) / 255.f;
    const OglTexture t = e.context.acquireTexture(desc);
    t.setData(px.data(), GL_RGBA);
    return t;
}

void BM_FullSizeCopyRgba16f(benchmark::State& state)
{
    Engine e;
    const OglTexture source = channelTexture(e);
    // Taking the source's description gives the target the same size and format, so the copy
    // neither scales nor converts.
    const OglTexture target = e.context.acquireTexture(source.desc);
    for (auto _ : state) {
        OglStates states;
        e.context.copyTexture(target, states, source);
        glFinish();
    }
    e.context.releaseTexture(target);
    e.context.releaseTexture(source);
}

void BM_PadTextureByAlphaRgba16f(benchmark::State& state)
{
    Engine e;
    const OglTexture source = channelTexture(e);
    for (auto _ : state) {
        // The result is a separate texture, which the loop releases each time so the pool can hand
        // it out again. The source stays as it was, so every iteration fills the same gaps.
        const OglTexture padded = padTexture(e.context, PadByAlpha, source);
        glFinish();
        e.context.releaseTexture(padded);
    }
    e.context.releaseTexture(source);
}

} // namespace

BENCHMARK(BM_FullSizeCopyRgba16f)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_PadTextureByAlphaRgba16f)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

int main(int argc, char** argv)
{
    // Qt expects the default surface format to be set before the application object is created.
    OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    OffscreenContext context(false);
    // The order counts: the GL functions can only be loaded once the context is current. If a step
    // fails, the program ends with 1 before any benchmark runs.
    if (!context.isValid() || !context.makeCurrent() || !initializeGl()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The textures and contexts of the benchmarks are local to their functions, so they are gone
    // before the GL context is released here.
    context.doneCurrent();
    return 0;
}
