#pragma once

// The worker thread "SVT_VRAM_Readback": copies read-back tiles out of the readback ring on a GL context of its own.
// The handler comes with its jobs; until one is given, every job is reported as not processed.
#include "svt/src/SVTGlWorker.h"
#include "svt/src/SVTJob.h"

namespace Qvx::SVT {

class SVTWorkerVRAMReadback : public SVTGlWorker<SVTJob>
{
public:
    explicit SVTWorkerVRAMReadback(GlHandler handler = {})
        : SVTGlWorker<SVTJob>(QStringLiteral("SVT_VRAM_Readback"), std::move(handler))
    {
    }
};

} // namespace Qvx::SVT
