/*
 * Carries host pushes from a job into the engine and tracks when their results are back.
 * RenderJob::pushInstance sorts pushes into batches, PassRange::scan prepares batches along the
 * job chain, and pushRange sends them through a PushContext, whose start() follows once they are
 * all sent. The engine answers through outputComputed and processed, which fill the tokens and set
 * the flags that state and isComplete read. A cancelled job still sends its input values, because
 * their deltas were applied to the graph state when pushed. replaceCancelled builds new jobs from
 * what cancelled ones still owe.
 */
#include "tavrelair/src/RenderJob.h"

#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputImage.h"
#include "tavrelair/src/OutputDesc.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/RenderCallbacks.h"
#include "tavrelair/src/ValueTraits.h"

#include <algorithm>

namespace TavrelAir {
namespace Details {
namespace {

constexpr std::uint32_t hintOption = 0x800;

// std::unique removes only neighbouring duplicates, so the sort comes first: {4, 1, 4} becomes {1,
// 4}.
void sortUnique(vector<std::uint32_t>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// The vector must be in ascending order, as the lists from supersededOutputs are.
bool contains(const vector<std::uint32_t>& sorted, std::uint32_t value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

} // namespace

bool PushContext::sendValue(std::uint32_t engineIndex, const ValueRecord& value, const void* data)
{
    bool accepted = false;
    // An unchanged value is not sent and counts as not accepted, so processed() expects no report
    // for it; its hint is still owed.
    if (!(value.typeWord & ValueRecord::Unchanged)) {
        const auto push = engine.api().entryAs<decltype(&tavrelHandlePushSetInput)>(EngineApi::HandlePushSetInput);
        accepted = push(engine.engineHandle(), 0, engineIndex, std::uint32_t(value.type()), data,
                       static_cast<RenderBatch*>(batch))
            == 0;
    }
    // The type takes the low 8 bits and the engine index the bits above: type 3 at index 5 becomes
    // 0x503, which start() splits again.
    if (value.typeWord & ValueRecord::Hint)
        hints.push_back(std::uint32_t(value.type()) | (engineIndex << 8));
    return accepted;
}

void PushContext::requestOutputs(const vector<std::uint32_t>& indices)
{
    engine.api().entryAs<decltype(&tavrelHandlePushOutputs)>(EngineApi::HandlePushOutputs)(
        engine.engineHandle(), 0, indices.data(), std::uint32_t(indices.size()), static_cast<RenderBatch*>(batch));
    requested.insert(requested.end(), indices.begin(), indices.end());
}

void PushContext::start()
{
    const EngineApi& api = engine.api();
    TavrelHandle* handle = engine.engineHandle();
    // Several batches of a pass may owe the same hint or ask for the same output; each is repeated
    // here once.
    sortUnique(hints);
    const auto push = api.entryAs<decltype(&tavrelHandlePushSetInput)>(EngineApi::HandlePushSetInput);
    for (std::uint32_t hint : hints)
        push(handle, hintOption, hint >> 8, hint & 0xFF, nullptr, nullptr);
    if (!requested.empty()) {
        sortUnique(requested);
        api.entryAs<decltype(&tavrelHandlePushOutputs)>(EngineApi::HandlePushOutputs)(
            handle, hintOption, requested.data(), std::uint32_t(requested.size()), nullptr);
    }
    api.entryAs<decltype(&tavrelHandleStart)>(EngineApi::HandleStart)(handle, 0);
}

PushBatch::PushBatch(RenderJob& owner)
    : job(owner)
{
}

PushBatch::~PushBatch()
{
    for (InstancePush* push : pushes)
        frameworkDelete(push);
}

bool PushBatch::pushInstance(const GraphState::SPtr& state, GraphInstance& instance)
{
    InstancePush* push = frameworkNew<InstancePush>();
    push->graphState = state;
    push->instanceUid = instance.instanceUid;
    for (std::size_t i = 0; i < instance.outputs.size(); ++i) {
        OutputInstance* output = instance.outputs[i];
        // A disabled output keeps its dirty flag for the push that enables it.
        if (!output->enabled || !output->takeDirty())
            continue;
        OutputRequest request { std::uint32_t(i), output->desc->type, RenderToken::create(), &instance, output };
        // Must precede the move below, which empties request.token.
        output->queueRenderToken(request.token);
        push->requests.push_back(std::move(request));
    }
    if (push->requests.empty()) {
        // Changed inputs without a dirty output stay unrecorded: a later push finds them.
        frameworkDelete(push);
        return false;
    }
    // The delta is taken against the graph state and then applied to it, so the next push records
    // only later changes. Applied first, the state would already match and the delta would miss
    // them.
    buildDelta(push->delta, *state, instance);
    apply(*state, push->delta);
    pushes.push_back(push);
    return true;
}

// The first loop only checks, so MustWait leaves the link tables and flags untouched and the call
// can be repeated later. A batch that is already prepared skips both format loops and just marks
// its outputs as used again.
int PushBatch::prepare()
{
    bool relink = false;
    if (!(flags.load() & Prepared)) {
        // A new format for an output an earlier batch still renders must wait until that batch is done.
        for (InstancePush* push : pushes) {
            const LinkTables& tables = push->graphState->tables;
            for (const auto& change : push->delta.formatChanges) {
                if (change.index < tables.outputs.size() && tables.outputs[std::size_t(change.index)].used)
                    return MustWait;
            }
        }
        for (InstancePush* push : pushes) {
            LinkTables& tables = push->graphState->tables;
            relink = relink || !tables.linked;
            for (const auto& change : push->delta.formatChanges) {
                if (change.index >= tables.outputs.size())
                    continue;
                LinkTables::OutputRecord& record = tables.outputs[std::size_t(change.index)];
                record.format = change.next.format;
                record.overridden = change.next.set;
                record.changed = true;
                relink = true;
            }
        }
    }
    // Marked after the check above, so a batch never waits for itself but does hold back later
    // ones: if batch 0 asks for output 2 and batch 1 changes its format, batch 1 gets MustWait.
    for (InstancePush* push : pushes) {
        LinkTables& tables = push->graphState->tables;
        for (const OutputRequest& request : push->requests) {
            if (request.outputIndex < tables.outputs.size())
                tables.outputs[request.outputIndex].used = true;
        }
    }
    flags |= Prepared;
    return relink ? NeedsRelink : Ready;
}

bool PushBatch::pushToEngine(PushContext& context, bool cancelled)
{
    const std::uint32_t f = flags.load();
    // False tells pushRange to stop at this batch. A cancelled batch goes on unprepared, since its
    // values must still reach the engine.
    if (!(f & Prepared) && !cancelled)
        return false;
    // A batch that was sent before and has finished is left alone; an unfinished one is sent again
    // from the start, with its counters reset below.
    if (f != 0 && f != Prepared) {
        const std::uint32_t mask
            = (f & OutputsRequested) ? (OutputsRequested | OutputsComputed) : (ValuesPushed | ValuesProcessed);
        if ((f & mask) == mask)
            return true;
    }
    context.batch = this;
    outputsByIndex.clear();
    pushedValues = 0;
    for (InstancePush* push : pushes) {
        const LinkTables& tables = push->graphState->tables;
        const StateDelta& delta = push->delta;
        for (const StateDelta::InputChange& change : delta.inputChanges) {
            if (change.index >= tables.inputs.size())
                continue;
            const std::int32_t engineIndex = tables.inputs[std::size_t(change.index)].engineIndex;
            if (engineIndex < 0)
                continue;
            const ValueRecord& value = change.next;
            // Numbers are read straight from the record's payload. Images and strings live in the
            // delta and replace this pointer, with null standing for no image or for a text of at
            // most one element.
            const void* data = value.payload.data();
            if (value.type() == Image) {
                const InputImagePtr& image = delta.imageOf(value);
                data = image ? image->textureInput() : nullptr;
            } else if (value.type() == String) {
                const String32Ptr& text = delta.stringOf(value);
                data = text && text->size() > 1 ? text->data() : nullptr;
            }
            // Only accepted values are counted, because processed() counts the same number down.
            if (context.sendValue(std::uint32_t(engineIndex), value, data)) {
                ++pushedValues;
                flags |= ValuesPushed;
            }
        }
    }
    if (!cancelled) {
        vector<std::uint32_t> indices;
        for (InstancePush* push : pushes) {
            const LinkTables& tables = push->graphState->tables;
            for (OutputRequest& request : push->requests) {
                // On a repeated push, outputs that already have their result are not asked for
                // again.
                if (request.token->isComputed() || request.outputIndex >= tables.outputs.size())
                    continue;
                const std::int32_t engineIndex = tables.outputs[request.outputIndex].engineIndex;
                if (engineIndex < 0)
                    continue;
                indices.push_back(std::uint32_t(engineIndex));
                flags |= OutputsRequested;
                if (outputsByIndex.size() <= std::size_t(engineIndex))
                    outputsByIndex.resize(std::size_t(engineIndex) + 1, nullptr);
                // Points into push->requests, so that vector must not change while results can
                // still arrive. Engine index 5 in an empty table grows it to six slots, with 0 to
                // 4 null.
                outputsByIndex[std::size_t(engineIndex)] = &request;
            }
        }
        if (!indices.empty())
            context.requestOutputs(indices);
    }
    // Nothing of a cancelled batch is left in the engine.
    if (cancelled && pushedValues == 0)
        flags |= ValuesPushed | ValuesProcessed;
    return true;
}

// Requested outputs decide completion for a live batch, values for a cancelled one. Flags 0x17
// (prepared, values pushed and processed, outputs requested) give Open when live, since
// OutputsComputed is missing, but Complete when cancelled. Prepared alone means that nothing was
// sent and reads as Empty.
int PushBatch::state(bool cancelled) const
{
    const std::uint32_t f = flags.load();
    if (f == 0)
        return Open;
    if (f == Prepared)
        return Empty;
    // A cancelled batch whose outputs all came back and that sent no value has nothing left in the engine:
    // waiting for value reports that never come would keep the loop spinning for ever.
    if (cancelled && (f & OutputsComputed) && !(f & ValuesPushed))
        return Complete;
    const std::uint32_t mask = !cancelled && (f & OutputsRequested) ? (OutputsRequested | OutputsComputed)
                                                                    : (ValuesPushed | ValuesProcessed);
    return (f & mask) == mask ? Complete : Open;
}

void PushBatch::cancelTokens()
{
    for (InstancePush* push : pushes) {
        for (OutputRequest& request : push->requests)
            request.token->cancelRequest();
    }
}

// pushRange sets job.engine before it sends any batch of the job.
EngineBinding* PushBatch::engineBinding()
{
    return job.engine;
}

std::int32_t PushBatch::outputType(std::uint32_t engineIndex) const
{
    const OutputRequest* request = engineIndex < outputsByIndex.size() ? outputsByIndex[engineIndex] : nullptr;
    return request ? request->outputType : -1;
}

// Takes over the result: the token receives it, or it is deleted when this batch did not ask for
// the index. The token is filled before the callback runs, so the host can grab the result from
// inside it.
void PushBatch::outputComputed(std::uint32_t engineIndex, RenderResultBase* result)
{
    OutputRequest* request = engineIndex < outputsByIndex.size() ? outputsByIndex[engineIndex] : nullptr;
    if (!request) {
        frameworkDelete(result);
        return;
    }
    request->token->setResult(result);
    if (job.callbacks)
        job.callbacks->outputComputed(job.uid, job.userData, request->graphInstance, request->outputInstance);
}

void PushBatch::processed()
{
    // Each accepted value is reported once; the report after that is the one of the output request.
    const std::int32_t before = pushedValues--;
    if (before == 1)
        flags |= ValuesProcessed;
    else if (before <= 0)
        flags |= OutputsComputed;
}

RenderJob::RenderJob(std::uint32_t uid_, RenderCallbacks* callbacks_)
    : uid(uid_)
    , callbacks(callbacks_)
{
}

// The job owns its batches but not the job after it in the chain.
RenderJob::~RenderJob()
{
    for (PushBatch* batch : batches)
        frameworkDelete(batch);
}

// The k-th push of a graph state goes into batch k, so pushes A, A, B fill batch 0 with A and B
// and batch 1 with the second A. False means that the push found no enabled dirty output.
bool RenderJob::pushInstance(const GraphState::SPtr& state, GraphInstance& instance)
{
    std::uint32_t& count = pushCounts[state->uid];
    const std::uint32_t before = count;
    ++count;
    bool created = false;
    if (before == batches.size()) {
        batches.push_back(frameworkNew<PushBatch>(*this));
        created = true;
    }
    if (batches[before]->pushInstance(state, instance))
        return true;
    // Dropping the new batch must also take the count back, or it would exceed batches.size() and
    // the next push would index past the end. The erase comes last because count refers into the
    // map.
    if (created) {
        frameworkDelete(batches.back());
        batches.pop_back();
        count = before;
        if (count == 0)
            pushCounts.erase(state->uid);
    }
    return false;
}

void RenderJob::linkAfter(RenderJob* previous)
{
    // Set before the job is linked, so a thread walking the chain does not meet it in Setup.
    state = Pending;
    if (previous)
        previous->next = this;
}

bool RenderJob::cancel(bool followers)
{
    // Followers first, last one first; a loop rather than recursion, since chains can grow long.
    vector<RenderJob*> order { this };
    if (followers) {
        for (RenderJob* job = next.load(); job; job = job->next.load())
            order.push_back(job);
    }
    bool any = false;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        RenderJob* job = *it;
        // The exchange lets only one caller cancel a job's tokens, even when two cancel at once.
        if (job->cancelled.exchange(true))
            continue;
        for (auto batch = job->batches.rbegin(); batch != job->batches.rend(); ++batch)
            (*batch)->cancelTokens();
        any = true;
    }
    return any;
}

// The last batch that is not Empty decides: states Complete, Open, Empty give false. A job without
// batches, or with only empty ones, is complete.
bool RenderJob::isComplete() const
{
    const bool isCancelled = cancelled.load();
    for (auto it = batches.rbegin(); it != batches.rend(); ++it) {
        const int s = (*it)->state(isCancelled);
        if (s != PushBatch::Empty)
            return s == PushBatch::Complete;
    }
    return true;
}

PushBatch* RenderJob::firstOpenBatch() const
{
    for (PushBatch* batch : batches) {
        if (batch->state(false) == PushBatch::Open)
            return batch;
    }
    return nullptr;
}

// The quick walk covers the usual repeat pass, where every job is live and its first open batch,
// if any, is already prepared; the whole chain is then the range. Otherwise batches are prepared
// in order until one must wait. If that is the very first, last stays null and pushRange sends
// nothing.
bool PassRange::scan(RenderJob* head)
{
    first = head;
    last = nullptr;
    relinkNeeded = mustWait = false;
    waiting = nullptr;
    if (!head)
        return false;
    bool quick = true;
    RenderJob* tail = head;
    for (RenderJob* job = head; job && quick; job = job->next.load()) {
        tail = job;
        const PushBatch* open = job->firstOpenBatch();
        quick
            = !job->cancelled.load() && !job->batches.empty() && (!open || (open->flags.load() & PushBatch::Prepared));
    }
    if (quick) {
        last = tail;
        return false;
    }
    for (RenderJob* job = head; job; job = job->next.load()) {
        PushBatch* open = job->firstOpenBatch();
        if (!open) {
            // Nothing left to send: the job joins the range and finishes with it.
            last = job;
            continue;
        }
        for (auto it = std::find(job->batches.begin(), job->batches.end(), open); it != job->batches.end(); ++it) {
            const int result = (*it)->prepare();
            if (result == PushBatch::MustWait) {
                mustWait = true;
                waiting = job;
                return true;
            }
            relinkNeeded = relinkNeeded || result == PushBatch::NeedsRelink;
            // Set per batch, so a job whose second batch must wait is still in the range for its
            // first.
            last = job;
        }
    }
    return true;
}

void pushRange(const PassRange& range, PushContext& context)
{
    if (!range.last)
        return;
    for (RenderJob* job = range.first; job; job = job->next.load()) {
        job->state = RenderJob::Rendering;
        // Needed before the push, as the engine's notifications reach the binding through the job.
        job->engine = &context.engine;
        const bool cancelled = job->cancelled.load();
        for (PushBatch* batch : job->batches) {
            // Batches go out in order, so a live job stops at its first unprepared one; a
            // cancelled job runs through all of them.
            if (!batch->pushToEngine(context, cancelled) && !cancelled)
                break;
        }
        if (job == range.last)
            break;
    }
}

// Merges all pushes of an instance: requests {3, 1} and {1} of instance 7 give 7 -> {1, 3}. The
// sorting is what lets replaceCancelled use a binary search.
std::map<std::uint32_t, vector<std::uint32_t>> supersededOutputs(const RenderJob& job)
{
    std::map<std::uint32_t, vector<std::uint32_t>> outputs;
    for (const PushBatch* batch : job.batches) {
        for (const InstancePush* push : batch->pushes) {
            vector<std::uint32_t>& list = outputs[push->instanceUid];
            for (const OutputRequest& request : push->requests)
                list.push_back(request.outputIndex);
        }
    }
    for (auto& entry : outputs)
        sortUnique(entry.second);
    return outputs;
}

// First gathers the undo of every cancelled delta per instance, then rebuilds the jobs and lets
// each kept push absorb what is pending for its instance. Whatever remains in context.pending on
// return is carried by no kept push. The copies stay in Setup until they are linked.
vector<RenderJob*> replaceCancelled(const vector<RenderJob*>& cancelled, ReplaceContext& context)
{
    for (RenderJob* job : cancelled) {
        for (const PushBatch* batch : job->batches) {
            for (const InstancePush* push : batch->pushes)
                merge(context.pending[push->instanceUid], push->delta, MergeUndo);
        }
    }
    vector<RenderJob*> copies;
    for (RenderJob* job : cancelled) {
        RenderJob* copy = frameworkNew<RenderJob>(job->uid, context.callbacks);
        copy->userData = job->userData;
        copy->graphStates = context.snapshot;
        for (const PushBatch* batch : job->batches) {
            PushBatch* fresh = frameworkNew<PushBatch>(*copy);
            for (const InstancePush* push : batch->pushes) {
                GraphInstance* instance = context.findInstance ? context.findInstance(push->instanceUid) : nullptr;
                // A push whose instance is gone is dropped, and its undo stays pending.
                if (!instance)
                    continue;
                InstancePush* kept = frameworkNew<InstancePush>();
                kept->graphState = push->graphState;
                kept->instanceUid = push->instanceUid;
                kept->delta = push->delta;
                const auto superseded = context.superseded.find(push->instanceUid);
                for (const OutputRequest& request : push->requests) {
                    if (request.token->isComputed())
                        continue;
                    if (superseded != context.superseded.end() && contains(superseded->second, request.outputIndex))
                        continue;
                    // The copied request shares its token with the cancelled one, so the result
                    // arrives in the same token object.
                    kept->requests.push_back(request);
                    request.token->attach();
                    request.outputInstance->queueRenderToken(request.token);
                }
                const auto pending = context.pending.find(push->instanceUid);
                // With no output left to ask for, the push is dropped but its delta is folded into
                // the pending one, for the instance's next kept push to carry. Changes that cancel
                // out leave no entry.
                if (kept->requests.empty()) {
                    if (pending == context.pending.end()) {
                        context.pending.emplace(push->instanceUid, kept->delta);
                    } else {
                        merge(pending->second, kept->delta, MergeFold);
                        if (pending->second.empty())
                            context.pending.erase(pending);
                    }
                    frameworkDelete(kept);
                    continue;
                }
                if (pending != context.pending.end()) {
                    merge(kept->delta, pending->second, MergeKeep);
                    // Erased so that a later push of the same instance does not carry these
                    // changes twice.
                    context.pending.erase(pending);
                }
                // With runFirst, the graph state records the kept changes as sent right here, in
                // chain order.
                if (context.runFirst)
                    apply(*kept->graphState, kept->delta);
                fresh->pushes.push_back(kept);
            }
            if (fresh->pushes.empty())
                frameworkDelete(fresh);
            else
                copy->batches.push_back(fresh);
        }
        // A copy that owes nothing is dropped, so the result may hold fewer jobs than were
        // cancelled, or none.
        if (copy->batches.empty())
            frameworkDelete(copy);
        else
            copies.push_back(copy);
    }
    return copies;
}

} // namespace Details
} // namespace TavrelAir
