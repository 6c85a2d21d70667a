// The viewport's scene pass and shadow pass on a 20,000-triangle height field lit by a material with some work
// per fragment. At 1920 x 1080: a frame after one changed UV rectangle over 1 % of the view against a full redraw
// of the same scene (both pay the same triangle setup; the scissor saves the fragments). At 512 x 512: one
// steady shadow batch (one light ray, no restart) against a plain scene frame. Needs a display (xvfb-run).

#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/ShaderDescription.h"
#include "painteditor/src/SceneRender.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/EnvironmentLighting.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/ShadowMask.h"
#include "renderer/src/World.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qvx;

namespace {

constexpr int kGrid = 100; // 100 x 100 quads: 20,000 triangles

// The height field spans the unit square, so its x and y serve directly as UV. Both programs share
// this stage: the shading fragment reads uv and the shadow fragment reads clipW.
const char kVertex[] = R"(#version 330
in vec3 in_position;
in vec3 in_normal;
uniform mat4 mvp;
out vec3 normal;
out vec2 uv;
out float clipW;
void main()
{
    normal = in_normal;
    uv = in_position.xy;
    gl_Position = mvp * vec4(in_position, 1.0);
    clipW = gl_Position.w;
}
)";

// A test material: a few octaves of a procedural pattern, lit.
const char kShadingFragment[] = R"(#version 330
in vec3 normal;
in vec2 uv;
out vec4 ocolor0;
void main()
{
    float pattern = 0.0;
    float scale = 4.0;
    for (int i = 0; i < 6; ++i) {
        pattern += sin(uv.x * scale + cos(uv.y * scale * 1.3)) / scale;
        scale *= 2.0;
    }
    float light = max(dot(normalize(normal), normalize(vec3(0.3, 0.4, 0.9))), 0.0);
    ocolor0 = vec4(vec3(0.5 + 0.5 * pattern) * light, 1.0);
}
)";

// Writes data in place of a colour: the normal in rgb and the clip-space w in alpha. The normal is
// normalized again because interpolation across a triangle shortens it.
const char kShadowFragment[] = R"(#version 330
in vec3 normal;
in float clipW;
out vec4 ocolor0;
void main()
{
    ocolor0 = vec4(normalize(normal), clipW);
}
)";

// Six interleaved floats per vertex, the normal starting after three floats of 4 bytes. This must
// match the order in which heightField() writes them and the division by 6 where the buffer is
// created.
const OglUtils::VertexAttributeDesc kLayout[]
    = { { OglUtils::Position, 3, 0, 0 }, { OglUtils::Normal, 3, 12, 0 }, { 0, 0, 0, 0 } };

// The unit square of the flat view as a gently waved height field.
std::vector<float> heightField()
{
    // The result stays within -0.05 and 0.05, which the bounds in HeightField::render rely on.
    auto height = [](float x, float y) { return 0.05f * std::sin(x * 12.f) * std::cos(y * 9.f); };
    auto vertex = [&](std::vector<float>& out, float x, float y) {
        const float e = 1e-3f;
        // Central differences give the slopes, and (-dh/dx, -dh/dy, 1) is perpendicular to the
        // surface. At (0, 0) the slopes are about 0.6 and 0, so the normal is about (-0.51, 0,
        // 0.86).
        const Eigen::Vector3f n = Eigen::Vector3f(
            -(height(x + e, y) - height(x - e, y)) / (2 * e), -(height(x, y + e) - height(x, y - e)) / (2 * e), 1.f)
                                      .normalized();
        out.insert(out.end(), { x, y, height(x, y), n.x(), n.y(), n.z() });
    };
    std::vector<float> data;
    // 10,000 quads x 6 vertices x 6 floats = 360,000 floats, reserved at once so that the vector
    // does not reallocate while it is filled.
    data.reserve(size_t(kGrid * kGrid * 6 * 6));
    const float step = 1.f / kGrid;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            const float x0 = i * step, y0 = j * step, x1 = x0 + step, y1 = y0 + step;
            // Two triangles share the diagonal from (x0, y0) to (x1, y1), both counter-clockwise
            // seen from +z. There is no index buffer, so the two shared corners are written twice.
            vertex(data, x0, y0);
            vertex(data, x1, y0);
            vertex(data, x1, y1);
            vertex(data, x0, y0);
            vertex(data, x1, y1);
            vertex(data, x0, y1);
        }
    return data;
}

// The three pointers are borrowed: Scene sets them before its first frame and keeps the buffer and
// the programs' cache alive while the chain draws.
class HeightField : public K7Renderer::Renderable
{
public:
    const OglUtils::VertexBuffer* buffer = nullptr;
    const OglUtils::OglProgram* shading = nullptr;
    const OglUtils::OglProgram* shadow = nullptr;

    void render(
        K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData&) override
    {
        // Other techniques get no item, as there is no program for them here.
        if (list.technique != K7Renderer::Shading && list.technique != K7Renderer::Shadow)
            return;
        // Computed while the list is gathered and captured by value, so the uniform callback,
        // which runs later, does not depend on `parameters` still being there.
        const Eigen::Matrix4f mvp = parameters.camera.projection * parameters.camera.view * parameters.transform;
        K7Renderer::RenderItem item;
        item.geometry = buffer;
        item.program = list.technique == K7Renderer::Shadow ? shadow : shading;
        // The z range equals the amplitude of the height function, so a change to one needs a
        // change to the other.
        item.bounds = Eigen::AlignedBox3f(Eigen::Vector3f(0.f, 0.f, -0.05f), Eigen::Vector3f(1.f, 1.f, 0.05f));
        item.setUniforms
            = [mvp](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                  const K7Renderer::RendererParameters&) { OglUtils::setMat4(binder.uniform("mvp"), mvp.data()); };
        item.setStates = [](OglUtils::OglStates* states) { states->set(OglUtils::OglStates::DepthTest, true); };
        list.add(2, item);
    }
};

// The world with the height field, a target of the size and a camera over the unit square seen from above.
struct Scene
{
    explicit Scene(int width, int height)
    {
        // Comes first because the programs below are taken from its cache. A GL context must
        // already be current, as the buffer, programs and texture are created right here.
        context = std::make_unique<OglUtils::OglContextData>();
        const std::vector<float> vertices = heightField();
        buffer = std::make_unique<OglUtils::VertexBuffer>(uint32_t(vertices.size() / 6), kLayout);
        buffer->upload(vertices.data(), GL_STATIC_DRAW);
        field.buffer = buffer.get();
        field.shading = context->programCache.program(kVertex, kShadingFragment, OglUtils::defaultVertexAttributes());
        field.shadow = context->programCache.program(kVertex, kShadowFragment, OglUtils::defaultVertexAttributes());
        entity = std::make_unique<ecs::ScopedEntity>(
            K7Renderer::registerRenderable(world, &field, ecs::Scene3D, K7Renderer::RenderableSpace::Also3D));
        // Assigns only the projection part of the camera and leaves its other members as they are.
        // The range of -1 to 1 in z leaves ample room for heights of at most 0.05.
        static_cast<K7Renderer::Projection&>(camera) = K7Renderer::makeOrthographic(0.f, 1.f, 0.f, 1.f, -1.f, 1.f);
        camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(width, height));
        target = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
            { uint32_t(width), uint32_t(height), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        target.setTextureData();
        // 1 << 20 = 1,048,576 equal rays, a large supply for a shadow benchmark that adds one ray
        // per frame. The environment keeps a pointer to this vector, so it has to live as long as
        // the environment entity.
        rays.assign(1 << 20, LightRay { 0.3f, 0.4f, 0.866f, 1.f });
        environment = std::make_unique<ecs::ScopedEntity>(world);
        world.registry.assignTag<K7Renderer::Environment>(environment->entity()).lightRays = &rays;
    }
    // GL objects go while the context data still exists: the chain needs it to clear itself, and
    // it is reset last. The GL context must still be current, which holds because the benchmarks
    // destroy their Scene before main calls doneCurrent().
    ~Scene()
    {
        chain.clear(*context);
        glDeleteTextures(1, &target.id);
        entity.reset();
        environment.reset();
        buffer.reset();
        context.reset();
    }

    void run()
    {
        chain.render(world, camera, K7Renderer::RenderFilter(), 1.f, target, *context);
        // GL calls may return before the work is done; waiting here makes the measured time
        // include the drawing itself.
        glFinish();
    }

    std::unique_ptr<OglUtils::OglContextData> context;
    std::unique_ptr<OglUtils::VertexBuffer> buffer;
    HeightField field;
    ecs::World world;
    std::unique_ptr<ecs::ScopedEntity> entity;
    std::unique_ptr<ecs::ScopedEntity> environment;
    std::vector<LightRay> rays;
    K7Renderer::CompositorChain chain;
    K7Renderer::Camera camera;
    OglUtils::OglTexture target;
};

// The chain takes over the pass, so the returned pointer is only for steering it and is valid
// until the Scene clears its chain. It is read before the move, which empties `pass`.
SceneRender* addScenePass(Scene& scene)
{
    auto pass = std::make_unique<SceneRender>();
    SceneRender* raw = pass.get();
    scene.chain.addKeptCompositor(1, std::move(pass));
    return raw;
}

// Arg 0: a full redraw; 1: the frame after a changed UV rectangle of 10 % x 10 % of the view.
void BM_SceneFrame1080p(benchmark::State& state)
{
    Scene scene(1920, 1080);
    SceneRender* pass = addScenePass(scene);
    // One untimed frame, so that the first timed partial frame follows a complete one.
    scene.run();
    const bool partial = state.range(0) != 0;
    for (auto _ : state) {
        // A side of 0.55 - 0.45 = 0.1 makes 0.1 x 0.1 = 1 % of the area, about 192 x 108 of the
        // 1920 x 1080 pixels. The rectangle is added again before each frame.
        if (partial)
            pass->addDirtyUvRect(SceneRender::UvRect(Eigen::Vector2f(0.45f, 0.45f), Eigen::Vector2f(0.55f, 0.55f)));
        else
            pass->invalidate();
        scene.run();
    }
    state.SetLabel(partial ? "1 % of the view" : "full redraw");
}

void BM_SceneFrame512(benchmark::State& state)
{
    Scene scene(512, 512);
    SceneRender* pass = addScenePass(scene);
    scene.run();
    for (auto _ : state) {
        // Requests the full redraw anew for each frame, so this is the plain scene frame to hold
        // against the shadow batch of the same size.
        pass->invalidate();
        scene.run();
    }
}

// The shadow pass alone in its chain: after the restart, every call adds one ray.
void BM_ShadowBatch512(benchmark::State& state)
{
    Scene scene(512, 512);
    auto mask = std::make_unique<K7Renderer::ShadowMask>();
    K7Renderer::ShadowMask* raw = mask.get();
    raw->setEnabled(true);
    scene.chain.addCompositor(1, std::move(mask));
    // The restart falls into this untimed frame, so the loop sees steady batches only.
    scene.run();
    for (auto _ : state)
        scene.run();
    // Checked after the loop: had the accumulation ended on the way, some timed frames would not
    // have been ray batches and the figure would mislead. The chain still owns the mask here, so
    // the pointer is valid.
    if (!raw->isAccumulating())
        state.SkipWithError("the accumulation stopped");
}

} // namespace

// Wall time, because CPU time could miss what is spent waiting for the drawing in glFinish().
BENCHMARK(BM_SceneFrame1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrame512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowBatch512)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Set before the application and the context exist, since a default format only affects what
    // is created afterwards.
    OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    OffscreenContext context(false);
    // The order matters: the short circuit makes the context current only if it is valid, and the
    // GL functions are loaded only once it is current.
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
