/*
 * Owns the evaluators in the order they were appended and reports progress from the newest one.
 */
#include "paintengine/src/strokes/EngineEmitterBase.h"

namespace Qvx::PaintEngine {

EngineEmitterBase::EngineEmitterBase(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
    : EngineObjectBase(parent, snapshot)
{
}

EngineEmitterBase::~EngineEmitterBase()
{
    clearEvaluators();
}

void EngineEmitterBase::clearEvaluators()
{
    // Reset one by one from the front, because the vector's own clear promises no order of
    // destruction; clear then drops the empty slots.
    for (auto& evaluator : evaluators_)
        evaluator.reset();
    evaluators_.clear();
}

void EngineEmitterBase::appendEvaluator(std::unique_ptr<EngineEmitterEvalBase> evaluator)
{
    evaluators_.push_back(std::move(evaluator));
}

std::optional<uint64_t> EngineEmitterBase::lastEvaluatorResult() const
{
    if (evaluators_.empty())
        return std::nullopt;
    return evaluators_.back()->end();
}

} // namespace Qvx::PaintEngine
