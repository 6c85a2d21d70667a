/*
 * Describes the subsurface-scattering settings: the sample count beside the base's enable.
 */
#include "posteffects/src/DataSubsurfaceScatteringParameters.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataSubsurfaceScatteringParameters, DataPostEffectBase, QVX_DATA_FIELD(nbSamples))

} // namespace Qvx
