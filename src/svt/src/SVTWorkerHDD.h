#pragma once

// The worker thread "SVT_HDD": runs disk transfer jobs against the pool's disk tile cache, then lets the
// cache apply the releases queued meanwhile. The job handler comes with its jobs; until one is given, every
// job is reported as not processed.
#include "svt/src/SVTJob.h"
#include "svt/src/SVTWorker.h"

namespace Qvx::SVT {

class SVTDiskCache;

class SVTWorkerHDD : public SVTWorker<SVTJob>
{
public:
    using DiskHandler = std::function<void(SVTDiskCache&, SVTJob&)>;

    // The cache must outlive the worker.
    explicit SVTWorkerHDD(SVTDiskCache* diskCache, DiskHandler handler = {});
    ~SVTWorkerHDD() override;

    SVTDiskCache* diskCache() const { return diskCache_; }

private:
    alignas(64) SVTDiskCache* diskCache_;
};

} // namespace Qvx::SVT
