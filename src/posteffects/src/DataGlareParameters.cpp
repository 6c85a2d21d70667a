/*
 * Lists the glare fields for the data framework, on top of the base's enable.
 */
#include "posteffects/src/DataGlareParameters.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataGlareParameters, DataPostEffectBase,
    QVX_DATA_FIELD(luminance) QVX_DATA_FIELD(threshold) QVX_DATA_FIELD(shape) QVX_DATA_FIELD(remapFactor))

} // namespace Qvx
