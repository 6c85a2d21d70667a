#pragma once

#include "log/src/LogManager.h"

namespace Qvx {

// "EngineIntegration"
extern const char* const kEngineIntegrationChannel;

} // namespace Qvx
