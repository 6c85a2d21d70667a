/*
 * Forwards each call to the baking context, which is held by plain pointer and must outlive the
 * guard, since the destructor still calls it.
 */
#include "baking/src/ProgressStep.h"

#include "baking/src/AbstractBakingContext.h"

namespace Qvx::Baking {

ProgressStep::ProgressStep(AbstractBakingContext& context, const QString& label)
    : context_(&context)
{
    context_->beginProgressStep(label, 1.0f);
}

ProgressStep::~ProgressStep()
{
    context_->endProgressStep();
}

void ProgressStep::setProgress(float fraction)
{
    context_->setProgress(fraction);
}

float ProgressStep::setNextStepEnd(float fraction)
{
    return context_->setProgressStepEnd(fraction);
}

} // namespace Qvx::Baking
