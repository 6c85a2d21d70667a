/*
 * Describes the temporal-antialiasing settings: the frame count beside the base's enable.
 */
#include "posteffects/src/DataTemporalAntialiasParameters.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataTemporalAntialiasParameters, DataPostEffectBase, QVX_DATA_FIELD(nbFrames))

} // namespace Qvx
