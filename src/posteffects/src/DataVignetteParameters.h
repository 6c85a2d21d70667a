#pragma once

#include "posteffects/src/DataPostEffectBase.h"

namespace Qvx {

// Vignette: how much the corners darken, and how much more with a wider field of view.
class DataVignetteParameters : public DataPostEffectBase
{
public:
    QVX_DATA_CLASS(DataVignetteParameters)
    float strength = 0.2f;
    float fovDependence = 0.1f;
};

} // namespace Qvx
