#pragma once

// The previews of tool presets, both the shelf's preset resources and "DataToolPreset" documents in memory: a
// material preset as the previews' rounded sphere painted with its material, a brush or tool preset as the sample
// stroke painted with its tool on the brush plane. Other preset types have no preview.
//
// Threads: the previews manager asks for hashes and computations on the main thread, where the renderers are set
// up (under the engine's mutex, on that thread's GL context); the computations run later on the preview thread
// and share the renderers, one at a time. Destroy the engine on a thread with a GL context.
#include "previews/src/MixedPreviewsEngine.h"

#include <QObject>
#include <memory>

namespace Qvx {

class AbstractResource;
class DataContext;
class Object;

namespace K7Renderer {
struct Camera;
}

namespace PreviewEngines {

class ToolPresetPreviewsEngine : public QObject, public MixedPreviewsEngine
{
    Q_OBJECT

public:
    ToolPresetPreviewsEngine();
    ~ToolPresetPreviewsEngine() override;

    // The preset's tool hashed without its uids.
    uint64_t stateHash(const Object& object) override;
    // The version hash of the resource's version bytes.
    uint64_t stateHash(AbstractResource* resource) override;
    // Null for a preset type without preview; a data error (a null object included) is logged on
    // "DataToolPreset PreviewEngine" and gives null.
    IPreviewsComputation* createComputation(const Object& object, const PreviewComputationHints& hints) override;
    // The same for a preset resource, its document read under the preset's read lock for the whole call, so an
    // unload meanwhile cannot free it.
    IPreviewsComputation* createComputation(AbstractResource* resource, const PreviewComputationHints& hints) override;

    // A stroke of the brush previews, seen through `camera`; a null object (logged) on a data error.
    static Object makeStrokeObject(DataContext& context, const K7Renderer::Camera& camera);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace PreviewEngines
} // namespace Qvx
