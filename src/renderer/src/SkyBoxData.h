#pragma once

// The environment as the sky box and the mesh materials see it: the loaded map with the viewer's settings. The
// sky box owns it and fills it in; the materials only keep a pointer.
#include "renderer/src/EnvironmentMap.h"

namespace Qvx {

struct SkyBoxData
{
    EnvironmentMap environment;
    // Alpha of the drawn sky ("cubemapOpacity").
    float opacity = 1.0f;
    // Factor applied to the panorama's colour.
    float exposure = 1.0f;
    // Horizontal rotation in turns, added to the horizontal texture coordinate: 1.0 is a full turn.
    float rotation = 0.0f;
    // Percent ("cubemapBlur"): 100 reads level maxLod - 4 of the blurred texture.
    float blur = 0.0f;
};

} // namespace Qvx
