/*
 * Defines the descriptors of both camera records from the field lists in the header.
 */
#include "FakeCameraDocument.h"

namespace Qvx {

QVX_PAINTDATA_DESCRIPTOR(CameraTransformationData, PaintData::DataObjectBase, QVX_TEST_CAMERA_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(TestCameraSettings, PaintData::DataObjectBase, QVX_TEST_CAMERA_ROOT_FIELDS_)

} // namespace Qvx
