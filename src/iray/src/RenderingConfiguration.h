#pragma once

// The path tracer's rendering configuration, reached anew for each use. Same thread as the context.

#include "ptsdk/Handle.h"
#include "ptsdk/IRenderingConfiguration.h"

namespace Qvx {
namespace IRay {

class Context;

// Empty, with "Failed to get Rendering Configuration" logged, for a context that is no path-tracer context or
// a library that offers none.
ptsdk::Handle<ptsdk::IRendering_configuration> renderingConfiguration(Context* context);

} // namespace IRay
} // namespace Qvx
