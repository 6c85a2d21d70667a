#pragma once

// Apart from OglCapabilities.h, which nearly every file includes, so that only tests pay for it.
#include "oglutils/src/OglCapabilities.h"

namespace Qvx::OglUtils {

// Replaces the switches and returns the ones before, so that a test can take a fallback path on a driver that
// has the feature (testsupport's ScopedGlCapability). Not while other threads read them.
GlCapabilities replaceGlCapabilities(const GlCapabilities& capabilities);

} // namespace Qvx::OglUtils
