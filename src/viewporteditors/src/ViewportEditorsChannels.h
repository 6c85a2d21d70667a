#pragma once

// The log channels of the viewport editors. Built before main, never changed, read from the GUI thread.

#include "log/src/LogManager.h"

namespace Qvx {
namespace ViewportEditorsChannel {

extern const LogChannel FillTransform;
extern const LogChannel Renderables;

} // namespace ViewportEditorsChannel
} // namespace Qvx
