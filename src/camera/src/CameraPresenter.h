#pragma once

// Typed access to one camera: the lens values views and the viewport need, and its two run-time flags (locked,
// modified), which are never saved. The typed reads throw DataException for a null handle or another class;
// isCamera, label, isLocked and isModified are safe on any handle.

#include "data/src/Object.h"

#include <QString>

namespace Qvx {

class CameraPresenter
{
public:
    // What holds the camera.
    enum Kind : int
    {
        Other = 0,
        DefaultCamera = 1,
        SceneCamera = 2,
    };

    explicit CameraPresenter(Object camera = Object());

    const Object& object() const { return camera_; }
    bool isCamera() const;
    bool hasFilmGate() const;
    // Film width over height.
    float gateRatio() const;
    // Radians, from the focal length over the film height.
    float verticalFieldOfView() const;
    QString label() const;
    bool isLocked() const;
    // Notifies the camera's listeners, so watchers see the lock change.
    void setLocked(bool locked);
    bool isModified() const;
    // Without notification: the modified state follows edits, it is not one.
    void setModified(bool modified);
    int kind() const;

private:
    Object camera_;
};

} // namespace Qvx
