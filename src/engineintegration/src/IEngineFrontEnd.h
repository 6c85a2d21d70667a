#pragma once

#include "data/src/Object.h"
#include "engineintegration/src/DocumentChanges.h"
#include "engineintegration/src/IEngineResult.h"
#include "engineintegration/src/RenderDesc.h"
#include "engineintegration/src/SceneResources.h"
#include "paintedition/src/ILiveParticleCount.h"

#include <QObject>
#include <QVariant>
#include <array>
#include <memory>
#include <utility>

namespace Qvx {

// The calls the engine integration makes of its paint engine. The engine works on its own thread; every call
// here is made from the main thread and is synchronous (the engine guards its state itself), except
// `requestRender`, which only queues a frame. `outputFinished` is emitted on the engine thread before the
// output's frame emits `finished`, also from the engine thread.
//
// Back-pressure: while `holdOutputs` is in force the engine thread waits before its next output until
// `releaseOutputs`; the hold flag may be set and read from either thread.
//
// The live particle counts of its physics emitters are what the edition delegates' settle test reads.
class IEngineFrontEnd : public QObject, public ILiveParticleCount
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IEngineFrontEnd() override = default;

    virtual void setDocument(const Object& document) = 0;
    virtual void setProjectNode(const QVariant& projectNode) = 0;
    virtual void setSceneResources(const SceneResources& resources) = 0;
    // Applies a batch of finished document changes. Never called while a frame the integration started runs.
    virtual void update(const Object& document, const DocumentChanges& changes) = 0;

    // Null when the engine refuses the request (it logs why).
    virtual std::unique_ptr<IEngineResult> registerOutput(const OutputRequest& request, const OutputOptions& options)
        = 0;
    virtual std::unique_ptr<IEngineResult> registerOutput(
        const MaterialRenderRequest& request, const OutputOptions& options)
        = 0;

    virtual void requestRender(const RenderOptions& options) = 0;
    virtual void cancelRender() = 0;
    // Returns once no frame runs or waits.
    virtual void waitIdle() = 0;

    virtual void holdOutputs() = 0;
    virtual void releaseOutputs() = 0;
    virtual bool isHoldingOutputs() const = 0;

    // The engine's own memory budgets (bytes, in the order of the engine's budget labels) become these; returns
    // once they are in force. Only while no frame of the integration runs.
    virtual void setBudgets(const std::array<uint64_t, 6>& budgets) = 0;

    // Outputs of the current computation done and expected, the second never 0. Any thread.
    virtual std::pair<uint64_t, uint64_t> computationProgress() const = 0;

signals:
    void finished();
    void outputFinished(Qvx::IEngineResult& result);
};

} // namespace Qvx
