/*
 * Defines the log channel the GPU passes write to.
 */
#include "gpgpu/src/GpGpuConstants.h"

namespace Qvx {

const LogChannel kGPGPULog = QStringLiteral("GPGPU");

} // namespace Qvx
