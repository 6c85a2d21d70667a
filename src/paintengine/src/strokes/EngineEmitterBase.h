#pragma once

// The engine mirror of a document stamps emitter. It does not produce stamps itself: it makes evaluators, one
// for every run of strokes a stamps node asks it to cover, in the mesh or the UV space, and owns them in
// creation order until it dies, so stamps survive between frames.
//
// Engine thread only.

#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/strokes/EngineEmitterEvalTypedBase.h"
#include "paintengine/src/strokes/EngineStampItem3D.h"
#include "paintengine/src/strokes/EngineStampItemUV.h"
#include "paintengine/src/strokes/EngineStampPage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Qvx::PaintEngine {

class EngineStampPagePools;

using EngineEmitterEval3D = EngineEmitterEvalTypedBase<EngineStampPage<EngineStampItem3D>>;
using EngineEmitterEvalUV = EngineEmitterEvalTypedBase<EngineStampPage<EngineStampItemUV>>;

class EngineEmitterBase : public EngineObjectBase
{
public:
    using Evaluators = std::vector<std::unique_ptr<EngineEmitterEvalBase>>;

    EngineEmitterBase(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot);
    // Deletes the evaluators in creation order.
    ~EngineEmitterBase() override;

    // A new evaluator in the mesh (UV) space, owned by the caller until appended; `mode` is the emitter's own
    // (for strokes: 0 plain stamps, 1 clone stamps). Its predecessor is the last evaluator of the list.
    virtual std::unique_ptr<EngineEmitterEval3D> createEvaluator3D(EngineStampPagePools& pools, int mode) = 0;
    virtual std::unique_ptr<EngineEmitterEvalUV> createEvaluatorUV(EngineStampPagePools& pools, int mode) = 0;

    void appendEvaluator(std::unique_ptr<EngineEmitterEvalBase> evaluator);
    // Deletes the evaluators (and the stamp pages they hold) in creation order: stamps are emitted again from
    // the first stroke.
    void clearEvaluators();
    const Evaluators& evaluators() const { return evaluators_; }
    EngineEmitterEvalBase* lastEvaluator() const { return evaluators_.empty() ? nullptr : evaluators_.back().get(); }
    // end() of the last evaluator; none without evaluators.
    std::optional<uint64_t> lastEvaluatorResult() const;

private:
    Evaluators evaluators_;
};

} // namespace Qvx::PaintEngine
