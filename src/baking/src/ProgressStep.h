#pragma once

// A progress step of the baking context that lasts exactly as long as the guard, however its scope ends.
// Used on the thread that runs the bake.

#include <QString>

namespace Qvx::Baking {

class AbstractBakingContext;

class ProgressStep
{
public:
    // Opens the step (weight 1).
    ProgressStep(AbstractBakingContext& context, const QString& label);
    // Closes it.
    ~ProgressStep();
    ProgressStep(const ProgressStep&) = delete;
    ProgressStep& operator=(const ProgressStep&) = delete;

    void setProgress(float fraction);
    float setNextStepEnd(float fraction);
    float setProgressStepEnd(float fraction) { return setNextStepEnd(fraction); }

private:
    AbstractBakingContext* context_;
};

using ProgressStepGuard = ProgressStep;

} // namespace Qvx::Baking
