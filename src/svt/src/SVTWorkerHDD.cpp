/*
 * Starts the disk thread with a body that applies queued releases before a handled job is
 * reported.
 */
#include "svt/src/SVTWorkerHDD.h"

#include "svt/src/SVTDiskCache.h"

namespace Qvx::SVT {

SVTWorkerHDD::SVTWorkerHDD(SVTDiskCache* diskCache, DiskHandler handler)
    : SVTWorker<SVTJob>(QStringLiteral("SVT_HDD"))
    , diskCache_(diskCache)
{
    startWith([this, handler = std::move(handler)] {
        if (!handler || !diskCache_)
            return runLoop({});
        runLoop([this, &handler](SVTJob& job) {
            handler(*diskCache_, job);
            diskCache_->applyReleases();
        });
    });
}

SVTWorkerHDD::~SVTWorkerHDD()
{
    // The thread body reads diskCache_ through this object, so it must end before the members go;
    // the base destructor would stop it too late.
    stop();
}

} // namespace Qvx::SVT
