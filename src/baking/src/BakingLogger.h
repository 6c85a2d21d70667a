#pragma once

#include "log/src/Logger.h"

namespace Qvx::Baking {

// The baking library's logger. Nothing is installed on it by default (start-up installs the forwarder into
// the log manager), so its lines are dropped until then. Installing the callback is start-up's business, before
// any bake; writing to it is safe from any thread.
Qvx::Logger& logger();

} // namespace Qvx::Baking
