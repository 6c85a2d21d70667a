// The channel view: Viewport 7's 100k-triangle sphere (100 meshes of one texture set) drawn by the renderable
// meshes with the solo material showing a 16-bit float channel (1024², signed values in the negative and positive
// colours) through the camera driver and the default chain into a 1024² RGBA8 target, against a bare pass that
// binds the same solo program and textures once and draws the 100 meshes (llvmpipe's own cost). Needs a display
// (xvfb-run).
#include "SphereBands.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/SoloMaterial.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "shaders/src/ShaderResources.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qvx;
using namespace Qvx::Bench;
using K7Renderer::OwnedTexture;

namespace {

constexpr uint32_t kChannelSize = 1024;
const TexturesGroup::Key kChannel = TexturesGroup::DocumentChannelKey { QString(), 2 };

// A signed ramp across the texture.
OGLHelpers::SharedTexture halfFloatChannel()
{
    auto texture = OGLHelpers::SharedTexture::create(
        OGLHelpers::SharedTextureHandle::create(OglUtils::OglTextureDesc { kChannelSize, kChannelSize, 0, GL_R16F }));
    std::vector<float> texels(size_t(kChannelSize) * kChannelSize);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = float(i % kChannelSize) / float(kChannelSize) * 2.f - 1.f;
    glBindTexture(GL_TEXTURE_2D, texture->id());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kChannelSize, kChannelSize, GL_RED, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

struct Scene
{
    TexturesGroup textures;
    UvTileComponent textureSet { 0x5EEDull, &textures };
    SoloMaterial material;
    std::unique_ptr<RenderableMeshes> meshes;

    Scene()
    {
        std::vector<RenderableMeshes::MeshEntry> entries(kBands);
        for (int b = 0; b < kBands; ++b)
            entries[size_t(b)].gpuMesh = band(b, entries[size_t(b)].bounds);
        meshes = std::make_unique<RenderableMeshes>(std::move(entries), &textureSet);
        meshes->setMaterial(&material);
        textures.setDefaultTextures();
        textures.insert(kChannel, halfFloatChannel());
        material.setChannel(kChannel);
    }
};

void BM_SoloFrameDefaultChain(benchmark::State& state)
{
    OglUtils::OglContextData& context = glData();
    Scene scene;
    ecs::World world;
    ecs::ScopedEntity entity
        = K7Renderer::registerRenderable(world, scene.meshes.get(), ecs::Scene3D, K7Renderer::RenderableSpace::Also3D);
    ecs::ScopedEntity camera(world);
    K7Renderer::addCamera3D(camera, ecs::Viewer3D | ecs::Scene3D);
    ecs::Camera& component = world.registry.get<ecs::Camera>(camera.entity());
    component.setProjection(K7Renderer::makePerspective(0.8f, 1.f, 0.1f, 20.f));
    component.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
    world.registry.get<ecs::Transform<>>(camera.entity()).local = cameraWorld();
    const OwnedTexture target = makeTarget(GL_RGBA8);
    const K7Renderer::RenderFilter filter;
    auto frame = [&] {
        K7Renderer::renderCameras(ecs::Viewer3D, filter, world, 1.f, target.texture(), context, 1);
        glFinish();
    };
    frame();
    frame();
    for (auto _ : state)
        frame();
}

// The same program and textures bound once, then the 100 draws.
void BM_SoloFrameBarePass(benchmark::State& state)
{
    OglUtils::OglContextData& context = glData();
    Scene scene;
    K7Renderer::DrawParameters parameters;
    parameters.camera.visibilityMask = ecs::Viewer3D | ecs::Scene3D;
    static_cast<ecs::CameraProjection&>(parameters.camera) = K7Renderer::makePerspective(0.8f, 1.f, 0.1f, 20.f);
    parameters.camera.view = cameraWorld().inverse();
    parameters.camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
    const float ratio[2] = { 1.f, 1.f };
    const K7Renderer::FrameDescription description(OglUtils::OglTextureDesc { kSize, kSize, 0, GL_RGBA8 }, ratio);
    parameters.frame = &description;
    K7Renderer::DrawList list(K7Renderer::Shading);
    scene.meshes->render(list, parameters, context);
    if (list.buckets[2].size() != size_t(kBands)) {
        state.SkipWithError("the solo program did not build");
        return;
    }
    timeBarePass(state, context, list, parameters);
}

BENCHMARK(BM_SoloFrameDefaultChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoloFrameBarePass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
