/*
 * Ties an output to the render job it reads. The output sits in a singly linked list headed by the
 * job of its upstream node, while the job it really reads may be another one, found by skipping
 * bypassed jobs.
 */
#include "paintengine/src/EngineOutput.h"

#include "paintengine/src/EngineDagNodeBase.h"
#include "paintengine/src/EngineDagNodeContext.h"
#include "paintengine/src/EngineDagWalks.h"

namespace Qvx::PaintEngine {

EngineOutput::~EngineOutput()
{
    detachFromJob();
}

void EngineOutput::normalizeSettings(const EngineDagNodeContext&) { }

EngineDagNodeContext* EngineOutput::attachProducer()
{
    if (!needsUpdate || !pin()) {
        return nullptr;
    }
    EngineDagNodeBase* node = upstreamNode(pin());
    EngineDagNodeContext* job = node ? node->job() : nullptr;
    if (!job) {
        return nullptr;
    }
    // Leaving the old list first is essential: entering the same job twice would make the output
    // its own successor and the list endless.
    detachFromJob();
    job_ = job;
    nextInJob_ = job->outputs;
    job->outputs = this;
    // This may be null; the output then stays in the job's list although null is answered.
    producer_ = EngineDagNodeContext::resolveBypass(job);
    if (producer_) {
        ++producer_->readerCount;
        producer_->flags |= EngineDagNodeContext::ReadByOutput;
    }
    return producer_;
}

void EngineOutput::detachFromJob()
{
    if (job_) {
        EngineOutput** link = &job_->outputs;
        while (*link && *link != this) {
            link = &(*link)->nextInJob_;
        }
        if (*link) {
            *link = nextInJob_;
        }
    }
    job_ = nullptr;
    producer_ = nullptr;
    nextInJob_ = nullptr;
}

} // namespace Qvx::PaintEngine
