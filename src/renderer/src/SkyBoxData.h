#pragma once

// The environment as the mesh materials see it. The loaded map and the sky box's settings are filled in by the
// environment's own code; the materials only keep a pointer.
#include "renderer/src/EnvironmentMap.h"

namespace Qvx {

// The environment with the sky box's opacity, exposure, rotation and blur.
struct SkyBoxData
{
    const EnvironmentMap* environmentMap = nullptr;
    float opacity = 1.0f;
    float exposure = 0.0f;
    float rotation = 0.0f;
    float blur = 0.0f;
};

} // namespace Qvx
