#pragma once

// The worker thread "SVT_Visibility": waits for the visibility pass's fence and copies its result bits on a GL context
// of its own. The handler comes with its jobs; until one is given, every job is reported as not processed.
#include "svt/src/SVTGlWorker.h"
#include "svt/src/SVTJob.h"

namespace Qvx::SVT {

class SVTWorkerVisibility : public SVTGlWorker<SVTJob>
{
public:
    explicit SVTWorkerVisibility(GlHandler handler = {})
        : SVTGlWorker<SVTJob>(QStringLiteral("SVT_Visibility"), std::move(handler))
    {
    }
};

} // namespace Qvx::SVT
