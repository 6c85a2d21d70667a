#pragma once

// The worker thread "SVT_VRAM_Upload": stages tiles for upload (writes each transfer's tiles into the upload ring) on a
// GL context of its own. The handler comes with its jobs; until one is given, every job is reported as not processed.
#include "svt/src/SVTGlWorker.h"
#include "svt/src/SVTJob.h"

namespace Qvx::SVT {

class SVTWorkerVRAMUpload : public SVTGlWorker<SVTJob>
{
public:
    explicit SVTWorkerVRAMUpload(GlHandler handler = {})
        : SVTGlWorker<SVTJob>(QStringLiteral("SVT_VRAM_Upload"), std::move(handler))
    {
    }
};

} // namespace Qvx::SVT
