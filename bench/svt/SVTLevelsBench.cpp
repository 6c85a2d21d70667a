// Regenerating the levels of a 4096 x 4096 RGBA8 whole-level page texture from level 0 with its copy program,
// against glGenerateMipmap of a texture of the same description, in the same run. Each iteration ends with a
// glFinish, so the times are whole passes. Run under xvfb-run; on llvmpipe glGenerateMipmap is itself a chain
// of textured draws, and both numbers are the CPU rasteriser's.
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "svt/src/SVTPageTexture.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

using namespace Qvx;

constexpr uint32_t kSide = 4096;
OglUtils::OglContextData* g_data = nullptr;

std::vector<uint8_t> pattern()
{
    std::vector<uint8_t> texels(size_t(kSide) * kSide * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 2654435761u >> 13);
    return texels;
}

const OglUtils::OglTextureDesc kDesc { kSide, kSide,
    OglUtils::OglTextureDesc::Mipmaps | OglUtils::OglTextureDesc::Immutable, GL_RGBA8 };

void BM_RegenerateLevels(benchmark::State& state)
{
    SVT::SVTSharedState shared;
    SVT::SVTPageTexture page(0, shared, kDesc);
    page.changeBaseLevel(*g_data, 0);
    const std::vector<uint8_t> texels = pattern();
    glTextureSubImage2D(page.glTexture.id, 0, 0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glFinish();
    for (auto _ : state) {
        page.regenerateLevels(*g_data, 0);
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_RegenerateLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlGenerateMipmap(benchmark::State& state)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, GLsizei(OglUtils::levelCount(kDesc)), GL_RGBA8, kSide, kSide);
    const std::vector<uint8_t> texels = pattern();
    glTextureSubImage2D(texture, 0, 0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glFinish();
    for (auto _ : state) {
        glGenerateTextureMipmap(texture);
        glFinish();
    }
    glDeleteTextures(1, &texture);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_GlGenerateMipmap)->Unit(benchmark::kMillisecond)->UseRealTime();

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
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    context.doneCurrent();
    return 0;
}
