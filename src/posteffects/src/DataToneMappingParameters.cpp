/*
 * Lists the tone-mapping fields for the data framework, including the dither offset and its
 * automatic switch.
 */
#include "posteffects/src/DataToneMappingParameters.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataToneMappingParameters, DataPostEffectBase,
    QVX_DATA_FIELD(exposure) QVX_DATA_FIELD(gamma) QVX_DATA_FIELD(functionIndex) QVX_DATA_FIELD(mappingFactor)
        QVX_DATA_FIELD(ditherOffsetScaleAuto) QVX_DATA_FIELD(ditherOffsetScale))

} // namespace Qvx
