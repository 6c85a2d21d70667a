#pragma once

// The only door into one paint engine instance. The front end lives on its engine thread (a thread with a GL
// context of the OpenGL manager) and owns the engine's back end; callers on another thread (the main thread)
// give it the document and its change batches, register outputs, request and cancel renders, wait for the
// engine to become idle and are told when outputs are ready.
//
// Threads: construction, the document operations, registerOutput, findEngineObject, requestRender, the waits
// and destruction run on one caller thread at a time; the document operations and registerOutput change the
// back end without a lock and are valid only while busy is clear (after `finished` or waitIdle). render,
// destroyContent and flushOGL run on the engine thread as GL tasks, each first waiting on the caller fence.
// computationProgress and the delivery throttle may be used from any thread.
// Locks: the state mutex guards the clearing of busy and flush pending, the waiter kind and the wait
// condition; the results mutex guards the result map. The two are never held together. `outputFinished` and
// each result's `finished` are emitted with the results mutex held: a receiver connected directly must not
// register outputs or destroy results there. Every wait is without time-out.

#include "paintengine/src/core/EngineChangeSet.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineOutput.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QWaitCondition>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QThread;

namespace Qvx {
namespace Tavrels {
class TavrelsPoolGL;
} // namespace Tavrels
class ResourceContext;
class AbstractResource;
class ResourceCollisionMesh;
class ResourceScene;
namespace PaintData {
class DataDocument;
class UidIndex;
} // namespace PaintData
} // namespace Qvx

namespace Qvx::PaintEngine {

class EngineBackEnd;
class EngineObjectBase;
class EngineResult;

// The scene a frame paints on: the mesh scene, its collision structures and the particle mesh. A frame reads
// all three; a resource that was given and has since been destroyed makes the frame skip its work.
struct EngineSceneResources
{
    QPointer<ResourceScene> meshScene;
    QPointer<ResourceCollisionMesh> collisionMesh;
    QPointer<AbstractResource> particleMesh;
};

class EngineFrontEnd : public QObject
{
    Q_OBJECT

public:
    // Who waits on the wait condition.
    enum WaiterKind : int32_t
    {
        NoWaiter = 0,
        IdleWaiter = 1,
        FlushWaiter = 2,
        DestroyWaiter = 3,
        BudgetsWaiter = 4,
    };

    // Caller thread. The front end moves itself to `engineThread`, which must run an event loop and own a
    // context of the OpenGL manager.
    EngineFrontEnd(const EngineBudgets& budgets, QThread* engineThread, const std::string& name);
    // Caller thread, the engine thread still processing events: a running frame is asked to cancel and waited
    // for, then the back end is destroyed on the engine thread. A paused delivery must be resumed first.
    ~EngineFrontEnd() override;
    EngineFrontEnd(const EngineFrontEnd&) = delete;
    EngineFrontEnd& operator=(const EngineFrontEnd&) = delete;

    // Caller thread, engine idle.
    void setProjectNode(const void* projectNode);
    // The project's resource context, in which the document's bitmap URLs are resolved.
    void setResourceContext(ResourceContext* resources);
    // The OpenGL procedural pool procedural graphs render through; it must live on the engine thread.
    void setProceduralPool(Tavrels::TavrelsPoolGL* pool);
    void setDocument(const PaintData::DataDocument& root);
    void setSceneResources(const EngineSceneResources& resources);
    void update(const PaintData::DataDocument& root, const EngineChangeBatch& batch, const PaintData::UidIndex& uids);
    // Null when the back end refuses the request; the id is consumed either way. The caller owns the result.
    std::unique_ptr<EngineResult> registerOutput(
        const EngineChannelOutputRequest& request, const PostProcessSettings& settings);
    std::unique_ptr<EngineResult> registerOutput(
        const EngineMaterialOutputRequest& request, const PostProcessSettings& settings);
    EngineObjectBase* findEngineObject(uint64_t key) const;
    bool canConnect(uint64_t sourceKey, uint64_t ownerKey) const;

    // Any thread: (done, total); total is 100 before the first frame.
    std::pair<int64_t, int64_t> computationProgress() const;

    // Caller thread: the engine's own budgets (those of frames without an override) become these. Applied on the
    // engine thread with its GL context current, after a running frame; returns once they are in force.
    void setBudgets(const EngineBudgets& budgets);

    // Caller thread.
    bool requestRender(const std::optional<EngineBudgets>& budgets = std::nullopt);
    void cancelRender();
    void cancelAndWait();
    void waitIdle();
    // Runs the back end's deferred GL work on the engine thread and returns once it is done. The document
    // operations above do not wait: they queue the same work (scheduleFlush), which may sit behind another
    // engine's frame on a shared engine thread.
    void flushIfNeeded();
    // On the caller's current GL context: a fence every later engine task waits for first.
    void fenceCallerWork();

    // Any thread.
    bool pauseOutputDelivery();
    bool isOutputDeliveryPaused() const;
    void resumeOutputDelivery();
    bool holdOutputs() { return pauseOutputDelivery(); }
    bool isHoldingOutputs() const { return isOutputDeliveryPaused(); }
    void releaseOutputs() { resumeOutputDelivery(); }

    bool isBusy() const { return busy_.load() != 0; }
    bool hasCallerFence() const { return callerFence_.load() != nullptr; }
    bool isCancelRequested() const;
    int32_t useCount() const { return useCount_.load(); }
    void addUse() { useCount_.fetch_add(1); }
    void removeUse() { useCount_.fetch_sub(1); }
    // The back end, for the engine thread and for tests; null once destroyContent has run.
    EngineBackEnd* backEnd() const { return backEnd_.load(); }
    const std::string& name() const { return name_; }

signals:
    void finished();
    void outputFinished(Qvx::PaintEngine::EngineResult* result);

public slots:
    void render();
    void destroyContent();
    void unregisterResult(quint64 id);
    void flushOGL();
    void applyBudgets();

private:
    void onOutputFinished(EngineOutput& output);
    void onOutputDropped(uint64_t id);
    std::unique_ptr<EngineResult> addResult(EngineOutput* output, uint64_t id);
    // In a GL task: waits on the caller fence, if any, and deletes it.
    void waitCallerFence();
    void waitWhile(const std::atomic<uint8_t>& flag, WaiterKind kind);
    // Caller thread, after a document operation (holding backEndMutex_): queues the deferred GL work, if any,
    // without waiting for it.
    void scheduleFlushLocked();

    std::atomic<EngineBackEnd*> backEnd_ { nullptr };
    std::string name_;
    std::optional<EngineBudgets> budgetsOverride_;
    // Written by the caller before the task is queued, read by the task; the pending flag orders the two.
    EngineBudgets pendingBudgets_ {};
    std::atomic<uint8_t> budgetsPending_ { 0 };
    bool deferredBudgets_ = false;
    EngineSceneResources scene_;
    // Which resources were given: a given resource that is gone is missing, one never given is only absent.
    bool meshSceneGiven_ = false;
    bool collisionMeshGiven_ = false;
    bool particleMeshGiven_ = false;
    QMutex stateMutex_;
    QMutex resultsMutex_;
    // Orders the caller's document operations with a queued flush of this back end's deferred GL work: the
    // caller waits only while the flush really runs, never while it is queued behind other work.
    QMutex backEndMutex_;
    QWaitCondition waitCondition_;
    int32_t waiterKind_ = NoWaiter;
    std::atomic<uint8_t> busy_ { 0 };
    std::atomic<uint8_t> flushPending_ { 0 };
    uint64_t nextOutputId_ = 0;
    std::map<uint64_t, EngineResult*> results_;
    std::atomic<int32_t> useCount_ { 0 };
    std::atomic<void*> callerFence_ { nullptr };
    // Engine thread: a frame is running, so a render or flush reached through a paused frame's event loop
    // waits for its end.
    bool inFrame_ = false;
    int32_t deferredRenders_ = 0;
    bool deferredFlush_ = false;
};

// Holds a front end for a scope and counts it in the front end's use count.
class EngineFrontEndUse
{
public:
    explicit EngineFrontEndUse(EngineFrontEnd* frontEnd)
        : frontEnd_(frontEnd)
    {
        if (frontEnd_)
            frontEnd_->addUse();
    }
    ~EngineFrontEndUse()
    {
        if (frontEnd_)
            frontEnd_->removeUse();
    }
    EngineFrontEndUse(const EngineFrontEndUse&) = delete;
    EngineFrontEndUse& operator=(const EngineFrontEndUse&) = delete;

    EngineFrontEnd* get() const { return frontEnd_; }
    EngineFrontEnd* operator->() const { return frontEnd_; }
    explicit operator bool() const { return frontEnd_ != nullptr; }

private:
    EngineFrontEnd* frontEnd_;
};

} // namespace Qvx::PaintEngine
