#pragma once

// What the viewport benchmarks share: a 100k-triangle UV sphere made as 100 meshes (bands of latitude) of one
// texture set, seen by a camera 2.6 units away, drawn into 1024² targets.
#include "oglutils/src/MeshWithLayout.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/QGLManager_.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawItem.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/TexturesBinder.h"
#include "shaders/src/ShaderResources.h"

#include <Eigen/Core>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace Qvx::Bench {

constexpr int kSize = 1024;
constexpr int kBands = 100; // one mesh per band of latitude
constexpr int kSegments = 500; // 2 triangles each: 1,000 per band

// Position, normal, tangent, bitangent, UV: the interleaved layout fillLayout gives these five.
inline std::unique_ptr<OGLHelpers::MeshWithLayout> band(int b, std::array<float, 6>& bounds)
{
    OGLHelpers::VertexAttributeSet attributes;
    for (int semantic : { OglUtils::Position, OglUtils::Normal, OglUtils::Tangent, OglUtils::Bitangent, OglUtils::Uv0 })
        attributes.set(size_t(semantic));
    const uint32_t vertexCount = 2 * (kSegments + 1);
    auto mesh = OGLHelpers::makeMeshWithLayout(attributes, vertexCount, kSegments * 6);
    std::vector<float> vertices;
    bounds = { { 1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f } };
    for (int ring = 0; ring < 2; ++ring) {
        const float v = float(b + ring) / float(kBands);
        const float theta = v * float(M_PI);
        for (int s = 0; s <= kSegments; ++s) {
            const float u = float(s) / float(kSegments);
            const float phi = u * 2.f * float(M_PI);
            const float n[3] = { std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi) };
            const float t[3] = { -std::sin(phi), 0.f, std::cos(phi) };
            const float bt[3] = { n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0] };
            vertices.insert(
                vertices.end(), { n[0], n[1], n[2], n[0], n[1], n[2], t[0], t[1], t[2], bt[0], bt[1], bt[2], u, v });
            for (int axis = 0; axis < 3; ++axis) {
                bounds[size_t(axis)] = std::min(bounds[size_t(axis)], n[axis]);
                bounds[size_t(axis + 3)] = std::max(bounds[size_t(axis + 3)], n[axis]);
            }
        }
    }
    std::vector<uint32_t> indices;
    for (uint32_t s = 0; s < uint32_t(kSegments); ++s) {
        const uint32_t a = s, c = s + kSegments + 1;
        indices.insert(indices.end(), { a, c, a + 1, a + 1, c, c + 1 });
    }
    mesh->mesh.upload(indices.data(), vertices.data(), GL_STATIC_DRAW);
    return mesh;
}

inline OglUtils::OglContextData& glData()
{
    return *QGLManager_::instance()->currentThreadContext().data;
}

using K7Renderer::OwnedTexture;

inline OwnedTexture makeTarget(GLenum format)
{
    return OwnedTexture::create(OglUtils::OglTextureDesc { kSize, kSize, OglUtils::OglTextureDesc::Immutable, format });
}

inline Eigen::Matrix4f cameraWorld()
{
    Eigen::Matrix4f world = Eigen::Matrix4f::Identity();
    world.block<3, 1>(0, 3) = Eigen::Vector3f(0.f, 0.f, 2.6f);
    return world;
}

// One bare frame: the bucket's first item's states, program, uniforms and textures set once, then every mesh of
// the bucket drawn with them.
inline void drawBarePass(OglUtils::OglContextData& context, const std::vector<K7Renderer::RenderItem>& bucket,
    const K7Renderer::RendererParameters& rp, const OwnedTexture& target)
{
    const K7Renderer::RenderItem& item = bucket.front();
    const OwnedTexture depth = makeTarget(GL_DEPTH_COMPONENT32F); // the chain makes one per run too
    context.framebufferBinder.attachTextures(target.texture(), 0, depth.texture());
    OglUtils::OglStates states;
    states.viewport = { { 0, 0, kSize, kSize } };
    context.setStates(states);
    context.clear({ { 0.f, 0.f, 0.f, 0.f } }, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    item.setStates(&states);
    {
        OglUtils::OglProgram::Binder binder(*item.program);
        K7Renderer::TexturesBinder textures;
        item.setUniforms(binder, textures, rp);
        context.setStates(states);
        for (const K7Renderer::RenderItem& drawn : bucket) {
            const OglUtils::OglMesh& mesh = *std::get<const OglUtils::OglMesh*>(drawn.geometry);
            OglUtils::OglMesh::Binder attributes(mesh, item.program->attributeLocations());
            glDrawElements(GL_TRIANGLES, GLsizei(mesh.indexCount()), GL_UNSIGNED_INT, nullptr);
        }
        textures.clear();
    }
    glFinish();
}

// Times the bare frame over the shading bucket of `list`, as drawn for `parameters`' camera and frame.
inline void timeBarePass(benchmark::State& state, OglUtils::OglContextData& context, const K7Renderer::DrawList& list,
    const K7Renderer::DrawParameters& parameters)
{
    const OwnedTexture target = makeTarget(GL_RGBA8);
    const K7Renderer::FrameRenderParameters passParameters;
    const K7Renderer::RendererParameters rp { parameters.frame, &parameters.camera, &passParameters, 1, false, 7 };
    auto frame = [&] { drawBarePass(context, list.buckets[2], rp, target); };
    frame();
    for (auto _ : state)
        frame();
}

// The benchmarks' main: a GL manager on Xvfb, then every registered benchmark.
inline int runBenchmarks(int argc, char** argv)
{
    OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    initShaderResources();
    auto manager = std::make_unique<QGLManager_>();
    if (!manager->isInitialized()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    manager.reset();
    return 0;
}

} // namespace Qvx::Bench
