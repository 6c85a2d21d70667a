/*
 * Describes the depth-of-field settings, which add no field to the base's enable.
 */
#include "posteffects/src/DataDOFParameters.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataDOFParameters, DataPostEffectBase, )

} // namespace Qvx
