#pragma once

#include "oglutils/src/OglInclude.h"

namespace Qvx::OglUtils {

// Times GPU work with a GL_TIME_ELAPSED query on the current context. Only one may run per context at a
// time, so timed passes are not nested. A timer dropped while running (an early return, an exception) ends
// and deletes its query; that context must then still be current.
struct GpuTimer
{
    GLuint query = 0; // 0 while idle

    GpuTimer() = default;
    ~GpuTimer();
    GpuTimer(const GpuTimer&) = delete;
    GpuTimer& operator=(const GpuTimer&) = delete;

    void start();
    bool isRunning() const { return query != 0; }
    // Blocks until the timed commands finished; the elapsed GPU time in milliseconds.
    double stop();
    double elapsedMs() { return stop(); }
};

// The name the GPU passes use.
using OglTimer = GpuTimer;

} // namespace Qvx::OglUtils
