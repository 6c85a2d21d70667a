#pragma once

// The camera module's document as far as the viewport's camera code reads it: the camera records (class
// CameraTransformationData, its projection in "type") and a root with the default camera, the scene cameras and
// the selected one. Register both classes before making a document.
#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "data/src/Primitive.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/PaintDataClassMacros.h"
#include "painteditor/src/ICameraDocument.h"

#include <QString>

namespace Qvx {

// The camera module's records, as far as the synchronizer reads them.
// clang-format off
#define QVX_TEST_CAMERA_FIELDS_(F) \
    F(PaintData::DataSourceMode, type, 0) \
    F(PaintData::Float3, position, 0) \
    F(PaintData::Float4, rotation, 0) \
    F(float, focalLength, 0) \
    F(PaintData::Float2, filmSize, 0) \
    F(float, orthographicHeight, 0) \
    F(std::uint32_t, features, 0) \
    F(PaintData::ByteArray, label, 0)
#define QVX_TEST_CAMERA_ROOT_FIELDS_(F) \
    F(PaintData::DataPointer<CameraTransformationData>, defaultCamera, 0) \
    F(PaintData::DataPointerArray<CameraTransformationData>, sceneCameras, 0) \
    F(PaintData::DataWeakRef<CameraTransformationData>, selectedCamera, 0)
// clang-format on

class CameraTransformationData : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(CameraTransformationData)
    QVX_PAINTDATA_MEMBERS(QVX_TEST_CAMERA_FIELDS_)
};
class TestCameraSettings : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(TestCameraSettings)
    QVX_PAINTDATA_MEMBERS(QVX_TEST_CAMERA_ROOT_FIELDS_)
};

namespace test {

using PaintData::Float2;
using PaintData::Float3;
using PaintData::Float4;

class FakeCameraDocument : public ICameraDocument
{
public:
    explicit FakeCameraDocument(int state)
        : state_(state)
    {
        root_ = context.create<TestCameraSettings>();
        context.setRoot(root_);
        root_.setObject("defaultCamera", makeCamera("Default"));
    }

    int loadState() const override { return state_; }
    Object root() const override { return root_; }
    QString labelOf(const Object& camera) const override
    {
        return camera.isValid() ? QString::fromStdString(camera.getPrimitive("label").stringValue()) : QString();
    }
    Object cameraOf(const QString& label) const override
    {
        if (labelOf(defaultCamera()) == label)
            return defaultCamera();
        for (auto [it, end] = root_.objects("sceneCameras"); it != end; ++it) {
            if (labelOf(*it) == label)
                return *it;
        }
        return Object();
    }

    Object makeCamera(const char* label)
    {
        Object camera = context.create<CameraTransformationData>();
        camera.setPrimitive("label", Primitive(label));
        camera.setPrimitive("filmSize", Primitive(Float2(36.f, 24.f)));
        camera.setPrimitive("focalLength", Primitive(50.f));
        camera.setPrimitive("orthographicHeight", Primitive(4.f));
        camera.setPrimitive("rotation", Primitive(Float4(0.f, 0.f, 0.f, 1.f)));
        camera.setPrimitive("position", Primitive(Float3(0.f, 0.f, 5.f)));
        return camera;
    }
    Object addSceneCamera(const char* label)
    {
        root_.appendObject("sceneCameras", makeCamera(label));
        return root_.getObjectAt("sceneCameras", -1);
    }
    Object defaultCamera() const { return root_.getObject("defaultCamera"); }
    // What the camera module does when the user picks a camera.
    void select(const Object& camera)
    {
        root_.setObject("selectedCamera", camera);
        emit selectedCameraChanged(camera);
    }

    DataContext context;

private:
    int state_;
    Object root_;
};

} // namespace test
} // namespace Qvx
