#pragma once

// The previews of smart masks: a small document whose stack holds a black layer under a white one masked by the
// smart mask, rendered by the previews' own paint engine on the edged preview sphere with the built-in preview
// shader (ambient occlusion at full strength) under the mask environment. The shared material renderer is made
// and set up by the first computation asked for.
//
// Threads: the hash and the computation's making (with the renderer's set-up) on the requesting (main) thread,
// the computation on the "Preview Thread", one at a time. Without the previews' service it makes no
// computation, so smart masks keep the default icon.
#include "previews/src/ResourcePreviewsEngine.h"

#include <memory>

namespace Qvx {

class MaterialRenderer;

namespace PreviewEngines {

class SmartMaskPreviewsEngine : public ResourcePreviewsEngine
{
public:
    SmartMaskPreviewsEngine();
    // The renderer goes inside a GL task, so its GL objects are released in a current context.
    ~SmartMaskPreviewsEngine() override;

    uint64_t stateHash(AbstractResource* resource) override;
    // A material stack computation of the preview document; null for a resource that is no smart mask and
    // without the previews' service.
    IPreviewsComputation* createComputation(AbstractResource* resource, const PreviewComputationHints& hints) override;

    // The shared renderer, null before the first computation (for tests).
    MaterialRenderer* renderer() const;

    // basecolor, height, roughness and metallic.
    static constexpr uint32_t kPreviewChannels = 0x2083;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace PreviewEngines
} // namespace Qvx
