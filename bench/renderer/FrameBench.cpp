// A steady viewport frame through the camera driver and the default chain (gathering, the render-list driver,
// its state diffing and uniform skipping) against a bare loop that issues the same draws with the same programs,
// uniforms and states, into a 1024² RGBA8 target: 1,000 items (200 meshes of 500 triangles, 5 programs, state
// keys shared in runs of 10). The allocations of a steady frame are counted. Needs a display (xvfb-run).

#include "../common/AllocationCounter.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ShaderDescription.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/SimpleRenderable.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"

#include <QGuiApplication>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Qvx;

namespace {

constexpr int kSize = 1024;
constexpr int kMeshes = 200;
constexpr int kTriangles = 500;
constexpr int kPrograms = 5;
// 1,000 items over 200 meshes draw each mesh five times a frame, and 1,000 / 5 gives each program
// one block of 200 consecutive items.
constexpr int kItems = 1000;
// Must divide the 200 items of a program block: a change of program then always comes with a
// change of key, which the bare loop relies on to set the uniforms of a newly bound program.
constexpr int kRun = 10;

// Offsets are in bytes: three position floats at 0, three normal floats at 12, hence the stride of
// 24 given to OglMesh. The zero row ends the list, as no count is passed with it.
const OglUtils::VertexAttributeDesc kLayout[]
    = { { OglUtils::Position, 3, 0, 0 }, { OglUtils::Normal, 3, 12, 0 }, { 0, 0, 0, 0 } };

std::string vertexStage()
{
    return "#version 330\nin vec3 in_position;\nin vec3 in_normal;\nuniform mat4 mvp;\nout vec3 normal;\n"
           "void main() { normal = in_normal; gl_Position = mvp * vec4(in_position, 1.0); }\n";
}

// The variant changes only the brightness factor (0.5 for variant 0, 0.9 for variant 4), so the
// five programs differ in source text but cost the same to run. The uniform names here and in the
// vertex stage must match those that setUniforms looks up.
std::string fragmentStage(int variant)
{
    return "#version 330\nin vec3 normal;\nuniform vec3 albedo;\nout vec4 ocolor0;\nvoid main() { ocolor0 = "
           "vec4(albedo * "
        + std::to_string(0.5 + 0.1 * variant) + " * max(normalize(normal).z, 0.2), 1.0); }\n";
}

// The items hold plain pointers to the meshes owned here and to programs obtained from the
// context's cache, so the context has to be declared before the scene and outlive it.
struct Scene
{
    std::vector<std::unique_ptr<OglUtils::OglMesh>> meshes;
    std::vector<const OglUtils::OglProgram*> programs;
    std::vector<std::string> sources;
    std::vector<K7Renderer::RenderItem> items;
    // With the identity, the vertex positions are already clip coordinates: x and y start within
    // [-1, 1] and z stays within [-0.5, 0.5], inside the depth range.
    Eigen::Matrix4f mvp = Eigen::Matrix4f::Identity();

    explicit Scene(OglUtils::OglContextData& context)
    {
        // The fixed seed gives both benchmarks the same triangles, without which their times could
        // not be compared.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> where(-1.f, 1.f), size(0.01f, 0.04f);
        for (int m = 0; m < kMeshes; ++m) {
            std::vector<float> vertices;
            std::vector<uint32_t> indices;
            for (int t = 0; t < kTriangles; ++t) {
                // The legs of 0.01 to 0.04 clip units cover about 5 to 20 pixels of the 1024-pixel
                // target, as one unit is 512 pixels. Changing the order of these draws changes the
                // whole scene.
                const float x = where(random), y = where(random), s = size(random), z = where(random) * 0.5f;
                for (const auto& corner : { std::array<float, 2> { 0, 0 }, { s, 0 }, { 0, s } }) {
                    // Taken before the vertex is appended, so that it is the index of the vertex
                    // about to be added: with 12 floats stored, the next vertex is 2. No vertex is
                    // shared, which gives 1,500 vertices and 1,500 indices per mesh.
                    indices.push_back(uint32_t(vertices.size() / 6));
                    vertices.insert(vertices.end(), { x + corner[0], y + corner[1], z, 0.f, 0.f, 1.f });
                }
            }
            auto mesh = std::make_unique<OglUtils::OglMesh>(
                uint32_t(vertices.size() / 6), kLayout, 24, uint32_t(indices.size()));
            mesh->upload(indices.data(), vertices.data(), GL_STATIC_DRAW);
            meshes.push_back(std::move(mesh));
        }
        sources.push_back(vertexStage());
        for (int p = 0; p < kPrograms; ++p)
            sources.push_back(fragmentStage(p));
        // The vertex stage is sources[0], so variant p sits at p + 1. All six strings are in place
        // before the first program is requested, and no later push_back can move them.
        for (int p = 0; p < kPrograms; ++p) {
            programs.push_back(
                context.programCache.program(sources[0], sources[size_t(p + 1)], OglUtils::defaultVertexAttributes()));
        }
        for (int i = 0; i < kItems; ++i) {
            K7Renderer::RenderItem item;
            item.geometry = static_cast<const OglUtils::OglMesh*>(meshes[size_t(i % kMeshes)].get());
            // Item 437, for example, takes mesh 37, program 437 / 200 = 2 and key 437 / 10 + 1 =
            // 44.
            item.program = programs[size_t((i / (kItems / kPrograms)) % kPrograms)];
            // Keys start at 1 because the bare loop starts from a last key of 0; a first item with
            // key 0 would be drawn without its uniforms being set.
            item.uniformKey = uint64_t(i / kRun + 1);
            const std::array<float, 3> albedo = { 0.2f + 0.6f * float(i % 7) / 7.f, 0.5f, 0.7f };
            const Eigen::Matrix4f transform = mvp;
            // Both values are captured by copy, since the callback runs long after this loop's
            // locals are gone.
            item.setUniforms = [albedo, transform](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                                   const K7Renderer::RendererParameters&) {
                OglUtils::setMat4(binder.uniform("mvp"), transform.data());
                OglUtils::setVec3(binder.uniform("albedo"), albedo.data());
            };
            item.setStates = [](OglUtils::OglStates* states) { states->set(OglUtils::OglStates::DepthTest, true); };
            items.push_back(std::move(item));
        }
    }
};

// Hands the prepared items over every frame, as a renderable that froze its materials does.
class Items : public K7Renderer::SimpleRenderable
{
public:
    // Keeps only a reference, so the scene must outlive this object.
    explicit Items(const Scene& s)
        : scene(s)
    {
    }
    const Scene& scene;

protected:
    // Runs within the timed frame, so handing over the 1,000 items is part of the measured cost.
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters&, OglUtils::OglContextData&) override
    {
        for (const K7Renderer::RenderItem& item : scene.items)
            list.add(0, item);
    }
};

using K7Renderer::OwnedTexture;

OwnedTexture makeTarget(GLenum format)
{
    return OwnedTexture::create(OglUtils::OglTextureDesc { kSize, kSize, OglUtils::OglTextureDesc::Immutable, format });
}

void BM_RenderCamerasFrame(benchmark::State& state)
{
    OglUtils::OglContextData context;
    const Scene scene(context);
    Items items(scene);
    ecs::World world;
    // The Scene3D bit used here is also in the camera's mask below, next to the Viewer3D bit that
    // renderCameras is called with.
    ecs::ScopedEntity entity
        = K7Renderer::registerRenderable(world, &items, ecs::Scene3D, K7Renderer::RenderableSpace::Also3D);
    ecs::ScopedEntity camera(world);
    K7Renderer::addCamera3D(camera, ecs::Viewer3D | ecs::Scene3D);
    // Covers the whole target, to match the viewport the bare loop sets by hand.
    world.registry.get<ecs::Camera>(camera.entity()).viewport
        = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
    const OwnedTexture target = makeTarget(GL_RGBA8);
    const K7Renderer::RenderFilter filter;
    auto frame = [&] {
        K7Renderer::renderCameras(ecs::Viewer3D, filter, world, 1.f, target.texture(), context, 1);
        // Waits until the draws are complete; otherwise the frame would time little more than
        // queuing them.
        glFinish();
    };
    frame(); // the first frame builds the caches and the hints
    frame();
    long long allocations = 0;
    for (auto _ : state) {
        // Read right around the frame, so that allocations by the benchmark library or by the two
        // warm-up frames are not counted.
        const long long before = Bench::allocationCount();
        frame();
        allocations += Bench::allocationCount() - before;
    }
    state.counters["allocations/frame"] = double(allocations) / double(state.iterations());
}

// The same draws issued by hand: target and depth attached, depth cleared, then per item the program when it
// changes, the mesh's attributes, the uniforms when the key changes, the item's states and the draw.
void BM_BareLoopFrame(benchmark::State& state)
{
    OglUtils::OglContextData context;
    const Scene scene(context);
    const OwnedTexture target = makeTarget(GL_RGBA8);
    K7Renderer::TexturesBinder textures;
    const K7Renderer::RendererParameters parameters;
    auto frame = [&] {
        const OwnedTexture frameDepth = makeTarget(GL_DEPTH_COMPONENT32F); // the chain makes one per run too
        context.framebufferBinder.attachTextures(target.texture(), 0, frameDepth.texture());
        // The states the chain sets for a pass over the whole target.
        OglUtils::OglStates clearStates;
        clearStates.viewport = { { 0, 0, kSize, kSize } };
        // Applied before the clear because an OpenGL clear obeys the current scissor and write
        // masks.
        context.setStates(clearStates);
        context.clear({ { 0.f, 0.f, 0.f, 0.f } }, 1.f, GL_DEPTH_BUFFER_BIT);
        const OglUtils::OglProgram* bound = nullptr;
        std::unique_ptr<OglUtils::OglProgram::Binder> binder;
        uint64_t lastKey = 0;
        for (const K7Renderer::RenderItem& item : scene.items) {
            if (bound != item.program) {
                // Destroys the old binder before the new one is built. Assignment alone would
                // construct the new binder first and run the old one's destructor after the new
                // program was bound.
                binder.reset();
                binder = std::make_unique<OglUtils::OglProgram::Binder>(*item.program);
                bound = item.program;
            }
            const OglUtils::OglMesh& mesh = *std::get<const OglUtils::OglMesh*>(item.geometry);
            OglUtils::OglMesh::Binder attributes(mesh, item.program->attributeLocations());
            // Each item starts again from the pass states, so nothing set by one item's callback
            // carries over to the next.
            OglUtils::OglStates states = clearStates;
            item.setStates(&states);
            // Runs once per ten items, 100 times a frame. Comparing the key alone is enough
            // because the program changes only at items 200, 400, 600 and 800, where the key
            // changes as well.
            if (item.uniformKey != lastKey)
                item.setUniforms(*binder, textures, parameters);
            lastKey = item.uniformKey;
            context.setStates(states);
            // The null pointer is an offset of zero into the index buffer bound with the mesh.
            glDrawElements(GL_TRIANGLES, GLsizei(mesh.indexCount()), GL_UNSIGNED_INT, nullptr);
        }
        binder.reset();
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
}

// Wall-clock time, so that waiting in glFinish counts, not just the CPU time of this thread.
BENCHMARK(BM_RenderCamerasFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareLoopFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Comes before the application and the context, since a default format chosen later would not
    // affect a context that already exists.
    OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    OffscreenContext context(false);
    // The order matters: the context must be valid to be made current, and current before the
    // OpenGL functions are initialised. A failure at any step ends the program before a benchmark
    // runs.
    if (!context.isValid() || !context.makeCurrent() || !OglUtils::initializeGl()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The benchmarks' meshes, targets and contexts are locals of their functions, so they are
    // destroyed earlier, while this context is still current.
    context.doneCurrent();
    return 0;
}
