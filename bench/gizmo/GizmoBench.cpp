// The transform gizmo's cost per 3D frame: the viewer's two ViewerAboutToDrawEvent publishes (scene and overlay
// camera), of which the scene one places and shows or hides all 19 handles, with the camera moving a little
// each frame, for each tool action; against the same 19 Mask and Transform writes made directly through the registry.
// The allocations of a steady frame are counted. Needs a display (xvfb-run).

#include "../common/AllocationCounter.h"
#include "archive/src/QtResourceArchive.h"
#include "gizmo/src/GizmoResources.h"
#include "gizmo/src/Transform3DManipulator.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "renderer/src/Camera.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/InteractiveObject.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "resources/src/ResourcesManager.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace Qvx;

namespace {

constexpr int kHandles = 19;

struct Viewer
{
    ecs::World world;
    ecs::ScopedEntity scene { world };
    ecs::ScopedEntity overlay { world };

    Viewer()
    {
        K7Renderer::setupCamera3D(scene, ecs::Viewer3D | ecs::Scene3D);
        ecs::Camera& camera = world.registry.get<ecs::Camera>(scene.entity());
        camera.setProjection(K7Renderer::makePerspective(0.8f, 1.f, 0.1f, 100.f));
        camera.viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(1024, 1024));
        K7Renderer::setupCamera2D(overlay, ecs::Viewer3D | ecs::Overlay3D);
        world.registry.get<ecs::Camera>(overlay.entity()).order = 1;
    }

    void moveCamera(float step)
    {
        Eigen::Matrix4f placement = Eigen::Matrix4f::Identity();
        placement(2, 3) = 4.f + 0.001f * step;
        world.registry.get<ecs::Transform<>>(scene.entity()).local = placement;
    }

    void aboutToDraw()
    {
        for (const ecs::ScopedEntity* camera : { &scene, &overlay }) {
            ViewerAboutToDrawEvent event;
            event.viewerKind = ecs::ViewerKind3D;
            event.camera = camera->ref();
            world.dispatcher.publish(event);
        }
    }
};

void BM_GizmoFrame(benchmark::State& state)
{
    Viewer viewer;
    Transform3DManipulator gizmo(viewer.world);
    gizmo.setEnabled(true);
    // The argument is the tool action, whose handles are placed; every handle is shown or hidden.
    gizmo.setToolAction(HandleAction(state.range(0)));
    int handles = 0;
    viewer.world.registry.view<ecs::Handle<InteractiveObject>>().each([&](ecs::Entity, auto&) { ++handles; });
    if (handles != kHandles) {
        state.SkipWithError("the gizmo did not build its 19 handles");
        return;
    }
    float step = 0.f;
    viewer.moveCamera(step);
    viewer.aboutToDraw(); // the first frame follows the camera
    long long allocations = 0;
    for (auto _ : state) {
        viewer.moveCamera(++step);
        const long long before = Bench::allocationCount();
        viewer.aboutToDraw();
        allocations += Bench::allocationCount() - before;
    }
    state.counters["allocations/frame"] = double(allocations) / double(state.iterations());
}

// The floor: what showing and placing the entities costs when written directly: 19, one per handle, and 43,
// the entities the handles own (rings draw four copies and pick with a fifth, plane handles have two bars and
// a pick entity).
void BM_DirectWrites(benchmark::State& state)
{
    Viewer viewer;
    const int count = int(state.range(0));
    std::vector<ecs::ScopedEntity> entities;
    entities.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        entities.emplace_back(viewer.world);
        viewer.world.registry.emplace<ecs::Mask>(entities.back().entity(), ecs::Scene3D);
        viewer.world.registry.emplace<ecs::Transform<>>(entities.back().entity());
    }
    float step = 0.f;
    for (auto _ : state) {
        Eigen::Matrix4f gizmo = Eigen::Matrix4f::Identity();
        gizmo.block<3, 3>(0, 0) *= 0.4f + 0.001f * ++step;
        for (int i = 0; i < count; ++i) {
            const ecs::Entity e = entities[size_t(i)].entity();
            viewer.world.registry.get<ecs::Mask>(e).enabled = (i % 3) != 0;
            viewer.world.registry.get<ecs::Transform<>>(e).local = gizmo;
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_GizmoFrame)->DenseRange(Translate, Surface)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectWrites)->Arg(kHandles)->Arg(43)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    OffscreenContext context(false);
    if (!context.isValid() || !context.makeCurrent() || !OglUtils::initializeGl()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    registerGizmoResources();
    int status = 0;
    {
        ResourcesManager_ registry;
        QtResourceArchive qt(QUrl(QStringLiteral("qt:///")));
        if (!qt.mount()) {
            std::fprintf(stderr, "the qt:/// archive did not mount\n");
            status = 1;
        } else {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    context.doneCurrent();
    return status;
}
