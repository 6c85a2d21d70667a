/*
 * Describes the camera settings record to the data system and builds the document a new project
 * starts with. Creating that document registers the record classes first, so callers need no
 * set-up of their own.
 */
#include "camera/src/CameraSettingsData.h"

#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Object.h"

#include <QCoreApplication>
#include <mutex>

namespace Qvx {

// Other code looks these fields up by string, such as "selectedCamera", so renaming one means
// changing those strings too.
QVX_DATA_DESCRIPTOR(CameraSettingsData, PaintData::DataObjectBase,
    QVX_DATA_FIELD(selectedCamera) QVX_DATA_FIELD(defaultCamera) QVX_DATA_FIELD(sceneCameras))

void registerCameraClasses()
{
    // Both the plug-in's constructor and createDefaultCameraSettings register; the flag makes
    // repeated or concurrent calls run the body once.
    static std::once_flag once;
    std::call_once(once, [] {
        DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
        DataTypeRegistry::registerClass<CameraTransformationData>();
        DataTypeRegistry::registerClass<CameraSettingsData>();
    });
}

std::unique_ptr<DataContext> createDefaultCameraSettings()
{
    registerCameraClasses();
    auto context = std::make_unique<DataContext>();
    Object root = context->create<CameraSettingsData>();
    context->setRoot(root);
    const Object camera = context->create<CameraTransformationData>();
    // Set on the instance: a new document's content is not an edit.
    auto* instance = camera.as<CameraTransformationData>();
    instance->label = QCoreApplication::translate("QObject", "Default camera").toUtf8().toStdString();
    instance->position = PaintData::Float3(0.f, 0.f, 2.f);
    root.setObject("defaultCamera", camera);
    // The same camera fills both members, so a new document already has a selection.
    root.setObject("selectedCamera", camera);
    return context;
}

} // namespace Qvx
