#pragma once

// The interface pass at the end of a viewer's chain: a basic pass over render passes 5 to 7 that keeps the depth
// of the scene and always redraws the whole target (the overlays move with the pointer, not with the scene).
// GL thread only.
#include "renderer/src/BasicCompositor.h"

namespace Qvx {

class UICompositor : public K7Renderer::BasicCompositor
{
public:
    UICompositor();

    K7Renderer::Region damagedRegion(const K7Renderer::Region& inputDamage, const K7Renderer::Camera& camera,
        const K7Renderer::FrameDescription& frame, K7Renderer::CompositorContext& context) override;

    // Every interface redraw request of the viewer sets it; nothing clears it.
    void setFullRedraw() { fullRedraw_ = true; }
    bool fullRedraw() const { return fullRedraw_; }

private:
    bool fullRedraw_ = true;
};

} // namespace Qvx
