#pragma once

// One result of the paint engine's front end as the integration and the render service see it. The engine's
// result is owned here; deleting the binding unregisters it from its engine (on the deleting thread, which
// holds the main GL context).
//
// Threads: `id` and `textureBytes` may be read on the engine thread during delivery; everything else on the
// main thread after the engine reported the output finished.

#include "renderservice/src/IEngineResult.h"

#include <memory>

namespace Qvx {

namespace PaintEngine {
class EngineResult;
}
class EngineResultRegistry;

class EngineResultBinding : public IEngineResult
{
public:
    EngineResultBinding(
        std::unique_ptr<PaintEngine::EngineResult> result, std::shared_ptr<EngineResultRegistry> registry);
    ~EngineResultBinding() override;
    EngineResultBinding(const EngineResultBinding&) = delete;
    EngineResultBinding& operator=(const EngineResultBinding&) = delete;

    uint64_t id() const override;
    int status() const override;
    bool isDirty() const override;
    uint64_t textureBytes() const override;
    // A single texture counts as changed as a whole; a tiled delivery adds one rectangle per tile.
    void collectDirty(DirtyRegion& region) const override;
    EngineTexture texture() override;
    EngineTexture takeTexture() override;
    // A tiled delivery's textures stay in its list with id 0 once taken.
    std::vector<PlacedTexture> takeTextures() override;
    void releaseTextures() override;
    // Forwards the engine result's `dirty`.
    QMetaObject::Connection connectDirty(QObject* context, std::function<void()> onDirty) override;

    PaintEngine::EngineResult& result() const { return *result_; }

private:
    std::unique_ptr<PaintEngine::EngineResult> result_;
    std::shared_ptr<EngineResultRegistry> registry_;
};

} // namespace Qvx
