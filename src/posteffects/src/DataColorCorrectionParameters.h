#pragma once

#include "posteffects/src/DataPostEffectBase.h"

namespace Qvx {

// Colour correction: grey scale, negative, the colour matrix's terms, temperature and white balance.
class DataColorCorrectionParameters : public DataPostEffectBase
{
public:
    QVX_DATA_CLASS(DataColorCorrectionParameters)
    bool grayscale = false;
    bool negative = false;
    float saturation = 1.f;
    float contrast = 1.f;
    float brightness = 1.f;
    float bias = 0.f;
    float sepiaToneRatio = 0.f;
    float temperatureInKelvins = 6500.f;
    float temperatureLuminance = 1.f;
    float whiteBalanceInKelvins = 6500.f;
    float whiteBalanceLuminance = 1.f;
};

} // namespace Qvx
