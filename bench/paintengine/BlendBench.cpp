// The blend node's renderer on a 2048 x 2048 RGBA8 channel (four 1024 x 1024 tiles), Normal at opacity 0.8
// with a one-component mask, against one bare full-screen draw that samples three 2048 x 2048 textures and
// mixes them, on the same context (aim: at most 1.5 times); and one tile the renderer shares instead of
// drawing (the source has no content there; aim: at most 5 us). Run under xvfb-run.
#include "BlendFrameFixture.h"
#include "GlBenchEngine.h"
#include "GlBenchMain.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglTexturePool.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineReadbackWorker.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::OglUtils;

namespace {

constexpr uint32_t kSide = 2048;

using Engine = Bench::GlEngine;
using Bench::BlendFrame;
using Bench::descOf;
using Bench::noiseTexture;

// One iteration renders all four tiles, (0, 0) to (1, 1), and waits for GL once at the end, so the
// time covers the GPU work of the whole channel and not just the issuing of commands. The engine
// is declared first and so outlives the frame and the renderer built on it.
void BM_BlendRendererNormalWithMask(benchmark::State& state)
{
    Engine e;
    {
        BlendFrame frame(e, true);
        EngineDagNodeBlend::TileRenderer renderer(frame.rendererContext, frame.blend);
        // Held across the whole loop, so opening and closing the scope stay out of the timing.
        EngineSurfacePool::PurgeScope purge(e.pool);
        for (auto _ : state) {
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 2; ++x)
                    renderer.renderTile({ x, y });
            glFinish();
        }
        // Counts the result's bytes alone, 2048 * 2048 * 4 = 16 MiB an iteration, as the
        // full-screen draw does, so the two rates compare directly.
        state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    }
}

void BM_BlendRendererSharedTile(benchmark::State& state)
{
    Engine e;
    {
        BlendFrame frame(e, false);
        EngineDagNodeBlend::TileRenderer renderer(frame.rendererContext, frame.blend);
        // This untimed render fills the cache for the check below: a shared tile is the very same
        // object in the blend's cache as in the background's, so comparing pointers is enough. If
        // they differ, the benchmark ends with an error rather than timing a draw.
        renderer.renderTile({ 0, 0 });
        if (frame.blend.cache()->tileAt(0, 0).get() != frame.background.cache()->tileAt(0, 0).get()) {
            state.SkipWithError("the tile was drawn, not shared");
            return;
        }
        // No glFinish here: the sharing path issues no draw to wait for, so the loop measures CPU
        // work.
        for (auto _ : state)
            renderer.renderTile({ 0, 0 });
    }
}

void BM_FullScreenDrawSamplingThreeTextures(benchmark::State& state)
{
    Engine e;
    const OglTexture a = noiseTexture(e, kSide, GL_RGBA8, 4, 1);
    const OglTexture b = noiseTexture(e, kSide, GL_RGBA8, 4, 2);
    const OglTexture m = noiseTexture(e, kSide, GL_R8, 1, 3);
    const OglTexture target = e.context.acquireTexture(descOf(kSide, GL_RGBA8));
    // Three fetches per fragment at level 0, then a mix weighted by source alpha * mask * 0.8.
    // With alpha 0.5 and mask 0.5 the weight is 0.2, so a background of 1 under a source of 0
    // gives 0.8.
    const std::string fragment = std::string("#version 330\n")
        + "in vec2 vuv0; out vec4 ocolor0; uniform sampler2D usrc0smp; uniform sampler2D usrc1smp; "
          "uniform sampler2D usrc2smp;\n"
          "void main() { vec4 d = textureLod(usrc0smp, vuv0, 0.0); vec4 s = textureLod(usrc1smp, vuv0, 0.0); "
          "ocolor0 = mix(d, s, s.a * textureLod(usrc2smp, vuv0, 0.0).r * 0.8); }\n";
    // Fetched before the loop, which keeps shader compilation out of the timing.
    OglProgram* program = e.context.programs().program(ProgramText::fullScreenVertexSource(), fragment);
    for (auto _ : state) {
        // Binding is redone in every iteration and is part of the measured cost. The sampler names
        // must match those in the fragment text, and the bindings are destroyed before the binder
        // they were made with.
        OglProgram::Binder binder(*program);
        OglProgram::TextureBinding ba(binder, "usrc0smp", a.id);
        OglProgram::TextureBinding bb(binder, "usrc1smp", b.id);
        OglProgram::TextureBinding bm(binder, "usrc2smp", m.id);
        OglStates states;
        e.context.drawFullScreen(target, states);
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    // The list copies the handles, not the GL textures; they go back while the engine's context
    // still exists.
    for (const OglTexture& t : { a, b, m, target })
        e.context.releaseTexture(t);
}

} // namespace

BENCHMARK(BM_FullScreenDrawSamplingThreeTextures)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_BlendRendererNormalWithMask)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
// Timed by CPU time, unlike the two above, whose wait for the GPU only shows in real time.
BENCHMARK(BM_BlendRendererSharedTile)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char** argv)
{
    return Bench::runGlBenchmarks(argc, argv);
}
