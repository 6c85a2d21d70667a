#pragma once

// What a viewer hands to the overlays it draws after its scene: its OpenGL context data and its size. The
// gizmo drawers of the edition delegates receive it.
//
// Threads: the GUI thread, inside the viewer's frame (the shared context is current).
#include <QSize>

namespace Qvx {

namespace OglUtils {
class OglContextData;
}

class FrameRenderContext
{
public:
    FrameRenderContext(OglUtils::OglContextData& contextData, const QSize& size, int pixelRatio)
        : contextData_(contextData)
        , size_(size)
        , pixelRatio_(pixelRatio)
    {
    }

    OglUtils::OglContextData& contextData() const { return contextData_; }
    // The viewer's size in logical pixels.
    QSize size() const { return size_; }
    int pixelRatio() const { return pixelRatio_; }

private:
    OglUtils::OglContextData& contextData_;
    QSize size_;
    int pixelRatio_;
};

} // namespace Qvx
