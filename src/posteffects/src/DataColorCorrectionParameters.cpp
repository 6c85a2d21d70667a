/*
 * Lists the colour-correction fields for the data framework, on top of the base's enable; a member
 * added to the class needs an entry here to be described.
 */
#include "posteffects/src/DataColorCorrectionParameters.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataColorCorrectionParameters, DataPostEffectBase,
    QVX_DATA_FIELD(grayscale) QVX_DATA_FIELD(negative) QVX_DATA_FIELD(saturation) QVX_DATA_FIELD(contrast)
        QVX_DATA_FIELD(brightness) QVX_DATA_FIELD(bias) QVX_DATA_FIELD(sepiaToneRatio)
            QVX_DATA_FIELD(temperatureInKelvins) QVX_DATA_FIELD(temperatureLuminance)
                QVX_DATA_FIELD(whiteBalanceInKelvins) QVX_DATA_FIELD(whiteBalanceLuminance))

} // namespace Qvx
