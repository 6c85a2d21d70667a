#pragma once

#include "posteffects/src/DataPostEffectBase.h"

namespace Qvx {

// The depth-of-field switch; focus distance and aperture come from the current camera.
class DataDOFParameters : public DataPostEffectBase
{
public:
    QVX_DATA_CLASS(DataDOFParameters)
};

} // namespace Qvx
