#pragma once

#include "tavrelair/src/EngineApi.h"
#include "tavrelair/src/EngineBinding.h"
#include "tavrelair/src/GraphInstanceObserver.h"
#include "tavrelair/src/GraphState.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

class QLibrary;

namespace TavrelAir {

class GraphInstance;
class RenderCallbacks;

// How `run` treats the jobs already in the chain.
enum RunFlags : std::uint32_t
{
    // Return at once instead of waiting until the loop is idle.
    RunAsynchronous = 0x1,
    // Cancel the pending jobs; what the new job does not ask for again is queued again after them.
    RunReplace = 0x2,
    // Cancel the pending jobs; the new job goes first, what is left of them after it.
    RunFirst = 0x4,
    // Leave the job the engine renders alone.
    RunPreserveCurrent = 0x8,
};

namespace Details {

class RenderJob;

// The render worker: takes pushes of graph instances into jobs, renders the chain of run jobs on a render
// loop of its own thread (or of a host thread that asks for it), and hands each result to its output's token.
//
// Threads: every public operation is called from one host thread at a time; the render loop runs beside
// them. The mutex guards the loop's state transitions and both conditions and is never held during a
// render pass; head, the flags and the job fields the loop reads are atomics.
class RendererImpl : public GraphInstanceObserver
{
public:
    enum WorkerState : std::int32_t
    {
        NotRunning = 0,
        Waiting = 1,
        Rendering = 2,
    };

    RendererImpl(const RendererOptions& options, QLibrary* module = nullptr);
    RendererImpl(const RendererImpl&) = delete;
    RendererImpl& operator=(const RendererImpl&) = delete;
    ~RendererImpl() override;

    void setRenderCallbacks(RenderCallbacks* callbacks) { callbacks_ = callbacks; }
    // False when the instance has no dirty output: nothing is recorded then.
    bool push(GraphInstance& instance);
    // The new job's uid, or 0 when nothing was pushed since the last run.
    std::uint32_t run(std::uint32_t flags, std::uint64_t userData);
    // 0 cancels every unfinished job.
    bool cancel(std::uint32_t uid);
    bool isPending(std::uint32_t uid) const;
    void hold();
    void resume();
    void flush();
    // The previous value of the "options to apply" flag.
    bool setOptions(const RendererOptions& options);
    bool switchEngineLibrary(QLibrary* module);
    EngineApi::VersionRecord engineVersion() const { return engine_.api().versionRecord(); }
    void restoreRenderStates() { engine_.restoreRenderStates(); }

    // The instance's graph state, made on its first push.
    const GraphState::SPtr& graphState(GraphInstance& instance);
    // Drops the tokens holding image results of the binding of this uid from every known instance.
    void evictEngineResults(std::int32_t bindingUid);
    void forgetInstance(std::uint32_t instanceUid) override;

    // Seen by tests and the facade.
    std::int32_t workerState() const { return workerState_.load(); }
    bool hasWorkerThread() const { return worker_.joinable(); }
    std::size_t queuedJobCount() const { return jobs_.size(); }
    std::size_t graphStateCount() const { return states_.size(); }
    EngineInstance& engine() { return engine_; }

    // The loop a host runs on its own thread after `runRenderProcess` accepted it; returns once drained.
    static void hostLoop(void* renderer);

private:
    struct StateEntry
    {
        GraphState::SPtr state;
        GraphInstance* instance = nullptr;
    };
    struct PassResult
    {
        RenderJob* next = nullptr;
        RenderJob* last = nullptr;
        vector<RenderJob*> done;
    };

    RenderJob* newJob();
    void purgeFinished();
    vector<GraphState::SPtr> snapshot() const;
    void waitIdle();
    void launchWorker();
    void stopWorker();
    void renderLoop(bool threaded);
    PassResult renderPass(RenderJob* first);
    void stopEngine() { engine_.stop(); }
    void releaseEngineResults();
    void clearStates();

    std::map<std::uint32_t, StateEntry> states_;
    EngineInstance engine_;
    std::deque<RenderJob*> jobs_;
    std::atomic<RenderJob*> head_ { nullptr };
    std::atomic<std::int32_t> workerState_ { NotRunning };
    std::atomic<bool> hold_ { false };
    std::atomic<bool> abortRender_ { false };
    std::atomic<bool> optionsChanged_ { false };
    std::atomic<bool> exitRequest_ { false };
    std::atomic<bool> flushWaiter_ { false };
    bool launched_ = false;
    std::condition_variable workCondition_;
    std::condition_variable idleCondition_;
    mutable std::mutex mutex_;
    std::thread worker_;
    RenderCallbacks* callbacks_ = nullptr;
    std::uint32_t jobCounter_ = 0;
};

} // namespace Details
} // namespace TavrelAir
