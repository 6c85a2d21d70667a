#pragma once

#include "camera/src/CameraTransformationData.h"
#include "data/src/DataPointerArray.h"

#include <memory>

namespace Qvx {

class DataContext;

// The root of a project's camera settings: its own camera, the cameras of its mesh scene in the order they were
// imported, and the camera the 3D view looks through (one of those). A root made by its factory holds none of
// them; a document always starts from createDefaultCameraSettings.
class CameraSettingsData : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(CameraSettingsData)
    PaintData::DataWeakRef<CameraTransformationData> selectedCamera;
    PaintData::DataPointer<CameraTransformationData> defaultCamera;
    PaintData::DataPointerArray<CameraTransformationData> sceneCameras;
};

// Registers the two camera classes with the data framework (an entry that already exists is kept); any number
// of calls, from any thread.
void registerCameraClasses();

// A new context whose root holds the translated "Default camera" at (0, 0, 2), selected, and no scene camera.
std::unique_ptr<DataContext> createDefaultCameraSettings();

} // namespace Qvx
