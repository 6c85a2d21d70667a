// The shaded viewport frame: a 100k-triangle UV sphere made as 100 meshes of one texture set, drawn by the
// renderable meshes with the generic material on the renderer tests' PBR shader (six 2048² channels and an
// environment) through the camera driver and the default chain into a 1024² RGBA8 target, against a bare pass
// that binds the same linked program, textures and uniforms once and draws the 100 meshes (llvmpipe's own cost
// of that shader). The allocations of a steady frame are counted. Needs a display (xvfb-run).

#include "../common/AllocationCounter.h"
#include "SphereBands.h"
#include "archive/src/FileSystemArchive.h"
#include "oglutils/src/MeshWithLayout.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/QGLManager_.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/GenericMaterialImpl.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/SkyBoxData.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/ShaderResources.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qvx;
using namespace Qvx::Bench;
using K7Renderer::OwnedTexture;

namespace {

constexpr uint32_t kChannelSize = 2048;

// Fills a 16 MiB RGBA8 image with a horizontal ramp and uploads it with mipmaps. The four bytes of
// a texel are equal, because i / 4 is the texel index; its column, 0 to 2047, divided by 16 adds 0
// to 127 to value. A start of 40 gives 40 to 167, while 190 passes 255 and wraps, ending at 61.
OGLHelpers::SharedTexture channelTexture(uint8_t value)
{
    // The size_t cast makes the whole product size_t arithmetic rather than 32-bit.
    std::vector<uint8_t> pixels(size_t(kChannelSize) * kChannelSize * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(value + (i / 4 % kChannelSize) / 16);
    return OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(
        OglUtils::OglTextureDesc { kChannelSize, kChannelSize, OglUtils::OglTextureDesc::Mipmaps, GL_RGBA8 },
        pixels.data(), GL_RGBA));
}

// Everything a frame draws, shared by both benchmarks.
struct Scene
{
    // Member order matters: destruction runs backwards, so meshes goes before the material and
    // textureSet whose addresses it was given, the material before sky and shader, and textureSet
    // before textures. The pointers lead into this object, so a Scene must stay where it was
    // built.
    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    Owner<ResourceShader> shader;
    TexturesGroup textures;
    UvTileComponent textureSet { 0x5EEDull, &textures };
    EnvironmentMap map;
    SkyBoxData sky;
    GenericMaterial material;
    std::unique_ptr<RenderableMeshes> meshes;

    Scene()
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        folder->mount();
        ResourceContext* context = registry.createContext(QStringLiteral("bench"), folder.get());
        // The copy gets the same file name that the shader's URL below is built from, inside the
        // folder mounted for the context.
        QFile::copy(QStringLiteral(LIMNEX_PBR_SHADER), dir.filePath(QStringLiteral("pbr-test.glsl")));
        shader = ownShader(QStringLiteral("pbr-test.glsl"),
            QUrl::fromLocalFile(dir.filePath(QStringLiteral("pbr-test.glsl"))), context, {});
        material.setShader(shader.get());

        // The vector has its full size from the start, so band() can write each entry's bounds in
        // place through a reference while its return value becomes that entry's mesh.
        std::vector<RenderableMeshes::MeshEntry> entries(kBands);
        for (int b = 0; b < kBands; ++b)
            entries[size_t(b)].gpuMesh = band(b, entries[size_t(b)].bounds);
        meshes = std::make_unique<RenderableMeshes>(std::move(entries), &textureSet);
        meshes->setMaterial(&material);

        textures.setDefaultTextures();
        uint8_t value = 40;
        for (const char* name : { "channel_basecolor", "channel_roughness", "channel_metallic", "channel_normal",
                 "channel_height", "channel_emissive" }) {
            // The key comes from parsing the channel name as a texture name and is dereferenced
            // unchecked, so each name in the list has to be one the parser recognises.
            const TextureAutoName parsed = parseTextureAutoName(QString::fromLatin1(name), QStringLiteral("x.tex"));
            textures.insert(*parsed.key, channelTexture(value));
            // The six channels start at 40, 70, 100, 130, 160 and 190, so their contents differ.
            value = uint8_t(value + 30);
        }
        map.texture = channelTexture(128);
        // The last mip level of a 2048² texture: 2048 halved 11 times is 1.
        map.maxLod = 11;
        map.lightRays = { LightRay { 0.f, 1.f, 0.f, 1.f } };
        sky = SkyBoxData { map, 1.f, 1.f, 0.f, 0.f };
        material.setEnvironment(&sky);
    }
};

void BM_ShadedFrameDefaultChain(benchmark::State& state)
{
    OglUtils::OglContextData& context = glData();
    Scene scene;
    ecs::World world;
    ecs::ScopedEntity entity
        = K7Renderer::registerRenderable(world, scene.meshes.get(), ecs::Scene3D, K7Renderer::RenderableSpace::Also3D);
    ecs::ScopedEntity camera(world);
    K7Renderer::addCamera3D(camera, ecs::Viewer3D | ecs::Scene3D);
    // addCamera3D has to run first, since the camera component is fetched here rather than
    // created.
    ecs::Camera& component = world.registry.get<ecs::Camera>(camera.entity());
    // The same projection values as in the bare pass, so both benchmarks see the same view. The
    // unit sphere, seen from 2.6 units, lies between 1.6 and 3.6 units away.
    component.setProjection(K7Renderer::makePerspective(0.8f, 1.f, 0.1f, 20.f));
    component.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
    world.registry.get<ecs::Transform<>>(camera.entity()).local = cameraWorld();
    const OwnedTexture target = makeTarget(GL_RGBA8);
    const K7Renderer::RenderFilter filter;
    auto frame = [&] {
        K7Renderer::renderCameras(ecs::Viewer3D, filter, world, 1.f, target.texture(), context, 1);
        // GL calls may return before the drawing is done; waiting here puts the rendering itself
        // into the measured time.
        glFinish();
    };
    frame(); // builds the technique and the caches
    frame();
    // Checked only after the warm-up frames, because the first of them builds the technique. After
    // SkipWithError the loop below runs no iterations.
    if (!scene.material.impl().techniques[GenericMaterial::Impl_::Plain][0].program)
        state.SkipWithError("the PBR shader did not build");
    long long allocations = 0;
    for (auto _ : state) {
        // Only the difference across frame() is added, so allocations of the warm-up frames or the
        // benchmark loop stay out of the count.
        const long long before = Bench::allocationCount();
        frame();
        allocations += Bench::allocationCount() - before;
    }
    state.counters["allocations/frame"] = double(allocations) / double(state.iterations());
}

// The same program, textures and uniforms bound once, then the 100 draws.
void BM_ShadedFrameBarePass(benchmark::State& state)
{
    OglUtils::OglContextData& context = glData();
    Scene scene;
    K7Renderer::DrawParameters parameters;
    parameters.camera.visibilityMask = ecs::Viewer3D | ecs::Scene3D;
    // Assigning through the base class replaces only the projection part of the camera and keeps
    // the visibility mask set above.
    static_cast<ecs::CameraProjection&>(parameters.camera) = K7Renderer::makePerspective(0.8f, 1.f, 0.1f, 20.f);
    // The view matrix is the inverse of the camera's placement: a camera at z = 2.6 moves the
    // world by -2.6.
    parameters.camera.view = cameraWorld().inverse();
    parameters.camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
    const float ratio[2] = { 1.f, 1.f };
    const K7Renderer::FrameDescription description(OglUtils::OglTextureDesc { kSize, kSize, 0, GL_RGBA8 }, ratio);
    // Only the address is stored, so description must live until timeBarePass returns; that
    // function passes the pointer on to its renderer parameters.
    parameters.frame = &description;
    K7Renderer::DrawList list(K7Renderer::Shading);
    // Collects the draw items into the list; timeBarePass then draws them with the state of the
    // first item alone.
    scene.meshes->render(list, parameters, context);
    // Expects one item per band, 100 in all. The size is tested first, so element 0 is read only
    // when it exists; a first item on the fallback program means the timing would be of another
    // shader.
    if (list.buckets[2].size() != size_t(kBands)
        || list.buckets[2][0].program == scene.material.impl().fallbackProgram) {
        state.SkipWithError("the PBR shader did not build");
        return;
    }
    timeBarePass(state, context, list, parameters);
}

// Wall time is reported because llvmpipe rasterises on worker threads, whose work the calling
// thread's CPU time would miss.
BENCHMARK(BM_ShadedFrameDefaultChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadedFrameBarePass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Both benchmarks ask for the current thread's GL data, so they need this runner, which
    // creates the GL manager before running them.
    return runBenchmarks(argc, argv);
}
