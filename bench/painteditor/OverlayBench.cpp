// The cursor overlays of one viewer frame at 1280 x 800 (the brush footprint with its stencil applied, the
// dashed circle, the lazy-mouse disc and the stencil over the whole viewer) through the camera driver, against the
// floors: one full-screen textured, blended quad drawn by hand into the same target, and the overlays' own items
// (the same programs, uniforms and quads) issued by hand without the camera driver. Also the CPU cost of building the
// overlays' items, and of the footprint matrix. Needs a display (xvfb-run).

#include "data/src/DataContext.h"
#include "datautils/src/ActionBuilders.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "oglutils/src/ShaderDescription.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/LazyModifier.h"
#include "painteditor/src/StencilPreview.h"
#include "painteditor/src/ToolFootprint.h"
#include "painteditor/src/ToolPreview.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/MeshHit.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"

#include <QAction>
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qvx;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

using K7Renderer::OwnedTexture;

const float kUnitRatio[2] = { 1.f, 1.f };

OwnedTexture makeTarget()
{
    return OwnedTexture::create(
        OglUtils::OglTextureDesc { kWidth, kHeight, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 });
}

OwnedTexture makeTexture(int width, int height, const std::vector<uint8_t>& pixels)
{
    return OwnedTexture::create(
        OglUtils::OglTextureDesc { uint32_t(width), uint32_t(height), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 },
        pixels.data(), GL_RGBA);
}

// The viewer's world with its 3D camera, a projection tool's footprint (stencil on, 800 pixels across) and
// the lazy-mouse disc, all at the screen centre, and the tool's stencil over the whole viewer.
struct Viewer
{
    DataContext data;
    ecs::World world;
    ecs::ScopedEntity camera { world };
    OwnedTexture color = makeTexture(256, 256, std::vector<uint8_t>(256 * 256 * 4, 200));
    OwnedTexture stencil = makeTexture(512, 512, std::vector<uint8_t>(512 * 512 * 4, 255));
    std::unique_ptr<ToolPreview> preview;
    std::unique_ptr<LazyModifier> lazy;
    QWidget widget;
    std::unique_ptr<StencilPreview> stencilPreview;
    Object tool;
    MeshHit hit;

    Viewer()
    {
        K7Renderer::addCamera3D(camera, ecs::Viewer3D | ecs::Scene3D | ecs::Overlay3D);
        ecs::Camera& component = world.registry.get<ecs::Camera>(camera.entity());
        component.setProjection(K7Renderer::makePerspective(0.8f, float(kWidth) / kHeight, 0.1f, 100.f));
        component.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kWidth, kHeight));
        world.registry.get<ecs::Transform3D>(camera.entity()).local(2, 3) = 5.f;

        tool = data.createObject("DataActionPaintProj");
        tool.setPrimitive("opacity", Primitive(1.f));
        Object brush = createBrush(data);
        brush.as<PaintData::DataBrush>()->brushSize = 2.f;
        tool.setObject("brush", brush);
        hit.valid = true;

        preview = std::make_unique<ToolPreview>(world);
        lazy = std::make_unique<LazyModifier>(world);
        lazy->setEnabled(true);
        lazy->setToolType(1);
        lazy->action()->setChecked(true);
        lazy->setViewMask(4);
        lazy->setCursorPosition(QPoint(kWidth / 2, kHeight / 2));
        widget.resize(kWidth, kHeight);
        stencilPreview = std::make_unique<StencilPreview>(&widget, world, false);
        stencilPreview->onToolChanged(tool);
    }

    ~Viewer() { release(); }

    // With the GL context current: the overlays' GL objects, then the shared screen quad.
    void release()
    {
        preview.reset();
        lazy.reset();
        stencilPreview.reset();
        OGLHelpers::releaseScreenQuad();
    }

    // What the viewer does before each frame.
    void update()
    {
        stencilPreview->setVisible(true);
        stencilPreview->setStencilTexture(stencil.texture(), 0.25f);
        preview->setVisible(true);
        preview->setTool(tool, stencilPreview->stencilMatrix(), true);
        preview->updateFootprint(camera.ref(), hit, QPoint(kWidth / 2, kHeight / 2), false);
        preview->setTextures(color.texture(), color.texture(), stencil.texture(), false, false);
    }
};

// One viewer frame through the camera driver, with the viewer's updates before it.
void drawViewerFrame(Viewer& viewer, const OwnedTexture& target, OglUtils::OglContextData& context)
{
    viewer.update();
    K7Renderer::renderCameras(
        ecs::Viewer3D, K7Renderer::RenderFilter(), viewer.world, 1.f, target.texture(), context, 1);
    glFinish();
}

void BM_OverlaysFrame(benchmark::State& state)
{
    OglUtils::OglContextData context;
    Viewer viewer;
    const OwnedTexture target = makeTarget();
    drawViewerFrame(viewer, target, context); // programs, circle and dash texture
    for (auto _ : state)
        drawViewerFrame(viewer, target, context);
    viewer.release();
}

// The camera driver's own cost for the same viewer with its overlays hidden (depth target, chain, gathering),
// or with only the full-viewer stencil shown (argument 1): the layer the floor below stands for.
void BM_ViewerFrameWithoutCursor(benchmark::State& state)
{
    OglUtils::OglContextData context;
    Viewer viewer;
    viewer.preview->setVisible(false);
    viewer.lazy->setViewMask(0);
    viewer.stencilPreview->setVisible(state.range(0) == 1);
    viewer.stencilPreview->setStencilTexture(viewer.stencil.texture(), 0.25f);
    const OwnedTexture target = makeTarget();
    const K7Renderer::RenderFilter filter;
    auto frame = [&] {
        K7Renderer::renderCameras(ecs::Viewer3D, filter, viewer.world, 1.f, target.texture(), context, 1);
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
    viewer.release();
}

// The floor: one textured, blended full-screen quad issued by hand into the same kind of target.
void BM_TexturedQuadFloor(benchmark::State& state)
{
    OglUtils::OglContextData context;
    const OwnedTexture target = makeTarget();
    const OwnedTexture image = makeTexture(512, 512, std::vector<uint8_t>(512 * 512 * 4, 128));
    const OglUtils::OglProgram* program
        = context.programCache.program("#version 330\nin vec4 in_position;\nin vec2 in_uv0;\nout vec2 uv;\n"
                                       "void main() { uv = in_uv0; gl_Position = in_position; }\n",
            "#version 330\nuniform sampler2D image;\nin vec2 uv;\nout vec4 ocolor0;\n"
            "void main() { ocolor0 = texture(image, uv); }\n",
            OglUtils::defaultVertexAttributes());
    K7Renderer::TexturesBinder textures;
    auto frame = [&] {
        context.framebufferBinder.attachTextures(target.texture(), 0, OglUtils::OglTexture {});
        OglUtils::OglStates states;
        states.viewport = { { 0, 0, kWidth, kHeight } };
        K7Renderer::setOverlayBlending(states);
        context.setStates(states);
        OglUtils::OglProgram::Binder binder(*program);
        textures.bind(binder, "image", image.texture());
        OglUtils::OglMesh::Binder quad(*OGLHelpers::screenQuad(), program->attributeLocations());
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        textures.clear();
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
    OGLHelpers::releaseScreenQuad();
}

// The floor of the same work: the items the four overlays hand the pass (gathered once), issued straight to GL
// into the same target with their own programs, uniforms, states, textures and quads, the full-viewer stencil's
// dithered, tiled program included. No depth target, compositor chain, gathering or sorting.
struct OverlaysByHand
{
    OglUtils::OglContextData& context;
    const OwnedTexture& target;
    K7Renderer::Camera camera;
    K7Renderer::FrameDescription frameDescription;
    K7Renderer::DrawList list;
    K7Renderer::FrameRenderParameters passParameters;
    K7Renderer::TexturesBinder textures;

    OverlaysByHand(Viewer& viewer, OglUtils::OglContextData& glContext, const OwnedTexture& output)
        : context(glContext)
        , target(output)
        , frameDescription(output.texture().desc, kUnitRatio)
    {
        viewer.update();
        K7Renderer::cameraFromEntity(viewer.world, viewer.camera.entity(), camera);
        K7Renderer::gatherRenderLists(
            list, viewer.world, camera, K7Renderer::RenderFilter(), frameDescription, context);
    }
    ~OverlaysByHand() { list.releaseItems(); }

    // Draws every item, or only the one of that index in bucket order; answers how many were drawn.
    int draw(int only = -1)
    {
        const K7Renderer::RendererParameters parameters { &frameDescription, &camera, &passParameters, 1, false,
            K7Renderer::RendererParameters::Everything };
        int drawn = 0;
        int index = -1;
        context.framebufferBinder.attachTextures(target.texture(), 0, OglUtils::OglTexture {});
        for (const std::vector<K7Renderer::DrawItem>& bucket : list.buckets)
            for (const K7Renderer::DrawItem& item : bucket) {
                if (!item.program || (++index != only && only >= 0))
                    continue;
                OglUtils::OglStates states;
                frameDescription.applyViewport(camera, states);
                if (item.setStates)
                    item.setStates(&states);
                OglUtils::OglProgram::Binder binder(*item.program);
                if (item.setUniforms)
                    item.setUniforms(binder, textures, parameters);
                context.setStates(states);
                const auto& locations = item.program->attributeLocations();
                if (const auto* const* mesh = std::get_if<const OglUtils::OglMesh*>(&item.geometry); mesh && *mesh) {
                    OglUtils::OglMesh::Binder geometry(**mesh, locations);
                    glDrawElements(GLenum(item.primitive),
                        GLsizei(item.useCount ? uint32_t(item.count) : (*mesh)->indexCount()), GL_UNSIGNED_INT,
                        nullptr);
                } else if (const auto* buffer = std::get<const OglUtils::VertexBuffer*>(item.geometry)) {
                    OglUtils::OglVertexAttribBinder geometry(*buffer, locations);
                    glDrawArrays(GLenum(item.primitive), 0,
                        GLsizei(item.useCount ? uint32_t(item.count) : buffer->vertexCount()));
                } else {
                    glDrawArrays(GLenum(item.primitive), 0, GLsizei(item.count));
                }
                textures.clear();
                ++drawn;
            }
        glFinish();
        return drawn;
    }
};

// The floor, all four items (argument -1) or one of them alone (its index in bucket order).
void BM_OverlaysByHand(benchmark::State& state)
{
    OglUtils::OglContextData context;
    Viewer viewer;
    const OwnedTexture target = makeTarget();
    int drawn = 0;
    {
        OverlaysByHand byHand(viewer, context, target);
        byHand.draw(int(state.range(0)));
        for (auto _ : state)
            drawn = byHand.draw(int(state.range(0)));
    }
    state.counters["items"] = drawn;
    viewer.release();
}

// The overlays frame through the driver and the floor drawn by hand, one after the other in every iteration, so
// that both see the same load on the machine; the time is the driver's frame, "ratio" the one over the other.
void BM_OverlaysFrameOverFloor(benchmark::State& state)
{
    OglUtils::OglContextData context;
    Viewer viewer;
    const OwnedTexture target = makeTarget();
    double driver = 0., floor = 0.;
    {
        OverlaysByHand byHand(viewer, context, target);
        drawViewerFrame(viewer, target, context);
        byHand.draw();
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            drawViewerFrame(viewer, target, context);
            const auto middle = std::chrono::steady_clock::now();
            byHand.draw();
            const auto end = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double>(middle - start).count();
            driver += seconds;
            floor += std::chrono::duration<double>(end - middle).count();
            state.SetIterationTime(seconds);
        }
    }
    state.counters["floor_us"] = benchmark::Counter(floor * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = floor > 0. ? driver / floor : 0.;
    viewer.release();
}

// The CPU side of one frame's overlays: the viewer's updates and the items the two renderables append.
void BM_OverlayItems(benchmark::State& state)
{
    OglUtils::OglContextData context;
    Viewer viewer;
    K7Renderer::DrawParameters parameters;
    parameters.camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kWidth, kHeight));
    parameters.camera.visibilityMask = int32_t(ecs::Viewer3D | ecs::Scene3D | ecs::Overlay3D);
    K7Renderer::DrawList list;
    viewer.preview->render(list, parameters, context); // resources
    viewer.lazy->render(list, parameters, context);
    viewer.stencilPreview->setVisible(true);
    viewer.stencilPreview->render(list, parameters, context);
    list.releaseItems();
    for (auto _ : state) {
        viewer.update();
        viewer.preview->render(list, parameters, context);
        viewer.lazy->render(list, parameters, context);
        viewer.stencilPreview->render(list, parameters, context);
        benchmark::DoNotOptimize(list.buckets[6].data());
        list.releaseItems();
    }
    viewer.release();
}

void BM_ToolFootprintMatrix(benchmark::State& state)
{
    Viewer viewer;
    PaintData::DataBrush brush;
    brush.brushSize = 0.1f;
    brush.brushSizeSpace = PaintData::DataBrushSizeSpace_Viewport;
    brush.alignment = PaintData::DataBrushAlignment_Tangent;
    viewer.hit.normal = Eigen::Vector3f(0.2f, 0.3f, 0.9f).normalized();
    float cache = 1.f;
    for (auto _ : state) {
        auto m = toolFootprintMatrix(viewer.camera.ref(), viewer.hit, QPoint(640, 400), brush, false, 0.3f, cache);
        benchmark::DoNotOptimize(m);
    }
}

BENCHMARK(BM_OverlaysFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ViewerFrameWithoutCursor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TexturedQuadFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OverlaysByHand)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OverlaysFrameOverFloor)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_OverlayItems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolFootprintMatrix)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv)
{
    OGLHelpers::setDefaultSurfaceFormat();
    QApplication app(argc, argv); // the lazy-mouse controls are widgets
    OffscreenContext context(false);
    if (!context.isValid() || !context.makeCurrent() || !OglUtils::initializeGl()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    PaintData::registerPaintDataClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    context.doneCurrent();
    return 0;
}
