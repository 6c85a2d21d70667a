#pragma once

#include "posteffects/src/DataPostEffectBase.h"

namespace Qvx {

// Subsurface scattering of the viewport: samples per pixel.
class DataSubsurfaceScatteringParameters : public DataPostEffectBase
{
public:
    QVX_DATA_CLASS(DataSubsurfaceScatteringParameters)
    int32_t nbSamples = 16;
};

} // namespace Qvx
