#pragma once

// The worker thread "SVT_Visibility": waits for the visibility pass's fence and copies its result bits on a GL context
// of its own. The handler comes with its jobs; until one is given, every job is reported as not processed. Its
// jobs are visibility passes when the pool runs it; the pool's thread applies, prunes and cancels them.
#include "svt/src/SVTGlWorker.h"
#include "svt/src/SVTJob.h"
#include "svt/src/SVTJobVisibility.h"

namespace Qvx::SVT {

class SVTWorkerVisibility : public SVTGlWorker<SVTJob>
{
public:
    explicit SVTWorkerVisibility(GlHandler handler = {})
        : SVTGlWorker<SVTJob>(QStringLiteral("SVT_Visibility"), std::move(handler))
    {
    }

    // Applies every processed, uncancelled pass not applied yet; true when one was applied now.
    bool applyFinished(const SVTTextureRegistry& registry)
    {
        bool any = false;
        visitProcessed([&](SVTJob& job) {
            if (!job.isCancelled() && static_cast<SVTJobVisibility&>(job).apply(registry))
                any = true;
        });
        return any;
    }
    // Deletes the leading passes that are applied or cancelled.
    void pruneApplied()
    {
        eraseLeadingWhile([](SVTJob& job) { return job.isCancelled() || static_cast<SVTJobVisibility&>(job).applied; });
    }
    // Cancels every listed pass of the viewer, so that at most one per viewer is live.
    void cancelViewer(int32_t viewerSlot)
    {
        visitAll([viewerSlot](SVTJob& job) {
            if (static_cast<SVTJobVisibility&>(job).viewerSlot == viewerSlot)
                job.cancel();
        });
    }
};

} // namespace Qvx::SVT
