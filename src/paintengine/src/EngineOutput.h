#pragma once

// An engine output as the frame's planning sees it: a sink at the end of the render graph with a pending
// request, a kind, and the render job it reads this frame. Kind 4 reads only the changed regions; every other
// kind reads the whole output. Engine thread only.

#include "paintengine/src/EngineDagDirtyBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineDagNodeContext;

class EngineOutput : public EngineDagDirtyBase
{
public:
    static constexpr int32_t RegionKind = 4;

    EngineOutput() = default;
    ~EngineOutput() override;

    // What changed upstream: the output wants a new frame.
    void markDirty() override { needsUpdate = true; }
    // Adapts the output's settings to the job it reads this frame (may change its kind); nothing in the base.
    virtual void normalizeSettings(const EngineDagNodeContext& producer);

    // For an output with a pending request whose node has a job this frame: enters the output among that
    // job's outputs and reads the job's first one that is not skipped, which counts one read more and is
    // marked as read by an output. Answers that job, or null.
    EngineDagNodeContext* attachProducer();
    EngineDagNodeContext* requestForOutput() { return attachProducer(); }
    // Leaves the job's list of outputs and forgets the job read.
    void detachFromJob();

    // The job whose node the output reads, and the job it reads after skipping bypassed ones.
    EngineDagNodeContext* job() const { return job_; }
    EngineDagNodeContext* producer() const { return producer_; }
    EngineOutput* nextInJob() const { return nextInJob_; }

    bool needsUpdate = false;
    int32_t kind = 0;

private:
    friend class EngineDagNodeContext;
    EngineDagNodeContext* job_ = nullptr;
    EngineDagNodeContext* producer_ = nullptr;
    EngineOutput* nextInJob_ = nullptr;
};

} // namespace Qvx::PaintEngine
