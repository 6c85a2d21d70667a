#pragma once

// A worker whose jobs need OpenGL: its offscreen context is made on the constructing thread, made current at
// the start of its thread body and kept current for the thread's life; the handler gets that context's data.
// Without a context (no GL manager) the jobs are reported as not processed, so nothing waits for them.
#include "svt/src/SVTWorker.h"
#include "svt/src/SVTWorkerContext.h"

namespace Qvx::SVT {

template <typename Job> class SVTGlWorker : public SVTWorker<Job>
{
public:
    using GlHandler = std::function<void(OglUtils::OglContextData&, Job&)>;

    ~SVTGlWorker() override { this->stop(); }

protected:
    SVTGlWorker(const QString& name, GlHandler handler)
        : SVTWorker<Job>(name)
    {
        createWorkerContext(this);
        this->startWith([this, handler = std::move(handler)] {
            runWithWorkerContext([&](OglUtils::OglContextData* context) {
                if (!context || !handler)
                    return this->runLoop({});
                this->runLoop([&handler, context](Job& job) { handler(*context, job); });
            });
        });
    }
};

} // namespace Qvx::SVT
