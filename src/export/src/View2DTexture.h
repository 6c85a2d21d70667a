#pragma once

// The image of a texture set's 2D view, drawn by the host's delegate into a texture of the export's 8-bit
// RGBA format (adjusted to the bit depth asked) and padded by the render service. Runs on the thread whose GL
// context `context` belongs to: the GUI thread, whose context the host's 2D view draws with.

#include "export/src/ExportConfig.h"
#include "export/src/View2DRenderDelegate.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglTexture.h"

#include <QSize>
#include <cstdint>

namespace Qvx {

struct View2DRequest
{
    ExportConfig parameters; // the map's
    int width = 0, height = 0; // pixels
    QSize sizeLog2; // the job's size
    uint64_t textureSetUid = 0; // of the texture set object
    uint64_t sceneMaterialUid = 0;
    View2DRenderDelegate* delegate = nullptr;
    View2DTextures* textures = nullptr;
};

// The padded texture; name 0 when there is no delegate or the render service padded nothing.
OglUtils::OglAutoTexture renderViewTexture(OglUtils::OglContextData& context, const View2DRequest& request);

} // namespace Qvx
