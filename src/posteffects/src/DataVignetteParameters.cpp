/*
 * Lists the two vignette fields, on top of the base's enable.
 */
#include "posteffects/src/DataVignetteParameters.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataVignetteParameters, DataPostEffectBase, QVX_DATA_FIELD(strength) QVX_DATA_FIELD(fovDependence))

} // namespace Qvx
