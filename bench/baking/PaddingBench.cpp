// Padding of a 2048 x 2048 world-space normal map of a 32 x 16 UV sphere (its analytic bake: normals over the
// whole square but for the fan triangles' gaps in the two pole rows) with a dilation width of 16 and diffusion,
// against a bare replay of the GL work the padding does: the same texture uploads (mipmapped, finished), the
// same full-viewport draws with shaders of the same taps, and the same read-backs, at the same sizes, with
// framebuffers made once and no crops or CPU copies. Aim: MapPadding::pad within 1.3 x of the replay. Run under
// xvfb-run.
#include "baking/src/BakeShaders.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/MapPadding.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"

#include <QGuiApplication>
#include <QOpenGLFramebufferObjectFormat>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace Qvx;

namespace {

constexpr int kSize = 2048;
constexpr int kTile = 1024;
constexpr int kWidth = 16;

Baking::SurfacePtr sphereNormals()
{
    Baking::SurfacePtr map = Baking::newBakeOutput(QSize(kSize, kSize));
    const double pi = 3.14159265358979323846;
    for (int y = 0; y < kSize; ++y) {
        float* row = reinterpret_cast<float*>(map->row(y));
        const double v = (y + 0.5) / kSize;
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize;
            // The pole rows hold one triangle per segment: half of each cell stays empty.
            const double band = v < 1.0 / 16 ? v * 16 : v > 15.0 / 16 ? (1 - v) * 16 : 1.0;
            const double cell = u * 32 - std::floor(u * 32);
            if (std::fabs(cell - 0.5) * 2 > band)
                continue;
            const double theta = 2 * pi * u, phi = pi * v;
            const double n[3] = { std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), -std::cos(phi) };
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = float(n[c] * 0.5 + 0.5);
            row[4 * x + 3] = 1.0f;
        }
    }
    return map;
}

void BM_MapPadding(benchmark::State& state)
{
    const Baking::SurfacePtr source = sphereNormals();
    const QOpenGLFramebufferObjectFormat format = Baking::bakeFramebufferFormat();
    for (auto _ : state) {
        state.PauseTiming();
        auto image = Baking::SurfacePtr::create(
            Surfaces::Surface::allocate(Image::SurfaceDescriptor(kSize, kSize, Image::RGBA32F), 64));
        source->copyTo(*image);
        state.ResumeTiming();
        Baking::MapPadding padding;
        padding.pad(image, kTile, kWidth, true, format);
        glFinish();
    }
}

// The replay's GL objects, made once: a texture with its framebuffer per size, and a staging buffer.
struct Target
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

class Replay
{
public:
    Replay()
    {
        const char* taps8 = "QVX_IN(vec2, texCoord)\nQVX_IN(vec2, position)\nuniform sampler2D base_tex;\n"
                            "uniform vec2 uv_step;\nvoid main() {\n vec4 a = QVX_SAMPLE(base_tex, position);\n"
                            " for (int i = 0; i < 8; ++i) a += QVX_SAMPLE(base_tex, position + uv_step * float(i));\n"
                            " QVX_FRAGCOLOR = a; }\n";
        const char* taps1 = "QVX_IN(vec2, texCoord)\nQVX_IN(vec2, position)\nuniform sampler2D base_tex;\n"
                            "void main() { QVX_FRAGCOLOR = QVX_SAMPLE(base_tex, position); }\n";
        const char* taps2 = "QVX_IN(vec2, texCoord)\nQVX_IN(vec2, position)\nuniform sampler2D base_tex;\n"
                            "uniform sampler2D prev_tex;\nvoid main() { vec4 b = QVX_SAMPLE(base_tex, texCoord);\n"
                            " QVX_FRAGCOLOR = (1.0 - b.a) * QVX_SAMPLE(prev_tex, position) + b; }\n";
        dilation_ = Baking::createProgram(Baking::fullViewportVertexSource(), Baking::fragmentPrologue() + taps8);
        copy_ = Baking::createProgram(Baking::fullViewportVertexSource(), Baking::fragmentPrologue() + taps1);
        composite_ = Baking::createProgram(Baking::fullViewportVertexSource(), Baking::fragmentPrologue() + taps2);
        staging_.resize(std::size_t(kSize) * kSize * 4);
        glGenVertexArrays(1, &vertexArray_);
        glBindVertexArray(vertexArray_);
    }
    ~Replay()
    {
        for (auto& [size, targets] : targets_)
            for (const Target& t : targets) {
                glDeleteFramebuffers(1, &t.framebuffer);
                glDeleteTextures(1, &t.texture);
            }
        glDeleteTextures(1, &upload_);
        glDeleteVertexArrays(1, &vertexArray_);
    }

    void run()
    {
        // Dilation: four tiles of 1040 x 1040, 16 ping-pong passes each.
        for (int tile = 0; tile < 4; ++tile) {
            const int w = kTile + kWidth;
            upload(w, w);
            GLuint input = upload_;
            for (int i = 0; i < kWidth; ++i) {
                const Target& t = target(w, i % 2);
                draw(dilation_, t, w, w, input, 0);
                input = t.texture;
            }
            read(w, w);
        }
        // Diffusion down to the 1024 x 1024 level, tile by tile.
        for (int tile = 0; tile < 4; ++tile) {
            upload(kTile, kTile);
            draw(copy_, target(kTile / 2, 0), kTile / 2, kTile / 2, upload_, 0);
            read(kTile / 2, kTile / 2);
        }
        // The coarsest level: copied, filled down to 1 x 1 and back, normalised, read.
        upload(kTile, kTile);
        draw(copy_, target(kTile, 0), kTile, kTile, upload_, 0);
        for (int size = kTile; size > 1; size /= 2)
            draw(copy_, target(size / 2, 1), size / 2, size / 2, target(size, 0).texture, 0);
        for (int size = 2; size <= kTile; size *= 2)
            draw(composite_, target(size, 1), size, size, target(size, 0).texture, target(size / 2, 1).texture);
        draw(copy_, target(kTile, 0), kTile, kTile, target(kTile, 1).texture, 0);
        read(kTile, kTile);
        // Back up: each finer tile composited over the coarser level.
        for (int tile = 0; tile < 4; ++tile) {
            upload(kTile / 2, kTile / 2);
            const GLuint coarser = upload_;
            upload_ = 0;
            upload(kTile, kTile);
            draw(composite_, target(kTile, 0), kTile, kTile, upload_, coarser);
            glDeleteTextures(1, &coarser);
            read(kTile, kTile);
        }
        glFinish();
    }

private:
    const Target& target(int size, int which)
    {
        std::vector<Target>& targets = targets_[size];
        while (int(targets.size()) <= which) {
            Target t;
            glGenTextures(1, &t.texture);
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glGenFramebuffers(1, &t.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
            targets.push_back(t);
        }
        return targets[std::size_t(which)];
    }

    void upload(int w, int h)
    {
        glDeleteTextures(1, &upload_);
        glGenTextures(1, &upload_);
        glBindTexture(GL_TEXTURE_2D, upload_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, staging_.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glFinish();
    }

    void draw(GLuint program, const Target& t, int w, int h, GLuint base, GLuint previous)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glViewport(0, 0, w, h);
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "uv_size"), 1.0f, 1.0f);
        Baking::bindSampler(program, 0, base, "base_tex", GL_NEAREST);
        if (previous != 0)
            Baking::bindSampler(program, 1, previous, "prev_tex", GL_LINEAR);
        Baking::drawFullScreenTriangle(program);
    }

    void read(int w, int h) { glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, staging_.data()); }

    GLuint dilation_ = 0, copy_ = 0, composite_ = 0;
    GLuint vertexArray_ = 0;
    GLuint upload_ = 0;
    std::vector<float> staging_;
    std::map<int, std::vector<Target>> targets_;
};

void BM_BareReplay(benchmark::State& state)
{
    Replay replay;
    for (auto _ : state)
        replay.run();
}

} // namespace

BENCHMARK(BM_MapPadding)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_BareReplay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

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
    context.doneCurrent();
    return 0;
}
