#pragma once

// The jobs an update or fetch pass has made but not handed to their worker yet: one queue per worker (upload,
// read-back, disk), each with the worker that receives it. A queue owns its jobs until they are posted, so
// destroying one deletes what it still holds. Pool's thread only.
#include "svt/src/SVTJob.h"
#include "svt/src/SVTWorker.h"

#include <array>
#include <boost/container/small_vector.hpp>

namespace Qvx::SVT {

struct SVTPostQueue
{
    SVTPostQueue() = default;
    ~SVTPostQueue() { clear(); }
    SVTPostQueue(const SVTPostQueue&) = delete;
    SVTPostQueue& operator=(const SVTPostQueue&) = delete;

    // Deletes the jobs never posted.
    void clear()
    {
        for (SVTJob* job : jobs)
            delete job;
        jobs.clear();
    }

    boost::container::small_vector<SVTJob*, 32> jobs;
    SVTWorker<SVTJob>* worker = nullptr;
};

struct SVTPostQueues
{
    enum : std::size_t
    {
        Upload = 0,
        Readback = 1,
        Disk = 2,
    };
    std::array<SVTPostQueue, 3> queues;
};

} // namespace Qvx::SVT
