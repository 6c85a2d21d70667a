// The material picker's hover over a texture set of eight 2048 x 2048 RGBA8 channels: the first hover (every
// channel read back to the CPU, then decoded) against its floor, eight bare glGetTexImage reads of the same
// textures into buffers made once; and a hover with an unchanged revision (eight texel decodes and eight
// uniform-colour preview textures, no read-back). Needs a display (xvfb-run).
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/ShaderDescription.h"
#include "painteditor/src/MaterialPicker.h"
#include "renderer/src/MeshHit.h"
#include "renderer/src/TexturesGroup.h"
#include "renderer/src/World.h"
#include "shaders/src/TextureCache.h"

#include <QAction>
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qvx;

namespace {

constexpr uint32_t kSize = 2048;
constexpr int kChannels = 8;

struct Fixture
{
    Fixture()
    {
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t((i * 7) | 3); // alpha never 0
        for (int c = 0; c < kChannels; ++c) {
            OglUtils::OglTexture texture { OglUtils::createTexture(GL_TEXTURE_2D),
                { kSize, kSize, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
            texture.setTextureData(pixels.data(), GL_RGBA);
            ids.push_back(texture.id);
            group.insert(TexturesGroup::DocumentChannelKey { QString(), 1 << c },
                OGLHelpers::SharedTexture(new OGLHelpers::SharedTextureHandle(texture)));
        }
        glFinish();
        picker = std::make_unique<MaterialPicker>(world);
        picker->setToolType(MaterialPicker::kPaintToolType);
        picker->setDocumentAvailable(true);
        hit.valid = true;
        hit.u = 0.3f;
        hit.v = 0.7f;
    }

    void hover() { picker->hoverGroup(context, hit, QPoint(100, 100), &group, nullptr); }

    ~Fixture()
    {
        picker.reset();
        group.clear();
    }

    OglUtils::OglContextData context;
    ecs::World world;
    TexturesGroup group;
    std::vector<GLuint> ids;
    std::unique_ptr<MaterialPicker> picker;
    MeshHit hit;
};

// Made at the first benchmark, released by main while the context is current.
std::unique_ptr<Fixture> g_fixture;

Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_FirstHover(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // Ending picking drops the copies: the next hover reads every channel again.
        f.picker->action()->setChecked(false);
        f.picker->action()->setChecked(true);
        state.ResumeTiming();
        f.hover();
        glFinish();
    }
    if (f.picker->picked().size() != kChannels)
        state.SkipWithError("not every channel was picked");
}
BENCHMARK(BM_FirstHover)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareReadback(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<std::vector<uint8_t>> buffers(kChannels, std::vector<uint8_t>(size_t(kSize) * kSize * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (auto _ : state) {
        for (int c = 0; c < kChannels; ++c) {
            glBindTexture(GL_TEXTURE_2D, f.ids[size_t(c)]);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffers[size_t(c)].data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
        benchmark::DoNotOptimize(buffers.back().data());
    }
}
BENCHMARK(BM_BareReadback)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HoverUnchangedRevision(benchmark::State& state)
{
    Fixture& f = fixture();
    f.picker->action()->setChecked(false);
    f.picker->action()->setChecked(true);
    f.hover();
    const uint64_t reads = f.picker->readBackCount();
    for (auto _ : state) {
        f.hover();
        glFinish();
    }
    if (f.picker->readBackCount() != reads)
        state.SkipWithError("an unchanged revision was read again");
}
BENCHMARK(BM_HoverUnchangedRevision)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    OGLHelpers::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    OffscreenContext context(false);
    if (!context.isValid() || !context.makeCurrent() || !OglUtils::initializeGl()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    context.doneCurrent();
    return 0;
}
