// Program-cache hits and uniform lookups, the two per-draw costs of the GL layer. Needs a display
// (xvfb-run): a real context is made on llvmpipe.
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgramCache.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Qvx::OglUtils;

namespace {

// Builds shader text and times three lookups on it: a repeated request to the program cache, a
// uniform found by name through the binder, and the same names asked of the driver with
// glGetUniformLocation. Each benchmark makes its own cache and compiles before its timed loop. All
// of them need the GL context that main makes current on this thread.
std::string largeVertexStage()
{
    std::string text
        = "#version 330 core\nin vec3 in_position;\nvoid main() { gl_Position = vec4(in_position, 1.0); }\n";
    // Assembled stages carry imported modules; comments stand in for them here.
    while (text.size() < 48 * 1024)
        text += "// imported library text that the compiler skips but the cache must hash on every request\n";
    return text;
}

const char* kFragment = "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";

std::vector<std::string> uniformNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "material_param_%02d", i);
        names.push_back(name);
    }
    return names;
}

std::string sixtyFourUniforms()
{
    std::string text = "#version 330 core\nout vec4 color;\n";
    // Every uniform is added to the output colour, since a GL compiler may drop uniforms that have
    // no effect. Starting from 0.0 lets each name be appended the same way, with a leading plus.
    std::string sum = "0.0";
    for (const std::string& name : uniformNames()) {
        text += "uniform float " + name + ";\n";
        sum += " + " + name;
    }
    return text + "void main() { color = vec4(" + sum + "); }\n";
}

void BM_ProgramCacheHit(benchmark::State& state)
{
    OglProgramCache cache;
    const std::string vertex = largeVertexStage();
    // This first request compiles and links, so the loop below measures hits only.
    OglProgram* first = cache.program(vertex, kFragment);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.program(vertex, kFragment));
    if (!first->isLinked())
        state.SkipWithError("the program did not link");
    // Counts the text of both stages, so the reported rate is bytes of source handled per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(vertex.size() + std::strlen(kFragment)));
}
BENCHMARK(BM_ProgramCacheHit);

void BM_BinderUniformLookup(benchmark::State& state)
{
    OglProgramCache cache;
    OglProgram* program = cache.program(largeVertexStage(), sixtyFourUniforms());
    // Fewer than 64 active uniforms would mean that some lookups search for names the program
    // lacks. An error set before the loop also keeps the loop body from running.
    if (program->uniforms().size() < 64)
        state.SkipWithError("uniforms were optimised away");
    const std::vector<std::string> names = uniformNames();
    OglProgram::Binder binder(*program);
    size_t i = 0;
    for (auto _ : state) {
        // The mask walks the names in a circle, 63 being followed by 0; it works because 64 is a
        // power of two.
        const std::string& name = names[i++ & 63];
        benchmark::DoNotOptimize(binder.uniform(name.data(), name.size()));
    }
}
BENCHMARK(BM_BinderUniformLookup);

void BM_GlGetUniformLocation(benchmark::State& state)
{
    OglProgramCache cache;
    OglProgram* program = cache.program(largeVertexStage(), sixtyFourUniforms());
    const std::vector<std::string> names = uniformNames();
    OglProgram::Binder binder(*program);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(glGetUniformLocation(program->id(), names[i++ & 63].c_str()));
}
BENCHMARK(BM_GlGetUniformLocation);

} // namespace

int main(int argc, char** argv)
{
    // The default format is set before the application object, so that contexts made later pick it
    // up.
    Qvx::OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    Qvx::OffscreenContext context(false);
    // The order matters: GL entry points can be loaded only once a context is current, and the
    // short circuit stops at the first failure.
    if (!context.isValid() || !context.makeCurrent() || !initializeGl()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    // Runs after QGuiApplication has taken its own options out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    context.doneCurrent();
    return 0;
}
