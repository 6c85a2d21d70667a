#pragma once

// The events viewers, their core and the objects drawn in the viewport exchange on the world's dispatcher.
// Plain values, raised and delivered on the GUI thread; listeners subscribe through an EventConnection
// (ScopedEventConnection.h). Triggering allocates nothing once the event type's signal exists.

#include "data/src/Object.h"
#include "renderer/src/EntityRef.h"

#include <QPoint>
#include <cstdint>

namespace Qvx {

class ResourceScene;

namespace ecs {

// Asks the viewers of a kind to repaint.
struct RedrawEvent
{
    std::int32_t viewerKind = 0;
};

// Published by a viewer before it draws, once for its scene camera and then once for its overlay camera.
// Listeners reject the events not meant for them with two integer tests: the kind, then a bit of
// cameraLayers() (Scene3D for objects of the 3D scene, Scene2D for those of the texture view).
struct ViewerAboutToDrawEvent
{
    std::int32_t viewerKind = 0;
    EntityRef camera;
    QPoint cursor; // pointer position in widget coordinates
    bool toolPreviewVisible = false; // the painting tool's preview is drawn in this frame
    bool editing = false; // the viewer is in the middle of a painting edition

    // The layer bits of the camera's ecs::Mask; 0 when the camera is gone or has none.
    std::uint32_t cameraLayers() const;
};

// A painting edition opened on the mesh scene being painted, or (null) the open one closed. The pointer is
// not owned and stays valid until the null event: a listener that keeps it drops it then.
struct EditionStateChanged
{
    const ResourceScene* scene = nullptr;
};

// The symmetry settings in use were replaced: the project's settings object, or a null handle on close.
struct DuplicationSettingsChanged
{
    Object settings;
};

} // namespace ecs

using ecs::DuplicationSettingsChanged;
using ecs::EditionStateChanged;
using ecs::RedrawEvent;
using ecs::ViewerAboutToDrawEvent;

} // namespace Qvx
