/*
 * Keeps a libQGLViewer camera and the document's selected camera object in step, in both
 * directions. A moved viewer frame is written to the object by storeViewerCamera; a changed
 * selection or camera property is loaded into the viewer by applySelectedCamera. Either write
 * could trigger the other, so both mark the camera object busy and return at once if it is marked
 * already. With the gate on, loading widens the view by a fit factor and storing takes the same
 * factor out again, so the document holds values without it.
 */
#include "painteditor/src/CameraDataSynchronizer.h"

#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "painteditor/src/ICameraDocument.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "painteditor/src/ViewerSettingsData.h"

#include <QGLViewer/camera.h>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {

const char kIgnoreUpdates[] = "ignoreCameraUpdates";

bool isBusy(const Object& camera)
{
    return camera.property(QString::fromLatin1(kIgnoreUpdates), false).toBool();
}

// Marks the camera busy for the scope, without change notification; cleared on every way out.
class BusyScope
{
public:
    // Does not nest: an inner scope would clear the mark while the outer one still needs it, so
    // callers test isBusy() first.
    explicit BusyScope(const Object& camera)
        : camera_(camera)
    {
        camera_.setProperty(QString::fromLatin1(kIgnoreUpdates), true, false);
    }
    ~BusyScope() { camera_.setProperty(QString::fromLatin1(kIgnoreUpdates), false, false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Object camera_;
};

bool usesGate(const Object& camera)
{
    // Bit 0 of the features turns the gate on; the other bits are ignored here.
    return (camera.getPrimitive("features").uint32Value() & 1u) != 0;
}

float filmAspect(const PaintData::Float2& film)
{
    // 0 stands for a film without a usable aspect; gateFitFactor answers it with 1, which means no
    // scaling.
    return film.y() != 0.f ? film.x() / film.y() : 0.f;
}

} // namespace

struct CameraDataSynchronizer::Impl_
{
    qglviewer::Camera* camera;
    ICameraDocument* document;
    std::function<Object()> viewerSettings;
    CameraGateState gate;

    float viewAspect() const
    {
        const int height = camera->screenHeight();
        // A view that has no height yet counts as square, which avoids dividing by zero.
        return height > 0 ? float(camera->screenWidth()) / float(height) : 1.f;
    }
};

CameraDataSynchronizer::CameraDataSynchronizer(qglviewer::Camera* viewerCamera, ecs::World& world,
    ICameraDocument* document, std::function<Object()> viewerSettings)
    : impl_(std::make_unique<Impl_>(Impl_ { viewerCamera, document, std::move(viewerSettings), {} }))
{
    Q_UNUSED(world); // the gate overlay joins the world when the camera module brings it
    const auto onSelected = [this](const Object&) {
        applySelectedCamera();
        // Requested even when applySelectedCamera returned early for a null or busy camera.
        emit updateRequested();
    };
    connect(document, &ICameraDocument::selectedCameraChanged, this, onSelected);
    connect(document, &ICameraDocument::selectedCameraPropertiesChanged, this, onSelected);
    // Also fires when applySelectedCamera moves the frame; the busy mark keeps that move from
    // being written back. Without a selection the store gets a null object and does nothing.
    connect(viewerCamera->frame(), &qglviewer::Frame::modified, this, [this] {
        DataModifier immediate;
        storeViewerCamera(selectedCamera(), immediate);
    });

    // The load state decides which side leads at the start: a document created empty or read from
    // a project drives the viewer, while an initialized one takes the viewer's current pose into
    // its default camera.
    switch (document->loadState()) {
    case ICameraDocument::CreatedEmpty:
    case ICameraDocument::ReadFromProject:
        applySelectedCamera();
        break;
    case ICameraDocument::Initialized: {
        DataModifier immediate;
        const Object root = document->root();
        // A null root gives a null camera, on which storeViewerCamera returns at once.
        storeViewerCamera(root.isValid() ? root.getObject("defaultCamera") : Object(), immediate);
        break;
    }
    default:
        break;
    }
}

CameraDataSynchronizer::~CameraDataSynchronizer() = default;

float CameraDataSynchronizer::gateFitFactor(float filmAspect, float viewAspect)
{
    if (filmAspect == 0.f)
        return 1.f;
    const float fit = 1.f - CameraGateState::kMargin;
    // A film no wider than the view is limited by the height, so just the margin applies. A wider
    // one is limited by the width: film aspect 2 in a view of aspect 1.5 gives 0.75 times the
    // margin factor.
    return filmAspect > viewAspect ? fit * viewAspect / filmAspect : fit;
}

float CameraDataSynchronizer::scaledFieldOfView(float fieldOfView, float k)
{
    if (k == 1.f)
        return fieldOfView;
    // The visible extent grows with the tangent of the half angle, so that is what gets divided by
    // k. For 90 degrees and k 0.5, tan 45 is 1, the quotient is 2, and twice atan 2 is about 126.9
    // degrees. A second call with 1 / k undoes the first.
    return 2.f * std::atan(std::tan(fieldOfView / 2.f) / k);
}

double CameraDataSynchronizer::orthoHalfHeight(const qglviewer::Camera& camera)
{
    // The camera widens the smaller side by the aspect ratio; the other one is the coefficient's own extent.
    GLdouble halfWidth = 0.0;
    GLdouble halfHeight = 0.0;
    camera.getOrthoWidthHeight(halfWidth, halfHeight);
    return std::min(halfWidth, halfHeight);
}

void CameraDataSynchronizer::setOrthoHeight(qglviewer::Camera& camera, double height)
{
    // The visible half height is the coefficient times this depth, so at depth 0 no coefficient
    // could give the wanted height and the camera is left as it is.
    const double depth = std::fabs(camera.cameraCoordinatesOf(camera.pivotPoint()).z);
    if (depth <= 0.0)
        return;
    // libQGLViewer sets its orthographic coefficient to tan(fov / 2) when it turns orthographic, and offers no
    // other setter: the turn is made with the field of view that gives the wanted coefficient, which is then
    // restored.
    const qreal fieldOfView = camera.fieldOfView();
    // The coefficient is taken over only on a change from perspective to orthographic, so a camera
    // that is already orthographic must first be turned back.
    camera.setType(qglviewer::Camera::PERSPECTIVE);
    // For height 4 at depth 10 the tangent is 4 / 2 / 10 = 0.2; times the depth, that gives back
    // the half height 2.
    camera.setFieldOfView(2.0 * std::atan(height / 2.0 / depth));
    camera.setType(qglviewer::Camera::ORTHOGRAPHIC);
    camera.setFieldOfView(fieldOfView);
}

Object CameraDataSynchronizer::selectedCamera() const
{
    return impl_->document->selectedCamera();
}

bool CameraDataSynchronizer::hasSelectedCamera() const
{
    return selectedCamera().isValid();
}

const CameraGateState& CameraDataSynchronizer::gate() const
{
    return impl_->gate;
}

void CameraDataSynchronizer::storeViewerCamera(const Object& camera, DataModifier& modifier)
{
    if (camera.isNull() || isBusy(camera))
        return;
    const BusyScope busy(camera);
    qglviewer::Camera& viewer = *impl_->camera;
    const qglviewer::Vec position = viewer.position();
    const qglviewer::Quaternion orientation = viewer.orientation();
    modifier.startMacro(QString());
    modifier.setPrimitive(camera, QStringLiteral("position"),
        Primitive(PaintData::Float3(float(position.x), float(position.y), float(position.z))));
    modifier.setPrimitive(camera, QStringLiteral("rotation"),
        Primitive(PaintData::Float4(
            float(orientation[0]), float(orientation[1]), float(orientation[2]), float(orientation[3]))));
    const bool orthographic = viewer.type() == qglviewer::Camera::ORTHOGRAPHIC;
    modifier.setPrimitive(camera, QStringLiteral("type"), Primitive(PaintData::EnumBase(orthographic ? 1 : 0)));

    const PaintData::Float2 film = camera.getPrimitive("filmSize").float2Value();
    float halfHeight = float(orthoHalfHeight(viewer));
    float fieldOfView = float(viewer.fieldOfView());
    if (usesGate(camera)) {
        const float fit = gateFitFactor(filmAspect(film), impl_->viewAspect());
        // The viewer's values include the gate's widening. Here it is taken out: 1 / fit inverts
        // the factor fitResolutionGate applies to the angle, and the height is multiplied by fit
        // where that method divides by it.
        fieldOfView = scaledFieldOfView(fieldOfView, 1.f / fit);
        halfHeight *= fit;
    }
    // Half the film height over the tangent of the half angle: a film height of 24 and 90 degrees
    // give 12 / 1 = 12. applySelectedCamera goes back with 2 * atan(24 / 2 / 12), again 90
    // degrees.
    modifier.setPrimitive(
        camera, QStringLiteral("focalLength"), Primitive(film.y() * 0.5f / std::tan(fieldOfView / 2.f)));
    modifier.setPrimitive(camera, QStringLiteral("orthographicHeight"), Primitive(2.f * halfHeight));
    modifier.endMacro();
}

void CameraDataSynchronizer::applySelectedCamera()
{
    Object camera = selectedCamera();
    if (camera.isNull()) {
        // Without a selection the viewer keeps its pose and projection; only the gate lets go of
        // its camera.
        impl_->gate.camera = Object();
        return;
    }
    if (isBusy(camera))
        return;
    const BusyScope busy(camera);
    qglviewer::Camera& viewer = *impl_->camera;
    const PaintData::Float3 position = camera.getPrimitive("position").float3Value();
    const PaintData::Float4 rotation = camera.getPrimitive("rotation").float4Value();
    viewer.frame()->setPositionAndOrientation(qglviewer::Vec(position.x(), position.y(), position.z()),
        qglviewer::Quaternion(rotation.x(), rotation.y(), rotation.z(), rotation.w()));
    impl_->gate.camera = camera;

    camera = selectedCamera();
    if (camera.isValid()) {
        // Any value but 0 counts as orthographic; storeViewerCamera writes 1.
        if (camera.getPrimitive("type").enumValue().value != 0) {
            viewer.setType(qglviewer::Camera::ORTHOGRAPHIC);
            // Needs the pose set above, because the depth to the pivot point is measured from the
            // camera's position.
            setOrthoHeight(viewer, camera.getPrimitive("orthographicHeight").floatValue());
        } else {
            viewer.setType(qglviewer::Camera::PERSPECTIVE);
            const float filmHeight = camera.getPrimitive("filmSize").float2Value().y();
            const float focal = camera.getPrimitive("focalLength").floatValue();
            viewer.setFieldOfView(2.f * std::atan(filmHeight / 2.f / focal));
        }
        // With the gate on, this replaces the field of view or height just set by the widened one;
        // otherwise it returns and the plain values stay.
        fitResolutionGate();
    }
    viewer.computeModelViewMatrix();
    viewer.computeProjectionMatrix();
}

// Starts from the stored focal length or height, not from the viewer's current values, so repeated
// calls do not widen the view further each time.
void CameraDataSynchronizer::fitResolutionGate()
{
    const Object camera = selectedCamera();
    if (camera.isNull() || camera.typeName() != "CameraTransformationData" || !usesGate(camera))
        return;
    const PaintData::Float2 film = camera.getPrimitive("filmSize").float2Value();
    const float fit = gateFitFactor(filmAspect(film), impl_->viewAspect());
    qglviewer::Camera& viewer = *impl_->camera;
    if (viewer.type() == qglviewer::Camera::PERSPECTIVE) {
        const float focal = camera.getPrimitive("focalLength").floatValue();
        viewer.setFieldOfView(scaledFieldOfView(2.f * std::atan(film.y() / 2.f / focal), fit));
    } else {
        // libQGLViewer moves the pivot point along with the scene centre, and setOrthoHeight
        // measures its depth to the pivot, so the centre has to be set first.
        viewer.setSceneCenter(qglviewer::Vec(0.0, 0.0, 0.0));
        setOrthoHeight(viewer, camera.getPrimitive("orthographicHeight").floatValue() / fit);
    }
}

bool CameraDataSynchronizer::switchToDefaultCamera()
{
    try {
        Object root = impl_->document->root();
        if (root.isNull())
            return false;
        const Object defaultCamera = root.getObject("defaultCamera");
        // False also when the default camera is selected already, so true means that the selection
        // was really changed.
        if (selectedCamera() == defaultCamera)
            return false;
        DataModifier immediate;
        immediate.startMacro(QString());
        // The viewer's pose goes into the default camera before that camera is selected, so that
        // applying the new selection gives back the current view instead of an older pose.
        storeViewerCamera(defaultCamera, immediate);
        immediate.setObject(root, QStringLiteral("selectedCamera"), defaultCamera);
        immediate.endMacro();
        return true;
    } catch (const DataException& error) {
        logDebugError(PaintEditorChannel::CameraManipulation) << __FILE__ << __LINE__ << error.what();
        return false;
    }
}

void CameraDataSynchronizer::updateCameraFrameSettings(const Object& viewerSettings)
{
    // Null settings leave the gate as it was, while a DataException below hides it.
    if (viewerSettings.isNull())
        return;
    try {
        const Object frame = viewerSettings.getObject("cameraFrameSettings");
        const SettingsCameraFrame* settings = frame.as<SettingsCameraFrame>();
        impl_->gate.opacity = settings->cameraFrameOpacity;
        impl_->gate.shown = settings->enableCameraFrame;
    } catch (const DataException& error) {
        impl_->gate.shown = false;
        logDebugError(PaintEditorChannel::CameraManipulation) << __FILE__ << __LINE__ << error.what();
    }
}

void CameraDataSynchronizer::applyCameraFrameSettings()
{
    // Calling an empty std::function would throw, so a synchronizer built without one keeps the
    // gate's current settings.
    if (impl_->viewerSettings)
        updateCameraFrameSettings(impl_->viewerSettings());
}

void CameraDataSynchronizer::refreshProjection()
{
    // The fit depends on the viewer's screen size, which none of the signals connected in the
    // constructor report; this works it out anew for the selected camera.
    if (hasSelectedCamera())
        fitResolutionGate();
}

bool CameraDataSynchronizer::switchToDefaultCamera(QString* previousLabel)
{
    // Fetched before the switch replaces the selection. The label is written only after a
    // successful switch, so on false the caller's string is untouched.
    const Object previous = selectedCamera();
    if (!switchToDefaultCamera())
        return false;
    if (previousLabel)
        *previousLabel = impl_->document->labelOf(previous);
    return true;
}

// Changes the document only; the viewer follows through the selectedCameraChanged connection. A
// label for which the document gives no camera leaves the selection alone.
void CameraDataSynchronizer::selectCamera(const QString& label)
{
    Object root = impl_->document->root();
    const Object camera = impl_->document->cameraOf(label);
    if (root.isNull() || camera.isNull())
        return;
    DataModifier immediate;
    immediate.setObject(root, QStringLiteral("selectedCamera"), camera);
}

} // namespace Qvx
