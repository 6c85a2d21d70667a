/*
 * Lets a caller thread drive a back end whose GL work runs on the engine thread. Document changes
 * and output registration go straight to the back end under backEndMutex_, while rendering, GL
 * flushes, budget changes and destruction are queued as slots on the engine thread. Atomic flags
 * tell what is still pending, and a caller that must wait sleeps on waitCondition_ under
 * stateMutex_ until the slot wakes it. Finished or dropped outputs come back through callbacks
 * that find their EngineResult by id under resultsMutex_.
 */
#include "paintengine/src/core/EngineFrontEnd.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineResult.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <exception>

namespace Qvx::PaintEngine {

namespace {

const QString kFrontEndChannel = QStringLiteral("EngineFrontEnd");

} // namespace

// The QObject has no parent because Qt refuses to move an object that has one to another thread.
EngineFrontEnd::EngineFrontEnd(const EngineBudgets& budgets, QThread* engineThread, const std::string& name)
    : QObject(nullptr)
    , name_(name)
{
    auto backEnd = std::make_unique<EngineBackEnd>(this, budgets, name);
    // Queued slots run in the thread the object lives in, so this move is what puts render,
    // flushOGL, applyBudgets and destroyContent on the engine thread.
    moveToThread(engineThread);
    backEnd->outputFinished = [this](EngineOutput& output) { onOutputFinished(output); };
    backEnd->outputDropped = [this](uint64_t id) { onOutputDropped(id); };
    // Ownership passes to the raw atomic pointer here; destroyContent deletes the back end on the
    // engine thread.
    backEnd_.store(backEnd.release());
}

// Cancels a pending frame, waits for it to end, then has the engine thread delete the back end.
// The engine thread's event loop must still be running, or the queued destroyContent would not run
// and the wait would not end.
EngineFrontEnd::~EngineFrontEnd()
{
    {
        QMutexLocker lock(&stateMutex_);
        if (busy_.load())
            backEnd_.load()->cancelRequested().exchange(1);
    }
    waitWhile(busy_, IdleWaiter);
    {
        QMutexLocker lock(&stateMutex_);
        // Set under the mutex before the slot is queued: destroyContent takes the same mutex
        // before it reads waiterKind_, so its wake cannot come before the wait has begun.
        waiterKind_ = DestroyWaiter;
        QMetaObject::invokeMethod(this, "destroyContent", Qt::QueuedConnection);
        // At least once: destroyContent wakes us under this mutex, after which it no longer touches this object.
        do {
            waitCondition_.wait(&stateMutex_);
            std::atomic_thread_fence(std::memory_order_seq_cst);
        } while (backEnd_.load() != nullptr);
        waiterKind_ = NoWaiter;
    }
    // A fence that no engine slot has consumed is still owned here; deleting it needs a current GL
    // context on this thread.
    if (void* fence = callerFence_.exchange(nullptr))
        glDeleteSync(static_cast<GLsync>(fence));
}

// Document calls share this pattern: change the back end under backEndMutex_, then queue a flush
// for the GL work the change deferred, since that work belongs on the engine thread.
void EngineFrontEnd::setProjectNode(const void* projectNode)
{
    QMutexLocker lock(&backEndMutex_);
    backEnd()->setProjectNode(projectNode);
    scheduleFlushLocked();
}

void EngineFrontEnd::setResourceContext(ResourceContext* resources)
{
    QMutexLocker lock(&backEndMutex_);
    backEnd()->setResourceContext(resources);
    scheduleFlushLocked();
}

void EngineFrontEnd::setProceduralPool(Tavrels::TavrelsPoolGL* pool)
{
    QMutexLocker lock(&backEndMutex_);
    backEnd()->setProceduralPool(pool);
    scheduleFlushLocked();
}

void EngineFrontEnd::setDocument(const PaintData::DataDocument& root)
{
    QMutexLocker lock(&backEndMutex_);
    backEnd()->setDocument(root);
    scheduleFlushLocked();
}

void EngineFrontEnd::setSceneResources(const EngineSceneResources& resources)
{
    scene_.meshScene = resources.meshScene;
    scene_.collisionMesh = resources.collisionMesh;
    scene_.particleMesh = resources.particleMesh;
    // These flags remember that a resource was supplied, so that render can tell one that has
    // since vanished from one that was not given.
    meshSceneGiven_ = !resources.meshScene.isNull();
    collisionMeshGiven_ = !resources.collisionMesh.isNull();
    particleMeshGiven_ = !resources.particleMesh.isNull();
    QMutexLocker lock(&backEndMutex_);
    backEnd()->refreshForScene();
    scheduleFlushLocked();
}

void EngineFrontEnd::update(
    const PaintData::DataDocument& root, const EngineChangeBatch& batch, const PaintData::UidIndex& uids)
{
    QMutexLocker lock(&backEndMutex_);
    backEnd()->update(root, batch, uids);
    scheduleFlushLocked();
}

// The caller owns the returned result; the map keeps only a plain pointer to it. A null output
// gives a null result and no map entry.
std::unique_ptr<EngineResult> EngineFrontEnd::addResult(EngineOutput* output, uint64_t id)
{
    if (!output)
        return nullptr;
    auto result = std::make_unique<EngineResult>(id);
    // The front end lives on the engine thread, so an automatic connection would queue the call;
    // the direct one removes the map entry before the emitting call goes on.
    connect(result.get(), &EngineResult::unregister, this, &EngineFrontEnd::unregisterResult, Qt::DirectConnection);
    QMutexLocker lock(&resultsMutex_);
    results_.emplace(id, result.get());
    return result;
}

std::unique_ptr<EngineResult> EngineFrontEnd::registerOutput(
    const EngineChannelOutputRequest& request, const PostProcessSettings& settings)
{
    const uint64_t id = nextOutputId_++;
    QMutexLocker lock(&backEndMutex_);
    EngineOutput* output = backEnd()->registerOutput(request, settings, id);
    // Released before addResult takes resultsMutex_, so the two locks are not nested here. The id
    // is used up even when the back end returns no output.
    lock.unlock();
    return addResult(output, id);
}

std::unique_ptr<EngineResult> EngineFrontEnd::registerOutput(
    const EngineMaterialOutputRequest& request, const PostProcessSettings& settings)
{
    const uint64_t id = nextOutputId_++;
    QMutexLocker lock(&backEndMutex_);
    EngineOutput* output = backEnd()->registerOutput(request, settings, id);
    lock.unlock();
    return addResult(output, id);
}

EngineObjectBase* EngineFrontEnd::findEngineObject(uint64_t key) const
{
    return backEnd()->registry().find(key);
}

bool EngineFrontEnd::canConnect(uint64_t sourceKey, uint64_t ownerKey) const
{
    return backEnd()->registry().canConnect(sourceKey, ownerKey);
}

std::pair<int64_t, int64_t> EngineFrontEnd::computationProgress() const
{
    EngineBackEnd* b = backEnd();
    return b ? b->progress() : std::pair<int64_t, int64_t>(0, 100);
}

// busy_ is raised before the slot is queued, so a waitIdle right after this call waits for the new
// frame. Clearing the cancel flag keeps an earlier cancellation from stopping it. The result tells
// whether the call could be queued.
bool EngineFrontEnd::requestRender(const std::optional<EngineBudgets>& budgets)
{
    busy_.exchange(1);
    backEnd()->cancelRequested().exchange(0);
    budgetsOverride_ = budgets;
    return QMetaObject::invokeMethod(this, "render", Qt::QueuedConnection);
}

void EngineFrontEnd::cancelRender()
{
    // render clears busy_ under this mutex, so the frame cannot be marked finished between the
    // check and the cancel.
    QMutexLocker lock(&stateMutex_);
    if (busy_.load())
        backEnd()->cancelRequested().exchange(1);
}

bool EngineFrontEnd::isCancelRequested() const
{
    EngineBackEnd* b = backEnd();
    return b && b->cancelRequested().load() != 0;
}

// Must not run on the engine thread, which has to execute the slot that clears the flag.
// waiterKind_ holds a single value, so one thread waits at a time. The flag is tested again after
// each wake because a condition variable can wake without cause.
void EngineFrontEnd::waitWhile(const std::atomic<uint8_t>& flag, WaiterKind kind)
{
    if (!flag.load())
        return;
    QMutexLocker lock(&stateMutex_);
    waiterKind_ = kind;
    while (flag.load())
        waitCondition_.wait(&stateMutex_);
    waiterKind_ = NoWaiter;
}

void EngineFrontEnd::cancelAndWait()
{
    cancelRender();
    waitWhile(busy_, IdleWaiter);
}

void EngineFrontEnd::waitIdle()
{
    waitWhile(busy_, IdleWaiter);
}

void EngineFrontEnd::flushIfNeeded()
{
    {
        QMutexLocker lock(&backEndMutex_);
        if (backEnd()->hasDeferredGlWork()) {
            flushPending_.exchange(1);
            QMetaObject::invokeMethod(this, "flushOGL", Qt::QueuedConnection);
        }
    }
    // Waits with backEndMutex_ released, because flushOGL needs that lock. A flush queued earlier
    // by scheduleFlushLocked is waited for too.
    waitWhile(flushPending_, FlushWaiter);
}

// The caller holds backEndMutex_. When three updates in a row defer GL work before the engine
// thread gets to it, the first turns flushPending_ from 0 to 1 and queues the slot; the other two
// read back 1 and queue nothing.
void EngineFrontEnd::scheduleFlushLocked()
{
    // One queued flush takes whatever was deferred until it runs.
    if (backEnd()->hasDeferredGlWork() && !flushPending_.exchange(1))
        QMetaObject::invokeMethod(this, "flushOGL", Qt::QueuedConnection);
}

// Blocks until the engine thread has taken the value. pendingBudgets_ has no lock of its own: it
// is written before the slot is queued, and the wait keeps this caller from changing it while
// applyBudgets copies it.
void EngineFrontEnd::setBudgets(const EngineBudgets& budgets)
{
    if (!backEnd())
        return;
    pendingBudgets_ = budgets;
    budgetsPending_.exchange(1);
    QMetaObject::invokeMethod(this, "applyBudgets", Qt::QueuedConnection);
    waitWhile(budgetsPending_, BudgetsWaiter);
}

void EngineFrontEnd::fenceCallerWork()
{
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Pushes the fence to the GPU; a context waiting on a fence that was never flushed could wait
    // forever.
    glFlush();
    if (void* old = callerFence_.exchange(fence))
        glDeleteSync(static_cast<GLsync>(old));
}

void EngineFrontEnd::waitCallerFence()
{
    // The exchange hands a fence to a single consumer, so it is not deleted twice. glWaitSync
    // makes the GPU wait, not this thread, and GL puts off the deletion until the wait is over.
    if (void* fence = callerFence_.exchange(nullptr)) {
        glFlush();
        glWaitSync(static_cast<GLsync>(fence), 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(static_cast<GLsync>(fence));
    }
}

// Returns whether delivery was already paused, so a caller can leave resuming to whoever paused
// first.
bool EngineFrontEnd::pauseOutputDelivery()
{
    return backEnd()->deliveryPaused().exchange(1) != 0;
}

bool EngineFrontEnd::isOutputDeliveryPaused() const
{
    return backEnd()->deliveryPaused().load() != 0;
}

void EngineFrontEnd::resumeOutputDelivery()
{
    backEnd()->resume();
}

void EngineFrontEnd::render()
{
    if (inFrame_) {
        // Reached through a paused frame's event loop: a frame must not start inside a frame.
        ++deferredRenders_;
        // The request is only counted; it is queued again after the outer frame and then emits its
        // own finished().
        return;
    }
    inFrame_ = true;
    {
        ResourceLockGuard collisionLock;
        ResourceLockGuard particleLock;
        ResourceLockGuard sceneLock;
        // A resource that was given but is now null skips the frame, while one that was not given
        // is simply passed on as null.
        const bool missing = (collisionMeshGiven_ && !scene_.collisionMesh)
            || (particleMeshGiven_ && !scene_.particleMesh) || (meshSceneGiven_ && !scene_.meshScene);
        if (!backEnd()) {
            // Only a render queued behind destroyContent gets here: nothing to draw.
        } else if (missing) {
            logError(kFrontEndChannel,
                QStringLiteral("Engine %1: a scene resource of the frame is gone; the frame is skipped.")
                    .arg(QString::fromStdString(name_)));
        } else {
            // The read locks stay held through renderFrame because the frame inputs are bare
            // pointers into these resources.
            if (scene_.collisionMesh)
                collisionLock = ResourceLockGuard(ResourceLockGuard::Read, scene_.collisionMesh.data());
            if (scene_.particleMesh)
                particleLock = ResourceLockGuard(ResourceLockGuard::Read, scene_.particleMesh.data());
            if (scene_.meshScene)
                sceneLock = ResourceLockGuard(ResourceLockGuard::Read, scene_.meshScene.data());
            OpenGlManager::runWithContextData([&](OglUtils::OglContextData& data) {
                // Orders the GPU work of the frame after what the caller submitted before its last
                // fence.
                waitCallerFence();
                EngineFrameInputs inputs;
                inputs.scene = scene_.meshScene ? scene_.meshScene->scene() : nullptr;
                inputs.polygonStarts = scene_.meshScene ? &scene_.meshScene->polygonStarts() : nullptr;
                inputs.collisionMesh = scene_.collisionMesh ? scene_.collisionMesh->collisionMesh() : nullptr;
                // No particle kit reads particle meshes yet: frames carry none.
                inputs.particleMesh = nullptr;
                inputs.budgets = budgetsOverride_ ? &*budgetsOverride_ : nullptr;
                // A failed frame must still reach the code below: without the catch, inFrame_ and
                // busy_ would stay set and a waiting caller would not wake.
                try {
                    backEnd()->renderFrame(inputs, data);
                } catch (const std::exception& e) {
                    logError(kFrontEndChannel,
                        QStringLiteral("Engine %1: the frame failed: %2")
                            .arg(QString::fromStdString(name_), QString::fromUtf8(e.what())));
                }
            });
        }
        sceneLock.unlock();
        particleLock.unlock();
        collisionLock.unlock();
    }
    inFrame_ = false;
    // Queued before busy clears, so that they run before a destroyContent the caller may queue next.
    if (deferredFlush_) {
        deferredFlush_ = false;
        QMetaObject::invokeMethod(this, "flushOGL", Qt::QueuedConnection);
    }
    if (deferredBudgets_) {
        deferredBudgets_ = false;
        QMetaObject::invokeMethod(this, "applyBudgets", Qt::QueuedConnection);
    }
    for (; deferredRenders_ > 0; --deferredRenders_)
        QMetaObject::invokeMethod(this, "render", Qt::QueuedConnection);
    {
        // Clearing busy_ and waking under the mutex leaves no gap between a waiter's test of the
        // flag and its sleep.
        QMutexLocker lock(&stateMutex_);
        busy_.store(0);
        if (waiterKind_ == IdleWaiter)
            waitCondition_.wakeAll();
    }
    // The object is still alive here even if a destructor has just been woken, because it goes on
    // to wait for destroyContent, which can run only after this slot returns. A slot that requests
    // another frame keeps its busy_, as the clear is already done.
    emit finished();
}

void EngineFrontEnd::destroyContent()
{
    EngineBackEnd* b = backEnd_.load();
    bool destroyed = false;
    // The callback may not run when there is no GL context; destroyed records whether it did.
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData&) {
        waitCallerFence();
        delete b;
        destroyed = true;
    });
    if (!destroyed) {
        // Without a context the GL objects cannot be deleted, but the destructor must not wait forever.
        logError(kFrontEndChannel,
            QStringLiteral("Engine %1 is destroyed without its GL context.").arg(QString::fromStdString(name_)));
        delete b;
    }
    QMutexLocker lock(&stateMutex_);
    backEnd_.store(nullptr);
    if (waiterKind_ == DestroyWaiter)
        waitCondition_.wakeAll();
}

void EngineFrontEnd::flushOGL()
{
    if (inFrame_) {
        // flushPending_ stays set, so a caller in flushIfNeeded keeps waiting until render queues
        // the flush again and it has run.
        deferredFlush_ = true;
        return;
    }
    {
        // The caller's document operations wait for the lock, so nothing is deferred while this runs; work
        // deferred after it queues a flush of its own.
        QMutexLocker backEndLock(&backEndMutex_);
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData&) {
            waitCallerFence();
            if (EngineBackEnd* b = backEnd())
                b->flushDeferredGl();
        });
        // Cleared before backEndMutex_ is released: the next document operation to get the lock
        // reads 0 and queues a flush for its own work, instead of relying on this one.
        flushPending_.store(0);
    }
    // The flag is already 0, but the wake needs the mutex: a waiter that saw the flag set is then
    // certain to be asleep and gets the wake.
    QMutexLocker lock(&stateMutex_);
    if (waiterKind_ == FlushWaiter)
        waitCondition_.wakeAll();
}

void EngineFrontEnd::applyBudgets()
{
    if (inFrame_) {
        // Reached through a paused frame's event loop: the frame keeps the budgets it started with.
        deferredBudgets_ = true;
        return;
    }
    const EngineBudgets budgets = pendingBudgets_;
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData&) {
        waitCallerFence();
        if (EngineBackEnd* b = backEnd())
            b->setBudgets(budgets);
    });
    QMutexLocker lock(&stateMutex_);
    // Cleared even when no context was available and the budgets were not applied, so that
    // setBudgets does not block forever.
    budgetsPending_.store(0);
    if (waiterKind_ == BudgetsWaiter)
        waitCondition_.wakeAll();
}

// Runs on the thread that emits unregister. The lock covers both the back end call and the erase,
// so a delivery cannot pick up the result in between. An id already removed by onOutputDropped
// returns early.
void EngineFrontEnd::unregisterResult(quint64 id)
{
    QMutexLocker lock(&resultsMutex_);
    const auto it = results_.find(id);
    if (it == results_.end())
        return;
    if (EngineBackEnd* b = backEnd())
        b->unregisterOutput(id);
    results_.erase(it);
}

void EngineFrontEnd::onOutputFinished(EngineOutput& output)
{
    // Held through deliver, so the result cannot be unregistered halfway; slots connected directly
    // to outputFinished run under this lock too.
    QMutexLocker lock(&resultsMutex_);
    const auto it = results_.find(output.id());
    if (it == results_.end())
        return;
    EngineResult* result = it->second;
    result->deliver(output);
    emit outputFinished(result);
}

void EngineFrontEnd::onOutputDropped(uint64_t id)
{
    QMutexLocker lock(&resultsMutex_);
    const auto it = results_.find(id);
    if (it == results_.end())
        return;
    EngineResult* result = it->second;
    // Erased before the result is told, so a later unregister for this id finds no entry and does
    // not reach the back end.
    results_.erase(it);
    result->markDropped();
}

} // namespace Qvx::PaintEngine
