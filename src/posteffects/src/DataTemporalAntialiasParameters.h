#pragma once

#include "posteffects/src/DataPostEffectBase.h"

namespace Qvx {

// Temporal antialiasing of the viewport: frames accumulated.
class DataTemporalAntialiasParameters : public DataPostEffectBase
{
public:
    QVX_DATA_CLASS(DataTemporalAntialiasParameters)
    int32_t nbFrames = 16;
};

} // namespace Qvx
