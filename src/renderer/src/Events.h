#pragma once

#include "renderer/src/EntityRef.h"

#include <QPoint>
#include <cstdint>

namespace Qvx {
namespace ecs {

// Asks the viewers of a kind to repaint.
struct RedrawEvent
{
    std::int32_t viewerKind = 0;
};

// Published by a viewer before it draws, once for its scene camera and then once for its overlay camera.
struct ViewerAboutToDrawEvent
{
    std::int32_t viewerKind = 0;
    EntityRef camera;
    QPoint cursor; // pointer position in widget coordinates
    bool toolPreviewVisible = false; // the painting tool's preview is drawn in this frame
    bool editing = false; // the viewer is in the middle of a painting edition
};

} // namespace ecs
} // namespace Qvx
