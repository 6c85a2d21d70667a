#pragma once

#include "posteffects/src/DataPostEffectBase.h"
#include "posteffects/src/ToneMappingFunction.h"

namespace Qvx {

// Tone mapping: exposure, gamma, the mapping function and its dithering.
class DataToneMappingParameters : public DataPostEffectBase
{
public:
    QVX_DATA_CLASS(DataToneMappingParameters)
    float exposure = 1.f;
    float gamma = 1.f;
    ToneMappingFunction functionIndex = ToneMappingFunction::Linear;
    float mappingFactor = 32.f;
    bool ditherOffsetScaleAuto = true;
    float ditherOffsetScale = 0.f;
};

} // namespace Qvx
