// The 3D paint viewer orbiting its camera at 1280 x 720: one step turns the camera frame by 1 degree about the
// pivot, repaints the widget (the whole frame through the viewer's chain, in the OpenGL manager's context, into
// the widget's framebuffer texture) and waits for GL with glFinish. Against it, the floor: the same entities and
// chain rendered by the renderer's camera pass into a texture of the same size, with glFinish, and Qt's cost of
// composing a GL widget of that size into its window. The aim: a step within 1.15 times the floor. Both camera
// loops count the allocations of a step: what the step makes beyond the bare pass is the viewer's own. Needs a
// display (xvfb-run).

#include "../common/AllocationCounter.h"
#include "ViewerOrbitScene.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/ViewerFrameRenderer.h"
#include "renderer/src/World.h"
#include "shaders/src/ShaderResources.h"

#include <QApplication>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTest>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>

using namespace Qvx;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Fixture
{
    Fixture()
        : core(world)
    {
        viewer = core.createViewer(false);
        viewer->resize(kWidth, kHeight);
        viewer->show();
        if (!QTest::qWaitForWindowExposed(viewer))
            std::fprintf(stderr, "the viewer was not exposed\n");
        OpenGlManager::runInContext([this] { scene = std::make_unique<OrbitScene>(world); });
        viewer->repaint();
    }
    ~Fixture()
    {
        OpenGlManager::runInContext([this] { scene.reset(); });
        delete viewer;
    }

    ecs::World world;
    PaintViewerCore core;
    PaintViewer* viewer = nullptr;
    std::unique_ptr<OrbitScene> scene;
};

Fixture* fixture = nullptr;

void BM_ViewerOrbitStep(benchmark::State& state)
{
    PaintViewer* viewer = fixture->viewer;
    qglviewer::Camera* camera = viewer->camera();
    const qglviewer::Quaternion step(camera->upVector(), M_PI / 180.0);
    const int before = viewer->framesRendered();
    const long long allocationsBefore = Bench::allocationCount();
    for (auto _ : state) {
        camera->frame()->rotateAroundPoint(step, camera->pivotPoint());
        // What a camera drag does before the frame: the whole scene pass is redrawn.
        viewer->frameRenderer().invalidateScene();
        // repaint() does not always paint a GL widget at once under Xvfb: the widget is asked to paint and the
        // step waits for that paint.
        const int painted = viewer->framesRendered();
        viewer->QWidget::update();
        while (viewer->framesRendered() == painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        OpenGlManager::runInContext([] { OrbitScene::finish(); });
    }
    state.counters["allocations/step"]
        = double(Bench::allocationCount() - allocationsBefore) / double(state.iterations());
    // More than one frame a step would pay the camera pass twice.
    state.counters["frames/step"] = double(viewer->framesRendered() - before) / double(state.iterations());
    if (viewer->framesRendered() - before < int(state.iterations())) {
        std::fprintf(stderr, "%d frames for %d steps\n", viewer->framesRendered() - before, int(state.iterations()));
        state.SkipWithError("the viewer did not paint every step");
    }
}

void BM_BareCameraPass(benchmark::State& state)
{
    PaintViewer* viewer = fixture->viewer;
    qglviewer::Camera* camera = viewer->camera();
    const qglviewer::Quaternion step(camera->upVector(), M_PI / 180.0);
    unsigned texture = 0;
    OpenGlManager::runInContext([&] { texture = fixture->scene->texture(kWidth, kHeight); });
    const long long allocationsBefore = Bench::allocationCount();
    for (auto _ : state) {
        camera->frame()->rotateAroundPoint(step, camera->pivotPoint());
        viewer->updateCameraMatrices();
        viewer->frameRenderer().invalidateScene();
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
            viewer->frameRenderer().render(context, texture, kWidth, kHeight, 1,
                [viewer](uint32_t bits) { return viewer->renderableFilter(bits); });
            OrbitScene::finish();
        });
    }
    state.counters["allocations/step"]
        = double(Bench::allocationCount() - allocationsBefore) / double(state.iterations());
}

// Qt's own cost of showing a GL widget of that size: a top-level QOpenGLWidget that only clears, asked to paint
// and composed into its window until the swap returns. The orbit step pays this on top of the camera pass, the
// bare pass does not; the two floors together are what a step cannot go below.
class ClearWidget : public QOpenGLWidget
{
protected:
    void paintGL() override
    {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0.2f, 0.2f, 0.2f, 1.f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
};

void BM_WidgetComposeFloor(benchmark::State& state)
{
    ClearWidget widget;
    widget.resize(kWidth, kHeight);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) {
        state.SkipWithError("the widget was not exposed");
        return;
    }
    int swapped = 0;
    QObject::connect(&widget, &QOpenGLWidget::frameSwapped, [&swapped] { ++swapped; });
    for (auto _ : state) {
        const int before = swapped;
        widget.update();
        while (swapped == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        widget.makeCurrent();
        widget.context()->functions()->glFinish();
        widget.doneCurrent();
    }
}

} // namespace

BENCHMARK(BM_ViewerOrbitStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareCameraPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WidgetComposeFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    OGLHelpers::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    initShaderResources();
    int status = 0;
    {
        QGLManager_ manager;
        QString message;
        if (!manager.isInitialized(&message)) {
            std::fprintf(stderr, "no OpenGL: %s (run under xvfb-run)\n", qPrintable(message));
            return 1;
        }
        manager.createThreadContext(QThread::currentThread(), false);
        manager.runInContext([] {});
        {
            Fixture made;
            fixture = &made;
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            fixture = nullptr;
        }
    }
    return status;
}
