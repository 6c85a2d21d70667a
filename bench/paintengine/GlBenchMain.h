#pragma once

// The main of a paint-engine GL benchmark: an offscreen context of the default format made current, the
// engine configured for it, then the registered benchmarks.
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "paintengine/src/EngineConfiguration.h"

#include <QGuiApplication>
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

} // namespace Qvx::PaintEngine::Bench
