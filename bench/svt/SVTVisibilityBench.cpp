// The tile-visibility pass of the sparse pool (image path) over a 1024 x 1024 UV render and eight registered
// 4096 x 4096 textures, from the request to the bitmaps applied on the pool's thread, against the bare cost of
// llvmpipe reading that render: one full-screen draw of it into an R8UI target and a glReadPixels of the target
// through a pixel-pack buffer and its fence, in the same run. Run under xvfb-run.
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/QGLManager_.h"
#include "svt/src/SVTJobVisibility.h"
#include "svt/src/SVTSparsePool.h"
#include "svt/src/SVTVirtualTexture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

using namespace Qvx;

constexpr int kSide = 1024;
constexpr uint32_t kTextures = 8;
QGLManager_* g_manager = nullptr;

// What a view of surfaces renders: blocks of 16 x 16 pixels sample one tile each (of one of the eight textures,
// at one level); the pixels on a block's left or top edge also need the neighbour there, and half the blocks sit
// at a fractional level of detail and need the next level too.
std::vector<uint8_t> uvRender()
{
    std::vector<uint8_t> texels(size_t(kSide) * kSide * 4);
    for (uint32_t py = 0; py < uint32_t(kSide); ++py) {
        for (uint32_t px = 0; px < uint32_t(kSide); ++px) {
            const uint32_t bx = px / 16, by = py / 16;
            uint32_t state = (bx * 73856093u) ^ (by * 19349663u);
            state = state * 1664525u + 1013904223u;
            const uint32_t slot = 1 + (state >> 24) % kTextures;
            const uint32_t level = (state >> 8) % 3;
            const bool left = px % 16 == 0, top = py % 16 == 0, up = ((state >> 12) & 1) != 0;
            uint8_t* t = &texels[(size_t(py) * kSide + px) * 4];
            t[0] = uint8_t((bx & 0x3F) | (left ? 0x80 : 0));
            t[1] = uint8_t((by & 0x3F) | (top ? 0x80 : 0));
            t[2] = uint8_t(level | (up ? 8 : 0) | (slot << 4));
            t[3] = 0;
        }
    }
    return texels;
}

void uploadTarget(const SVT::SVTVisibilityTarget& target, const std::vector<uint8_t>& texels)
{
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void BM_ComputeVisibility(benchmark::State& state)
{
    g_manager->runWithContextData([&](OglUtils::OglContextData& gl) {
        SVT::SVTSparsePool pool({ uint64_t(1) << 30, uint64_t(1) << 30 }, std::make_unique<QTemporaryDir>(), 0);
        for (uint32_t i = 0; i < kTextures; ++i)
            pool.createTexture({ 1000 + i, 0, 0, 4096, 4096, 1, 0 }, {});
        SVT::SVTVisibilityTarget target;
        target.create(kSide, kSide, 0);
        uploadTarget(target, uvRender());
        int applied = 0;
        QObject::connect(&pool, &SVT::SVTPool::visibilityChanged, [&applied] { ++applied; });
        glFinish();
        for (auto _ : state) {
            const int before = applied;
            pool.computeVisibility(gl, 0, target);
            while (applied == before) {
                pool.waitUntilReady();
                QCoreApplication::processEvents();
            }
            pool.enforceBudgets(gl);
        }
        target.release();
    });
}
BENCHMARK(BM_ComputeVisibility)->Unit(benchmark::kMillisecond)->UseRealTime();

// The GPU side of the pass alone, on the calling thread: the job's construction and a glFinish.
void BM_VisibilityGpuPass(benchmark::State& state)
{
    g_manager->runWithContextData([&](OglUtils::OglContextData& gl) {
        SVT::SVTSharedState shared;
        SVT::SVTTextureRegistry registry;
        for (uint32_t i = 0; i < kTextures; ++i)
            registry.emplace(1000 + i,
                std::make_unique<SVT::SVTVirtualTexture>(
                    shared, SVT::SVTTextureDescriptor { 1000 + i, 0, 0, 4096, 4096, 1, 0 }, int32_t(i)));
        SVT::SVTVisibilityTarget target;
        target.create(kSide, kSide, 0);
        uploadTarget(target, uvRender());
        glFinish();
        for (auto _ : state) {
            SVT::SVTJobVisibility job(shared, gl, registry, 0, target);
            glFinish();
        }
        registry.clear();
        target.release();
    });
}
BENCHMARK(BM_VisibilityGpuPass)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* const kVertex = R"(#version 330
void main()
{
    vec2 uv = vec2(gl_VertexID == 2 ? 2.0 : 0.0, gl_VertexID == 1 ? 2.0 : 0.0);
    gl_Position = vec4(2.0 * uv - 1.0, 0.0, 1.0);
}
)";
const char* const kFragment = R"(#version 330
uniform usampler2D uuvrendersmp;
out uvec4 ocolor0;
void main()
{
    ocolor0 = uvec4(texelFetch(uuvrendersmp, ivec2(gl_FragCoord.xy), 0).b);
}
)";

void BM_BareUvRenderPass(benchmark::State& state)
{
    g_manager->runWithContextData([&](OglUtils::OglContextData& gl) {
        SVT::SVTVisibilityTarget target;
        target.create(kSide, kSide, 0);
        uploadTarget(target, uvRender());
        OglUtils::OglTexture out { OglUtils::createTexture(GL_TEXTURE_2D),
            { kSide, kSide, OglUtils::OglTextureDesc::Immutable, GL_R8UI } };
        OglUtils::setTextureData(out.id, out.desc);
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, kSide * kSide, nullptr, GL_STATIC_READ);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        static const OglUtils::OglFragmentOutput outputs[] = { { "ocolor0", 0, 0 } };
        static const OglUtils::OglSamplerParam nearest[]
            = { { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} }, { GL_TEXTURE_MAG_FILTER, GL_NEAREST, {} } };
        OglUtils::OglProgram* program = gl.programCache.program(kVertex, kFragment, nullptr, outputs, outputs + 1);
        glFinish();
        for (auto _ : state) {
            OglUtils::OglProgram::Binder bound(*program);
            OglUtils::OglProgram::TextureBinding uv(bound, "uuvrendersmp", target.texture, nearest, nearest + 2);
            gl.framebufferBinder.attachTextures(out, 0, OglUtils::OglTexture {});
            OglUtils::OglStates states = gl.cachedStates();
            states.viewport = { { 0, 0, kSide, kSide } };
            gl.setStates(states);
            glBindVertexArray(gl.vertexArray());
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kSide, kSide, GL_RED_INTEGER, GL_UNSIGNED_BYTE, nullptr);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(10000000000));
            glDeleteSync(fence);
        }
        gl.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
        glDeleteBuffers(1, &buffer);
        glDeleteTextures(1, &out.id);
        target.release();
    });
}
BENCHMARK(BM_BareUvRenderPass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Worker contexts share with the global one only when this comes before the application.
    Qvx::OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    {
        Qvx::QGLManager_ manager;
        if (!manager.isInitialized()) {
            std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
            return 1;
        }
        g_manager = &manager;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_manager = nullptr;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
