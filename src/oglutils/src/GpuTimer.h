#pragma once

#include "oglutils/src/OglInclude.h"

namespace Qvx::OglUtils {

// Times GPU work with a GL_TIME_ELAPSED query on the current context. Only one may run per context at a
// time, so timed passes are not nested. Dropping a running timer releases nothing.
struct GpuTimer
{
    GLuint query = 0; // 0 while idle

    void start();
    bool isRunning() const { return query != 0; }
    // Blocks until the timed commands finished; the elapsed GPU time in milliseconds.
    double stop();
};

} // namespace Qvx::OglUtils
