#pragma once

#include "log/src/LogManager.h"

namespace Qvx {

extern const LogChannel kGPGPULog; // "GPGPU": the GPU image passes, their timings and framebuffer failures

} // namespace Qvx
