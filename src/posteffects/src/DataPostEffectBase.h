#pragma once

#include "data/src/DataObjectBase.h"
#include "data/src/DataReflection.h"

namespace Qvx {

// The switch every post effect has; the root's own `enable` is the global post-effects switch. Never made on its
// own: no factory is registered for it.
class DataPostEffectBase : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(DataPostEffectBase)
    bool enable = false;
};

} // namespace Qvx
