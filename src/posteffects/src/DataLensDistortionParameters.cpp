/*
 * Lists the lens-distortion fields for the data framework, on top of the base's enable.
 */
#include "posteffects/src/DataLensDistortionParameters.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataLensDistortionParameters, DataPostEffectBase,
    QVX_DATA_FIELD(power) QVX_DATA_FIELD(fovInDeg) QVX_DATA_FIELD(edgeRoundness) QVX_DATA_FIELD(edgeSmoothness))

} // namespace Qvx
