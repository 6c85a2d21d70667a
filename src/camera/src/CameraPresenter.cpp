/*
 * Wraps a camera handle and answers questions from two sources: lens values come from the typed
 * record, while the locked and modified flags are properties attached to the object under string
 * keys. The class keeps no copy of either, so each call reads the current state.
 */
#include "camera/src/CameraPresenter.h"

#include "camera/src/CameraTransformationData.h"
#include "utils/src/NumericHelpers.h"

namespace Qvx {

namespace {

const QString kLocked = QStringLiteral("CameraLockedState");
const QString kModified = QStringLiteral("CameraModifiedState");

} // namespace

CameraPresenter::CameraPresenter(Object camera)
    : camera_(std::move(camera))
{
}

bool CameraPresenter::isCamera() const
{
    return !camera_.isNull() && camera_.typeName() == "CameraTransformationData";
}

bool CameraPresenter::hasFilmGate() const
{
    return (camera_.as<CameraTransformationData>()->features & kCameraHasFilmGate) != 0;
}

// A film of 36 by 24 gives 1.5.
float CameraPresenter::gateRatio() const
{
    const PaintData::Float2& film = camera_.as<CameraTransformationData>()->filmSize;
    return film[0] / film[1];
}

float CameraPresenter::verticalFieldOfView() const
{
    const CameraTransformationData* camera = camera_.as<CameraTransformationData>();
    // The film height makes the angle vertical; passing filmSize[0] would give the horizontal one.
    return fovFromFocalLength(camera->focalLength, camera->filmSize[1]);
}

QString CameraPresenter::label() const
{
    return isCamera() ? QString::fromStdString(camera_.getByteArray("label")) : QString();
}

bool CameraPresenter::isLocked() const
{
    // The null test must come first; a flag that was never set reads as false.
    return !camera_.isNull() && camera_.property(kLocked, false).toBool();
}

void CameraPresenter::setLocked(bool locked)
{
    camera_.setProperty(kLocked, locked, true);
}

bool CameraPresenter::isModified() const
{
    return !camera_.isNull() && camera_.property(kModified, false).toBool();
}

void CameraPresenter::setModified(bool modified)
{
    camera_.setProperty(kModified, modified, false);
}

// Decided by the name of the member holding the camera; a null handle or another member name gives
// Other.
int CameraPresenter::kind() const
{
    if (camera_.isNull())
        return Other;
    const std::string member = camera_.memberName();
    if (member == "defaultCamera")
        return DefaultCamera;
    if (member == "sceneCameras")
        return SceneCamera;
    return Other;
}

} // namespace Qvx
