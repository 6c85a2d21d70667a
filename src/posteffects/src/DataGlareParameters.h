#pragma once

#include "posteffects/src/DataPostEffectBase.h"
#include "posteffects/src/GlareShape.h"

namespace Qvx {

// Glare: its strength, the luminance above which it starts, its shape and remapping.
class DataGlareParameters : public DataPostEffectBase
{
public:
    QVX_DATA_CLASS(DataGlareParameters)
    float luminance = 1.f;
    float threshold = 0.9f;
    GlareShape shape = GlareShape::FilterCrossScreenSpectral;
    float remapFactor = 3.f;
};

} // namespace Qvx
