#pragma once

#include "tavrelair/src/EngineBinding.h"
#include "tavrelair/src/FrameworkMemory.h"
#include "tavrelair/src/GraphState.h"
#include "tavrelair/src/RenderToken.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

namespace TavrelAir {

class GraphInstance;
class OutputInstance;
class RenderCallbacks;

namespace Details {

class RenderJob;

// One output a push asks for, and the token its result goes into.
struct OutputRequest
{
    std::uint32_t outputIndex = 0;
    std::int32_t outputType = 0;
    RenderToken::SPtr token;
    GraphInstance* graphInstance = nullptr;
    OutputInstance* outputInstance = nullptr;
};

// One host push of one graph instance: the changes it brings and the outputs it asks for.
struct InstancePush
{
    GraphState::SPtr graphState;
    std::uint32_t instanceUid = 0;
    StateDelta delta;
    vector<OutputRequest> requests;
};

class PushBatch;

// What one render pass sends to the engine: the outputs it asked for and the hints it owes.
struct PushContext
{
    explicit PushContext(EngineInstance& engine_)
        : engine(engine_)
    {
    }

    // Option 0 with the batch as user data; accepted when the engine answers 0. A hinted value owes a hint.
    bool sendValue(std::uint32_t engineIndex, const ValueRecord& value, const void* data);
    void requestOutputs(const vector<std::uint32_t>& indices);
    // The hints and the requests once more (option 0x800, no user data), then the start.
    void start();

    EngineInstance& engine;
    vector<std::uint32_t> requested;
    vector<std::uint32_t> hints;
    PushBatch* batch = nullptr;
};

// The k-th push of every graph state pushed into a job: its input values, then one output request.
class PushBatch : public RenderBatch
{
public:
    enum Flags : std::uint32_t
    {
        ValuesPushed = 0x1,
        ValuesProcessed = 0x2,
        OutputsRequested = 0x4,
        OutputsComputed = 0x8,
        Prepared = 0x10,
    };
    enum State : int
    {
        Open = 0,
        Complete = 1,
        Empty = 2,
    };
    enum Prepare : int
    {
        Ready = 0,
        NeedsRelink = 1,
        MustWait = 2,
    };

    explicit PushBatch(RenderJob& job);
    PushBatch(const PushBatch&) = delete;
    PushBatch& operator=(const PushBatch&) = delete;
    ~PushBatch() override;

    bool pushInstance(const GraphState::SPtr& state, GraphInstance& instance);
    int prepare();
    bool pushToEngine(PushContext& context, bool cancelled);
    int state(bool cancelled) const;
    void cancelTokens();

    // The engine's notifications, on the render thread.
    EngineBinding* engineBinding() override;
    std::int32_t outputType(std::uint32_t engineIndex) const override;
    void outputComputed(std::uint32_t engineIndex, RenderResultBase* result) override;
    void processed() override;

    RenderJob& job;
    std::atomic<std::uint32_t> flags { 0 };
    vector<InstancePush*> pushes;
    vector<OutputRequest*> outputsByIndex;
    std::int32_t pushedValues = 0;
};

// One run: the pushes it took while in setup, split into batches, and its place in the render chain.
class RenderJob
{
public:
    enum JobState : std::int32_t
    {
        Setup = 0,
        Pending = 1,
        Rendering = 2,
        Finished = 3,
    };

    RenderJob(std::uint32_t uid, RenderCallbacks* callbacks);
    RenderJob(const RenderJob&) = delete;
    RenderJob& operator=(const RenderJob&) = delete;
    ~RenderJob();

    bool pushInstance(const GraphState::SPtr& state, GraphInstance& instance);
    void linkAfter(RenderJob* previous);
    // True when this job, or with `followers` one after it, became cancelled now.
    bool cancel(bool followers);
    bool isComplete() const;
    // The first batch neither complete nor empty, for a job that is not cancelled; null when none.
    PushBatch* firstOpenBatch() const;

    const std::uint32_t uid;
    std::uint64_t userData = 0;
    std::atomic<std::int32_t> state { Setup };
    std::atomic<bool> cancelled { false };
    std::atomic<RenderJob*> next { nullptr };
    vector<PushBatch*> batches;
    std::map<std::uint32_t, std::uint32_t, std::less<std::uint32_t>,
        aligned_allocator<std::pair<const std::uint32_t, std::uint32_t>, 16>>
        pushCounts;
    vector<GraphState::SPtr> graphStates;
    RenderCallbacks* callbacks;
    EngineInstance* engine = nullptr;
};

// The jobs one render pass takes, from the chain's first unfinished job.
struct PassRange
{
    RenderJob* first = nullptr;
    RenderJob* last = nullptr;
    bool relinkNeeded = false;
    bool mustWait = false;
    // The job whose batch waits for a later pass (its graph states must be relinked).
    RenderJob* waiting = nullptr;

    // True when some batch had to be prepared.
    bool scan(RenderJob* head);
};

// Pushes the batches of the range's jobs into the engine.
void pushRange(const PassRange& range, PushContext& context);

// Rebuilds cancelled jobs for a replacing run.
struct ReplaceContext
{
    // The new job's snapshot.
    vector<GraphState::SPtr> snapshot;
    // Per instance uid, the sorted output positions the new job asks for again (empty without replace).
    std::map<std::uint32_t, vector<std::uint32_t>> superseded;
    // The instance of a uid the renderer still knows, or null.
    std::function<GraphInstance*(std::uint32_t)> findInstance;
    std::map<std::uint32_t, StateDelta> pending;
    bool runFirst = false;
    RenderCallbacks* callbacks = nullptr;
};

// The outputs of a new job, per instance: what its copies of replaced jobs must not ask for again.
std::map<std::uint32_t, vector<std::uint32_t>> supersededOutputs(const RenderJob& job);

// Copies of the cancelled jobs, in chain order, that still owe an uncomputed output, in chain order (the
// caller owns and links them). Input changes the cancelled pushes already recorded as sent are undone where no
// kept push carries them, and ride with the next kept push of their instance otherwise.
vector<RenderJob*> replaceCancelled(const vector<RenderJob*>& cancelled, ReplaceContext& context);

} // namespace Details
} // namespace TavrelAir
