#pragma once

#include <functional>

namespace Qvx {

// A scheduler for the per-mesh post-processing steps of our importer layer: a step prepares a batch of jobs
// and shared mutexes, runs each job in its slot, locks shared data by index, and waits for the combined
// answer. (Stock Assimp has no such hook; our own steps use it.)
class PostProcessThreadHandler
{
public:
    virtual ~PostProcessThreadHandler() = default;
    virtual void prepare(unsigned jobCount, unsigned mutexCount) = 0;
    virtual void run(const std::function<bool()>& job, unsigned slot) = 0;
    // The OR of every job's answer; false for an empty batch.
    virtual bool waitAll() = 0;
    virtual bool lock(unsigned index) = 0;
    virtual bool unlock(unsigned index) = 0;
};

} // namespace Qvx
