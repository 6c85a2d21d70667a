#pragma once

// The project's camera settings document as the viewer core reads it: the scene cameras, the default camera and
// which one is selected (the 3D view follows it). The paint editor installs the project's document; without
// one the camera commands do nothing.
//
// Threads: the GUI thread only.
#include "data/src/Object.h"

#include <QList>

namespace Qvx {

class ISceneCamerasDocument
{
public:
    virtual ~ISceneCamerasDocument() = default;
    // The document has its root object.
    virtual bool isValid() const = 0;
    // The object array "sceneCameras".
    virtual QList<Object> sceneCameras() const = 0;
    virtual Object defaultCamera() const = 0;
    // "selectedCamera": the default camera or one of the scene cameras.
    virtual Object selectedCamera() const = 0;
    virtual void selectCamera(const Object& camera) = 0;
};

} // namespace Qvx
