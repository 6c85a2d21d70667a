#pragma once

// The previews of layer-stack presets (smart materials): the preset's layer group over a black fill, applied to
// the sphere with edges of the previews' service and rendered by a material renderer the engine keeps.
//
// Threads: the previews manager asks for hashes and computations on the main thread, where the renderer is set
// up; the computations run later on the preview thread and share that renderer, one at a time. Destroy the
// engine on a thread with a GL context.
#include "previews/src/ResourcePreviewsEngine.h"

#include <QByteArray>
#include <memory>

namespace Qvx {

class AbstractResource;

namespace PreviewEngines {

class LayersPresetPreviewsEngine : public ResourcePreviewsEngine
{
public:
    LayersPresetPreviewsEngine();
    ~LayersPresetPreviewsEngine() override;

    // The version hash of the resource's version bytes.
    uint64_t stateHash(AbstractResource* resource) override;
    // Null without the previews' service, for another kind of resource, or when the preview document cannot be
    // made; a preset whose copy is null or no layer raises the data framework's exception.
    IPreviewsComputation* createComputation(AbstractResource* resource, const PreviewComputationHints& hints) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace PreviewEngines
} // namespace Qvx
