#include "tavrelair/src/RendererImpl.h"

#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/RenderCallbacks.h"
#include "tavrelair/src/RenderJob.h"

#include <algorithm>
#include <system_error>

namespace TavrelAir {
namespace Details {
namespace {

void sortStates(vector<GraphState::SPtr>& states)
{
    std::sort(states.begin(), states.end(), [](const auto& a, const auto& b) { return a->uid < b->uid; });
    states.erase(std::unique(states.begin(), states.end()), states.end());
}

} // namespace

RendererImpl::RendererImpl(const RendererOptions& options, QLibrary* module)
    : engine_(options, module)
{
}

RendererImpl::~RendererImpl()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        RenderJob* head = head_.load();
        if (head && head->cancel(true)) {
            abortRender_ = true;
            stopEngine();
        }
    }
    // Cancelled jobs still send their values; the loop drains them before it is stopped.
    resume();
    waitIdle();
    purgeFinished();
    releaseEngineResults();
    stopWorker();
    for (RenderJob* job : jobs_)
        frameworkDelete(job);
    jobs_.clear();
    clearStates();
}

RenderJob* RendererImpl::newJob()
{
    RenderJob* job = frameworkNew<RenderJob>(++jobCounter_ | 0x80000000u, callbacks_);
    jobs_.push_back(job);
    return job;
}

const GraphState::SPtr& RendererImpl::graphState(GraphInstance& instance)
{
    auto it = states_.find(instance.instanceUid);
    if (it == states_.end()) {
        it = states_.emplace(instance.instanceUid, StateEntry { GraphState::create(instance), &instance }).first;
        instance.addRenderer(this);
    }
    return it->second.state;
}

bool RendererImpl::push(GraphInstance& instance)
{
    RenderJob* job = !jobs_.empty() && jobs_.back()->state.load() == RenderJob::Setup ? jobs_.back() : newJob();
    const GraphState::SPtr state = graphState(instance);
    return job->pushInstance(state, instance);
}

void RendererImpl::purgeFinished()
{
    while (!jobs_.empty() && jobs_.front()->state.load() == RenderJob::Finished) {
        frameworkDelete(jobs_.front());
        jobs_.pop_front();
    }
}

vector<GraphState::SPtr> RendererImpl::snapshot() const
{
    vector<GraphState::SPtr> states;
    states.reserve(states_.size());
    for (const auto& entry : states_)
        states.push_back(entry.second.state);
    return states;
}

std::uint32_t RendererImpl::run(std::uint32_t flags, std::uint64_t userData)
{
    purgeFinished();
    if (optionsChanged_.exchange(false)) {
        // One pass must run with the new options even when nothing was pushed.
        if (jobs_.empty() || jobs_.back()->state.load() != RenderJob::Setup)
            newJob();
    } else if (jobs_.empty() || jobs_.back()->state.load() != RenderJob::Setup || jobs_.back()->batches.empty()) {
        return 0;
    }

    const bool preserve = flags & RunPreserveCurrent;
    RenderJob* replaceable = nullptr;
    RenderJob* tail = nullptr;
    for (RenderJob* job = head_.load(); job; job = job->next.load()) {
        if (!replaceable && !job->cancelled.load() && !(preserve && job->state.load() == RenderJob::Rendering))
            replaceable = job;
        tail = job;
    }

    RenderJob* job = jobs_.back();
    job->userData = userData;
    job->graphStates = snapshot();
    // A push made before the engine library was switched holds a state the map has forgotten: it must be
    // linked with the others.
    for (const PushBatch* batch : job->batches) {
        for (const InstancePush* p : batch->pushes)
            job->graphStates.push_back(p->graphState);
    }
    sortStates(job->graphStates);

    RenderJob* continuation = job;
    if (replaceable && (flags & (RunReplace | RunFirst))) {
        // Only the jobs this run cancels are rebuilt: one the host cancelled itself stays cancelled.
        vector<RenderJob*> cancelled;
        for (RenderJob* j = replaceable; j; j = j->next.load()) {
            if (!j->cancelled.load())
                cancelled.push_back(j);
        }
        if (replaceable->cancel(true)) {
            abortRender_ = true;
            if (!preserve)
                stopEngine();
            ReplaceContext context;
            context.snapshot = job->graphStates;
            if (flags & RunReplace)
                context.superseded = supersededOutputs(*job);
            context.findInstance = [this](std::uint32_t uid) -> GraphInstance* {
                auto it = states_.find(uid);
                return it == states_.end() ? nullptr : it->second.instance;
            };
            context.runFirst = flags & RunFirst;
            context.callbacks = callbacks_;
            const vector<RenderJob*> copies = replaceCancelled(cancelled, context);
            // Linked from the end of the continuation backwards: the render thread may walk into the chain as
            // soon as its first job hangs on the tail.
            if (context.runFirst) {
                for (std::size_t i = copies.size(); i-- > 0;)
                    copies[i]->linkAfter(i == 0 ? job : copies[i - 1]);
                jobs_.insert(jobs_.end(), copies.begin(), copies.end());
            } else if (!copies.empty()) {
                job->linkAfter(copies.back());
                for (std::size_t i = copies.size() - 1; i > 0; --i)
                    copies[i]->linkAfter(copies[i - 1]);
                jobs_.pop_back();
                jobs_.insert(jobs_.end(), copies.begin(), copies.end());
                jobs_.push_back(job);
                continuation = copies.front();
            }
        }
    }
    bool launch = false;
    {
        // Linked under the lock the loop takes when it moves head past a finished pass. Linked outside it,
        // the loop could follow the tail into the new job and finish it before this thread looks at head,
        // find head empty, and make the finished job head again: the next purge would free it while the
        // chain still starts there. With the lock, an empty head means the tail has finished without seeing
        // the link, and a set head means the tail is still to finish and will be followed.
        std::lock_guard<std::mutex> lock(mutex_);
        if (head_.load()) {
            continuation->linkAfter(tail);
        } else {
            continuation->linkAfter(nullptr);
            head_ = continuation;
        }
        hold_ = hold_.load() && (flags & RunAsynchronous);
        if (!hold_.load()) {
            if (workerState_.load() == Waiting)
                workCondition_.notify_one();
            else if (workerState_.load() == NotRunning)
                launch = true;
        }
    }
    if (launch)
        launchWorker();
    if (!(flags & RunAsynchronous))
        waitIdle();
    return job->uid;
}

bool RendererImpl::cancel(std::uint32_t uid)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bool any = false;
    if (uid == 0) {
        if (RenderJob* head = head_.load())
            any = head->cancel(true);
    } else {
        for (RenderJob* job = head_.load(); job; job = job->next.load()) {
            if (job->uid == uid) {
                any = job->cancel(false);
                break;
            }
        }
    }
    if (any) {
        abortRender_ = true;
        stopEngine();
    }
    return any;
}

bool RendererImpl::isPending(std::uint32_t uid) const
{
    for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) {
        if ((*it)->uid != uid)
            continue;
        const std::int32_t state = (*it)->state.load();
        return (state == RenderJob::Pending || state == RenderJob::Rendering) && !(*it)->cancelled.load();
    }
    return false;
}

void RendererImpl::hold()
{
    hold_ = true;
    stopEngine();
}

void RendererImpl::resume()
{
    bool launch = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool wake = hold_.load() && head_.load();
        hold_ = false;
        if (wake) {
            if (workerState_.load() == Waiting)
                workCondition_.notify_one();
            else if (workerState_.load() == NotRunning)
                launch = true;
        }
    }
    if (launch)
        launchWorker();
}

void RendererImpl::waitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A loop on the condition: a spurious wake-up must not let the caller free jobs the loop still walks.
    while (workerState_.load() == Rendering || (head_.load() && !hold_.load())) {
        flushWaiter_ = true;
        idleCondition_.wait(lock);
    }
    flushWaiter_ = false;
}

void RendererImpl::flush()
{
    resume();
    waitIdle();
    purgeFinished();
}

bool RendererImpl::setOptions(const RendererOptions& options)
{
    if (!engine_.setRenderOptions(options))
        return optionsChanged_.exchange(true);
    return optionsChanged_.load();
}

void RendererImpl::evictEngineResults(std::int32_t bindingUid)
{
    for (auto& entry : states_) {
        for (OutputInstance* output : entry.second.instance->outputs)
            output->discardEngineResults(bindingUid);
    }
}

void RendererImpl::releaseEngineResults()
{
    evictEngineResults(engine_.bindingUid());
}

void RendererImpl::clearStates()
{
    for (auto& entry : states_)
        entry.second.instance->removeRenderer(this);
    states_.clear();
}

void RendererImpl::forgetInstance(std::uint32_t instanceUid)
{
    states_.erase(instanceUid);
}

bool RendererImpl::switchEngineLibrary(QLibrary* module)
{
    resume();
    waitIdle();
    purgeFinished();
    releaseEngineResults();
    clearStates();
    // A push waiting for its run was linked by the old engine.
    for (RenderJob* job : jobs_) {
        for (const PushBatch* batch : job->batches) {
            for (const InstancePush* p : batch->pushes)
                p->graphState->tables.markUnlinked();
        }
    }
    stopWorker();
    return engine_.switchEngineLibrary(module);
}

void RendererImpl::launchWorker()
{
    launched_ = true;
    if (callbacks_ && callbacks_->runRenderProcess(&RendererImpl::hostLoop, this))
        return;
    if (!worker_.joinable())
        worker_ = std::thread([this] { renderLoop(true); });
}

void RendererImpl::stopWorker()
{
    bool launch = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        exitRequest_ = workerState_.load() != NotRunning || launched_;
        if (exitRequest_.load()) {
            if (workerState_.load() == NotRunning)
                launch = true;
            else if (workerState_.load() == Waiting)
                workCondition_.notify_one();
        }
    }
    if (launch)
        launchWorker();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (exitRequest_.load()) {
            flushWaiter_ = true;
            idleCondition_.wait(lock);
        }
        flushWaiter_ = false;
    }
    launched_ = false;
    if (worker_.joinable()) {
        if (worker_.get_id() == std::this_thread::get_id())
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        worker_.join();
        worker_ = std::thread();
    }
}

void RendererImpl::hostLoop(void* renderer)
{
    static_cast<RendererImpl*>(renderer)->renderLoop(false);
}

void RendererImpl::renderLoop(bool threaded)
{
    PassResult pass;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!pass.done.empty()) {
            // The new head is stored before the jobs are marked finished, so that the host, which destroys
            // finished jobs, never finds head on one; a job linked after the last one while the pass ran is
            // seen here, under the lock `run` links it under.
            RenderJob* next = pass.next;
            if (!next && pass.last)
                next = pass.last->next.load();
            head_ = next;
            for (RenderJob* job : pass.done)
                job->state = RenderJob::Finished;
        }
        pass = PassResult();
        bool leaving = false;
        while (exitRequest_.load() || hold_.load() || !head_.load()) {
            if (exitRequest_.load()) {
                engine_.releaseEngineObjects();
                exitRequest_ = false;
                leaving = true;
            }
            if (flushWaiter_.load())
                idleCondition_.notify_all();
            if (leaving || !threaded) {
                workerState_ = NotRunning;
                return;
            }
            workerState_ = Waiting;
            workCondition_.wait(lock);
        }
        workerState_ = Rendering;
        RenderJob* first = head_.load();
        lock.unlock();
        engine_.releasePendingTextures();
        optionsChanged_ = false;
        pass = renderPass(first);
        lock.lock();
    }
}

RendererImpl::PassResult RendererImpl::renderPass(RenderJob* first)
{
    PassResult result;
    const bool aborted = abortRender_.exchange(false);
    PassRange range;
    const bool prepared = range.scan(first);
    const bool somethingNew = prepared || aborted;

    vector<GraphState::SPtr> states;
    if (range.relinkNeeded || range.mustWait) {
        for (RenderJob* job = range.last ? first : nullptr; job; job = job->next.load()) {
            states.insert(states.end(), job->graphStates.begin(), job->graphStates.end());
            if (job == range.last)
                break;
        }
        // The waiting job's states too: when it is the first job, the range is empty, and its used marks
        // must still go or it would wait for ever.
        if (range.waiting)
            states.insert(states.end(), range.waiting->graphStates.begin(), range.waiting->graphStates.end());
        sortStates(states);
        if (range.relinkNeeded) {
            std::vector<LinkableState*> linkable;
            linkable.reserve(states.size());
            for (const auto& state : states)
                linkable.push_back(state.get());
            engine_.link(first->callbacks, linkable);
        }
    }

    if (engine_.engineHandle()) {
        PushContext context(engine_);
        if (somethingNew) {
            engine_.flush();
            pushRange(range, context);
        }
        if (!abortRender_.load())
            context.start();
    }
    if (range.mustWait && !abortRender_.load()) {
        for (const auto& state : states)
            state->tables.markUnlinked();
    }

    if (!range.last) {
        result.next = first;
        return result;
    }
    for (RenderJob* job = first; job; job = job->next.load()) {
        if (!job->isComplete()) {
            result.next = job;
            return result;
        }
        result.done.push_back(job);
        if (job == range.last) {
            result.next = job->next.load();
            result.last = job;
            return result;
        }
    }
    return result;
}

} // namespace Details
} // namespace TavrelAir
