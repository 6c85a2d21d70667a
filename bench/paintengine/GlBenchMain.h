#pragma once

// The main of a paint-engine GL benchmark: an offscreen context of the default format made current, the
// engine configured for it, then the registered benchmarks.
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintengine/src/core/EngineConfiguration.h"

#include <QGuiApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace Qvx::PaintEngine::Bench {

inline int runGlBenchmarks(int argc, char** argv)
{
    OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    OffscreenContext context(false);
    if (!context.isValid() || !context.makeCurrent() || !OglUtils::initializeGl()) {
        std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
        return 1;
    }
    initEngineConfiguration(SystemInfo::OpenGlInfo {}, {}, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    context.doneCurrent();
    return 0;
}

// The same for benchmarks of the front end, which runs its own GL thread: the application's GL manager made
// (its shared context the front end's shares with) and a context of it current on this thread.
inline int runGlManagerBenchmarks(int argc, char** argv)
{
    OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    QGLManager_ manager;
    QString message;
    if (!manager.isInitialized(&message)) {
        std::fprintf(stderr, "no OpenGL: %s (run under xvfb-run)\n", qPrintable(message));
        return 1;
    }
    manager.createThreadContext(QThread::currentThread(), false);
    manager.runInContext([] {});
    if (!OglUtils::initializeGl())
        return 1;
    initEngineConfiguration(SystemInfo::OpenGlInfo {}, {}, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Qvx::PaintEngine::Bench
