#include "camera/src/CameraTransformationData.h"

#include "utils/src/NumericHelpers.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(CameraTransformationData, PaintData::DataObjectBase,
    QVX_DATA_FIELD(label) QVX_DATA_FIELD(type) QVX_DATA_FIELD(position) QVX_DATA_FIELD(rotation)
        QVX_DATA_FIELD(focalLength) QVX_DATA_FIELD(filmSize) QVX_DATA_FIELD(focusDistance) QVX_DATA_FIELD(aperture)
            QVX_DATA_FIELD(orthographicHeight) QVX_DATA_FIELD(features))

CameraTransformationData::CameraTransformationData()
    // Computed rather than stored, so the default follows the film height: 50° over 15.5448 mm is 16.668 mm.
    : focalLength(focalLengthFromFov(0.87266463f, kDefaultFilmHeight))
{
}

} // namespace Qvx
