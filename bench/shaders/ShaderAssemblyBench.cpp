// What every program load repeats on the CPU: splicing the library modules into a stage file and reading the
// annotations of the result (the GL compile itself is cached).
#include "oglutils/src/GlslPreprocessor.h"
#include "oglutils/src/ShaderAnnotationParser.h"
#include "shaders/src/ShaderResources.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Qvx::OGLHelpers;

// A fragment stage that imports the whole shading library, as a full user shader does.
const QString stageText = QStringLiteral("#version %{VERSION}\n%{FEATURES}\n%{SHADER_TYPE}\n"
                                         "import shader-common.frag.glsl\n"
                                         "import lib-normal.glsl\n"
                                         "import lib-pbr-aniso.glsl\n"
                                         "import lib-alpha.glsl\n"
                                         "import lib-pom.glsl\n"
                                         "import lib-sss.glsl\n"
                                         "import lib-utils.glsl\n"
                                         "import lib-visibility.glsl\n"
                                         "out vec4 ocolor0;\nvoid main() { ocolor0 = vec4(1.0); }\n");

// One entry for each %{...} placeholder in stageText; 450, for instance, belongs to the #version
// line.
const ShaderDefines defines { { "VERSION", "450" }, { "FEATURES", "" }, { "SHADER_TYPE", "#define SHADER_FRAGMENT" } };

// Does once, untimed, the same work that BM_PreprocessLibraryStage repeats, so the parse and
// tokenize benchmarks read exactly the text that one produces.
QString assembledStage()
{
    // Called here as well as in BM_PreprocessLibraryStage, because a benchmark filter can run
    // either path without the other.
    Qvx::initShaderResources();
    GlslPreprocessor preprocessor;
    return preprocessor.process(stageText, &defines, QStringLiteral("bench.frag.glsl"));
}

void BM_PreprocessLibraryStage(benchmark::State& state)
{
    Qvx::initShaderResources();
    for (auto _ : state) {
        // A new preprocessor for each iteration keeps state held in the object from carrying over,
        // and puts its construction inside the measured time.
        GlslPreprocessor preprocessor;
        QString text = preprocessor.process(stageText, &defines, QStringLiteral("bench.frag.glsl"));
        benchmark::DoNotOptimize(text);
    }
    // QString::size() counts 16-bit units, hence the factor 2. The rate refers to the assembled
    // output, not to the short stageText, and the extra assembly here runs after the timed loop
    // has ended.
    state.SetBytesProcessed(int64_t(state.iterations()) * assembledStage().size() * 2);
}
BENCHMARK(BM_PreprocessLibraryStage);

void BM_ParseLibraryAnnotations(benchmark::State& state)
{
    // Assembled before the loop, so the splicing cost stays out of the parse time.
    const QString text = assembledStage();
    for (auto _ : state) {
        ShaderAnnotations annotations = parseShaderAnnotations(text);
        benchmark::DoNotOptimize(annotations);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_ParseLibraryAnnotations);

// Tokenizes the same text as BM_ParseLibraryAnnotations and counts bytes the same way, so the two
// rates can be compared directly.
void BM_TokenizeLibraryAnnotations(benchmark::State& state)
{
    const QString text = assembledStage();
    for (auto _ : state) {
        ShaderAnnotationTokens tokens = tokenizeShaderAnnotations(text);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_TokenizeLibraryAnnotations);

} // namespace

BENCHMARK_MAIN();
