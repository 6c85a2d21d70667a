#include "paintengine/src/EngineDagNodeContext.h"

#include "paintengine/src/EngineDagNodeBase.h"
#include "paintengine/src/EngineDagWalks.h"

namespace Qvx::PaintEngine {

EngineDagNodeContext::EngineDagNodeContext(EngineDagNodeBase& node, uint64_t frameStamp)
    : flags(node.jobTraits())
    , node_(&node)
    , frameStamp_(frameStamp)
{
    inputNodes.assign(node.inputCount(), nullptr);
    for (std::size_t i = 0; i < node.inputCount(); ++i) {
        const auto index = uint32_t(i);
        EngineDagNodeInput* in = node.existingInput(index);
        if (in && node.usesInput(index)) {
            inputNodes[i] = upstreamNode(*in);
        }
    }
}

void EngineDagNodeContext::registerWithInputs()
{
    if (registered_) {
        return;
    }
    registered_ = true;
    inputs.assign(inputNodes.size(), nullptr);
    for (std::size_t i = 0; i < inputNodes.size(); ++i) {
        EngineDagNodeBase* up = inputNodes[i];
        if (!up || !up->job()) {
            continue;
        }
        inputs[i] = up->job();
        inputs[i]->consumers.push_back(this);
    }
}

EngineDagNodeContext& EngineDagFrameJobs::frameContext(EngineDagNodeBase& node)
{
    if (EngineDagNodeContext* job = node.job()) {
        if (job->frameStamp() == frameStamp_) {
            return *job;
        }
    }
    jobs_.emplace_back(node, frameStamp_);
    node.setJob(&jobs_.back());
    return jobs_.back();
}

void EngineDagFrameJobs::clear()
{
    for (EngineDagNodeContext& job : jobs_) {
        if (job.node().job() == &job) {
            job.node().setJob(nullptr);
        }
    }
    jobs_.clear();
}

} // namespace Qvx::PaintEngine
