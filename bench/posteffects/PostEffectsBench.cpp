// Our post-effects engine at 1280 × 720 on llvmpipe, each frame closed by glFinish: one bare full-screen RGBA16F
// sampling pass (the floor of any pass), the grading pass with tone mapping, colour correction and vignette, and
// every effect at once against the same passes drawn straight through the programs, without the context. The
// "textures" counter is the number of intermediate textures steady frames made. Needs a display (xvfb-run).
#include "engines/posteffects/src/PostFxContext.h"
#include "engines/posteffects/src/PostFxPrograms.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// Times GPU passes over a synthetic scene, with all GL objects held by small owning structs local
// to each benchmark. Scene supplies the colour and depth textures and Image the render targets.
// The passes run either through a PostFx::Context set up by makeContext and driven by runContext,
// or by direct draw calls. main must make an OpenGL context current before any benchmark runs,
// because the benchmarks create and delete GL objects without checking for one.
constexpr int kWidth = 1280;
// The glare stride of 3 in BM_AllPassesBare is fixed for 720 rows, so revisit it when changing
// this height.
constexpr int kHeight = 720;

// Needs no vertex buffer: vertex ids 0, 1 and 2 give uv (0,0), (2,0) and (0,2), hence positions
// (-1,-1), (3,-1) and (-1,3). That one triangle covers the whole viewport, and uv runs from 0 to 1
// over the visible part.
const char* kVertex = "#version 430 core\nout vec2 uv;\nvoid main() {\n"
                      "    vec2 c = vec2(gl_VertexID == 1 ? 2.0 : 0.0, gl_VertexID == 2 ? 2.0 : 0.0);\n"
                      "    uv = c;\n    gl_Position = vec4(c * 2.0 - 1.0, 0.0, 1.0);\n}\n";
// The sampler uniform is never set, so it keeps its default of texture unit 0, and the source has
// to be bound there.
const char* kSample = "#version 430 core\nin vec2 uv;\nout vec4 color;\nuniform sampler2D sourceTex;\n"
                      "void main() { color = texture(sourceTex, uv); }\n";

GLuint stage(GLenum kind, const char* text)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// Owns both GL names and deletes them in the destructor, so pass it by reference as makeContext
// does; a copy would delete the same names twice. It must be destroyed while the GL context is
// still current.
struct Image
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
    Image(GLenum format, int width, int height, int levels = 1)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, levels, format, width, height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer);
        // This framebuffer stays bound after construction, so code that draws calls bind() on its
        // target first.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    ~Image()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    // The viewport has to match the attached texture: the defaults suit the full-size images,
    // while the 64 x 64 luminance image passes its own size.
    void bind(int width = kWidth, int height = kHeight) const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
    }
};

// A scene-like source: a gradient with bright spots, and a depth ramp across the image.
struct Scene
{
    Image colour { GL_RGBA16F, kWidth, kHeight };
    GLuint depth = 0;
    Scene()
    {
        std::vector<float> pixels(size_t(kWidth) * kHeight * 4);
        std::vector<float> depths(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                float* p = &pixels[(size_t(y) * kWidth + x) * 4];
                // Spots fall where x is a multiple of 97 and y a multiple of 61: 14 columns by 12
                // rows, 168 single pixels. Their value of 20 is far above 1 and survives because
                // the texture is RGBA16F.
                const bool spot = (x % 97 == 0) && (y % 61 == 0);
                p[0] = spot ? 20.f : float(x) / kWidth;
                p[1] = spot ? 20.f : float(y) / kHeight;
                p[2] = 0.5f;
                p[3] = 1.f;
                // Runs from 0.9 in the left column to just under 1.0 in the right one, the same on
                // every row.
                depths[size_t(y) * kWidth + x] = 0.9f + 0.1f * float(x) / kWidth;
            }
        glBindTexture(GL_TEXTURE_2D, colour.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, pixels.data());
        glGenTextures(1, &depth);
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT32F, kWidth, kHeight);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~Scene() { glDeleteTextures(1, &depth); }
};

void BM_BareSamplingPass(benchmark::State& state)
{
    Scene scene;
    Image target(GL_RGBA16F, kWidth, kHeight);
    const GLuint vertex = stage(GL_VERTEX_SHADER, kVertex);
    const GLuint fragment = stage(GL_FRAGMENT_SHADER, kSample);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    // All state is set once here and persists, so the timed loop holds nothing but the draw and
    // the wait for it.
    target.bind();
    glUseProgram(program);
    glBindTexture(GL_TEXTURE_2D, scene.colour.texture);
    glBindVertexArray(vertexArray);
    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // Draw calls may return before the rendering is done; waiting here keeps each frame's work
        // inside its own iteration.
        glFinish();
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}
// Wall time is used because llvmpipe rasterises on worker threads, whose work the main thread's
// CPU time would miss.
BENCHMARK(BM_BareSamplingPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// A context on the scene with the grading effects, and optionally all the others.
std::unique_ptr<PostFx::Context> makeContext(const Scene& scene, const Image& target, bool everything)
{
    std::unique_ptr<PostFx::Context> fx = PostFx::Context::instantiate();
    // A nonzero result counts as failure and becomes a null pointer, which runContext has to test
    // before use.
    if (fx->initialize(kWidth, kHeight, target.framebuffer, 4, 6, PostFx::kInterfaceVersion, PostFx::Configuration()))
        return nullptr;
    fx->registerSceneSource(scene.colour.texture, kWidth, kHeight, GL_RGBA16F);
    fx->registerOutputSurface(target.framebuffer, kWidth, kHeight, GL_RGBA16F, 1, 0);
    fx->setScenePerspective(0.1f, 100.f, 0.7853982f);
    // The values set from here on are repeated by hand in BM_AllPassesBare; change both together
    // or the comparison no longer holds.
    fx->setTonemap(1.f, everything ? -1 : 3, 4.f, 2.2f, 0.f);
    fx->resetColorMatrix(1);
    fx->setSaturation(1, 1.2f);
    fx->setContrast(1, 1.1f);
    fx->setVignette(0.5f, 0.1f);
    if (everything) {
        fx->setDepthFactorSource(0, scene.depth, kWidth, kHeight, GL_DEPTH_COMPONENT32F, 0, 1.f, 0.f);
        fx->setDepthOfFieldEnable(true);
        fx->setDepthOfFieldLens(2.f, 1.f, 1.f, 0.5f, 0.7853982f, 0.024f);
        fx->setGlareParameters(0.5f, 1.f, 1.f, 1.f);
        fx->setLensDistortionEnable(true);
        fx->setLensDistortion(0.3f, 1.5f);
    }
    return fx;
}

// The library may call a benchmark several times while it settles the iteration count, so each
// call builds its own scene, target and context.
void runContext(benchmark::State& state, bool everything)
{
    Scene scene;
    Image target(GL_RGBA16F, kWidth, kHeight);
    std::unique_ptr<PostFx::Context> fx = makeContext(scene, target, everything);
    if (!fx) {
        state.SkipWithError("the engine did not initialise");
        return;
    }
    // One untimed frame first, so that textures made on first use count neither in the time nor in
    // the counter.
    fx->applyEffects(0);
    glFinish();
    // The count is static, shared by all contexts, so only the difference from this point belongs
    // to the steady frames.
    const uint64_t made = PostFx::Context::texturesAllocated();
    for (auto _ : state) {
        fx->applyEffects(0);
        glFinish();
    }
    // A total over all timed iterations, not a figure per frame; zero means that every steady
    // frame reused what it had.
    state.counters["textures"] = double(PostFx::Context::texturesAllocated() - made);
    fx->release();
}

void BM_ToneColourVignette(benchmark::State& state)
{
    runContext(state, false);
}
BENCHMARK(BM_ToneColourVignette)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllEffects(benchmark::State& state)
{
    runContext(state, true);
}
BENCHMARK(BM_AllEffects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The passes of BM_AllEffects straight through the programs into kept images.
void BM_AllPassesBare(benchmark::State& state)
{
    Scene scene;
    Image focused(GL_RGBA16F, kWidth, kHeight), across(GL_RGBA16F, kWidth, kHeight), down(GL_RGBA16F, kWidth, kHeight);
    // Seven levels take 64 down to 1 (64, 32, 16, 8, 4, 2, 1), so level 6, the one given to the
    // grading pass below, is a single texel.
    Image luminance(GL_R32F, 64, 64, 7);
    Image target(GL_RGBA16F, kWidth, kHeight);
    PostFx::Programs programs;
    if (!programs.build()) {
        state.SkipWithError("the programs did not build");
        return;
    }
    PostFx::DepthOfFieldPass dof;
    dof.source = scene.colour.texture;
    dof.depth = scene.depth;
    dof.focusDistance = 2.f;
    dof.aperture = 1.f;
    // 0.41421356 is the tangent of half the 0.7853982 radian (45 degree) field of view; the result
    // is about 0.029.
    dof.focalLength = 0.5f * 0.024f / 0.41421356f;
    PostFx::GlarePass glare;
    PostFx::GradePass grade;
    grade.source = focused.texture;
    grade.glare = down.texture;
    grade.glareLuminance = 0.5f;
    grade.luminance = luminance.texture;
    grade.luminanceLevel = 6;
    grade.lensPower = 0.3f;
    grade.lensFov = 1.5f;
    grade.function = -1;
    grade.mappingFactor = 4.f;
    grade.gamma = 2.2f;
    // An identity matrix, whereas makeContext sets saturation 1.2 and contrast 1.1: the two
    // benchmarks compare time, not pixels.
    grade.colorMatrix = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    grade.vignetteStrength = 0.5f;
    grade.vignetteFovDependence = 0.1f;
    grade.fovY = 0.7853982f;
    // The order follows the data: focused feeds across and luminance, across feeds down, and the
    // grading pass reads focused, down and luminance. Moving a pass ahead of its source would make
    // it read the previous frame's image.
    for (auto _ : state) {
        focused.bind();
        programs.drawDepthOfField(dof);
        across.bind();
        glare = PostFx::GlarePass { focused.texture, 3.f / kWidth, 0.f, true, 1.f, 1.f }; // the stride at 720 rows
        programs.drawGlare(glare);
        down.bind();
        // The second glare pass steps along y, reading what the first one spread along x. Offsets
        // are in uv units, so three texels are 3/1280 across and 3/720 down.
        glare = PostFx::GlarePass { across.texture, 0.f, 3.f / kHeight, false, 1.f, 1.f };
        programs.drawGlare(glare);
        luminance.bind(64, 64);
        programs.drawLuminance(focused.texture, 1.f);
        glBindTexture(GL_TEXTURE_2D, luminance.texture);
        // Only level 0 was drawn, so the chain is rebuilt each frame before grading; otherwise
        // level 6 would not follow the new luminance.
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        target.bind();
        programs.drawGrade(grade);
        glFinish();
    }
    programs.release();
}
BENCHMARK(BM_AllPassesBare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Comes before the application and the context, since a default format affects only what is
    // created after it.
    Qvx::OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    Qvx::OffscreenContext context(false);
    // The order of the tests matters: loading the GL functions needs a current context, and making
    // it current needs a valid one.
    if (!context.isValid() || !context.makeCurrent() || !Qvx::OglUtils::initializeGl()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released only after the run, when the benchmarks' local objects have already deleted their
    // GL names.
    context.doneCurrent();
    return 0;
}
