/*
 * Describes the enable switch that the effect descriptors build on.
 */
#include "posteffects/src/DataPostEffectBase.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataPostEffectBase, PaintData::DataObjectBase, QVX_DATA_FIELD(enable))

} // namespace Qvx
