#pragma once

#include "log/src/LogManager.h"

namespace Qvx {

// "RenderService"
extern const char* const kRenderServiceChannel;

} // namespace Qvx
