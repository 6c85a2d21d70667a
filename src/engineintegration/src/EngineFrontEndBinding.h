#pragma once

// The paint engine's front end behind the integration's engine interface: document roots and change lists
// become the engine's document and change batches (the change listener's records), output requests and options become
// channel or material requests and post-processing settings, and each engine result is handed out as an IEngineResult.
//
// Threads: as the front end's: every call from the main thread, `finished` and `outputFinished` emitted on the
// engine thread. The binding's result registry (id to binding) has its own mutex, taken on the engine thread
// inside a delivery and on the main thread when a binding is made or deleted, never around another lock.

#include "engineintegration/src/IEngineFrontEnd.h"
#include "paintengine/src/core/EngineChangeSet.h"
#include "paintengine/src/core/EngineConfiguration.h"

#include <QVariant>
#include <map>
#include <memory>
#include <mutex>

class QThread;

namespace Qvx {

namespace PaintEngine {
class EngineFrontEnd;
class EngineResult;
} // namespace PaintEngine
class EngineResultBinding;

// Which binding speaks for which engine result id.
class EngineResultRegistry
{
public:
    void add(uint64_t id, EngineResultBinding* binding);
    void remove(uint64_t id);
    EngineResultBinding* find(uint64_t id) const;

private:
    mutable std::mutex mutex_;
    std::map<uint64_t, EngineResultBinding*> bindings_;
};

class EngineFrontEndBinding : public IEngineFrontEnd
{
    Q_OBJECT

public:
    EngineFrontEndBinding(const PaintEngine::EngineBudgets& budgets, QThread* engineThread, const char* name);
    // The form of EngineIntegrationServices::createEngine.
    static std::unique_ptr<IEngineFrontEnd> create(
        const PaintEngine::EngineBudgets& budgets, QThread* engineThread, const char* name);
    // A held delivery is released first: a paused frame would never end.
    ~EngineFrontEndBinding() override;

    void setDocument(const Object& document) override;
    void setProjectNode(const QVariant& projectNode) override;
    void setSceneResources(const SceneResources& resources) override;
    void update(const Object& document, const DocumentChanges& changes) override;
    std::unique_ptr<IEngineResult> registerOutput(const OutputRequest& request, const OutputOptions& options) override;
    std::unique_ptr<IEngineResult> registerOutput(
        const MaterialRenderRequest& request, const OutputOptions& options) override;
    void requestRender(const RenderOptions& options) override;
    void cancelRender() override;
    void waitIdle() override;
    void holdOutputs() override;
    void releaseOutputs() override;
    bool isHoldingOutputs() const override;
    void setBudgets(const std::array<uint64_t, 6>& budgets) override;
    std::pair<uint64_t, uint64_t> computationProgress() const override;
    uint64_t liveParticleCount(uint64_t emitterUid) const override;

    PaintEngine::EngineFrontEnd& frontEnd() const { return *frontEnd_; }

    // The change listener's records as the back end's change records (the back end skips objects that went away).
    static PaintEngine::EngineChangeBatch changeBatch(const DocumentChanges& changes);

private:
    std::unique_ptr<IEngineResult> bind(std::unique_ptr<PaintEngine::EngineResult> result);

    std::shared_ptr<EngineResultRegistry> registry_;
    std::unique_ptr<PaintEngine::EngineFrontEnd> frontEnd_;
    QVariant projectNode_;
};

} // namespace Qvx
