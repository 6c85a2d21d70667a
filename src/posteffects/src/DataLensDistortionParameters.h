#pragma once

#include "posteffects/src/DataPostEffectBase.h"

namespace Qvx {

// Lens distortion: its power, the lens's field of view in degrees and the edge's shape.
class DataLensDistortionParameters : public DataPostEffectBase
{
public:
    QVX_DATA_CLASS(DataLensDistortionParameters)
    float power = 1.f;
    float fovInDeg = 45.f;
    float edgeRoundness = 0.05f;
    float edgeSmoothness = 1.f;
};

} // namespace Qvx
