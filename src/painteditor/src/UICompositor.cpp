/*
 * Sets up the basic compositor for the interface pass and widens the incoming damage to the whole
 * logical viewport while fullRedraw_ is set.
 */
#include "painteditor/src/UICompositor.h"

namespace Qvx {

UICompositor::UICompositor()
    : BasicCompositor(5, 8, KeepDepth {})
{
}

K7Renderer::Region UICompositor::damagedRegion(const K7Renderer::Region& inputDamage, const K7Renderer::Camera&,
    const K7Renderer::FrameDescription& frame, K7Renderer::CompositorContext&)
{
    if (fullRedraw_)
        return frame.logicalViewport();
    return inputDamage;
}

} // namespace Qvx
