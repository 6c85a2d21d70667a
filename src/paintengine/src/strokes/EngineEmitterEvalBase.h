#pragma once

// The base of every stamp evaluator: an emitter's evaluators form a chain in creation order (each knows the one
// made just before and just after it), and each remembers the stroke range of its last evaluation.
//
// Engine thread only.

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineBrushContext;

class EngineEmitterEvalBase
{
public:
    // Links itself after `prev` (null for an emitter's first evaluator).
    explicit EngineEmitterEvalBase(EngineEmitterEvalBase* prev);
    // Unlinks itself from its neighbours.
    virtual ~EngineEmitterEvalBase();
    EngineEmitterEvalBase(const EngineEmitterEvalBase&) = delete;
    EngineEmitterEvalBase& operator=(const EngineEmitterEvalBase&) = delete;

    // Loads into the brush context what evaluate will need.
    virtual void prepare(EngineBrushContext& brush) = 0;
    // The progress mark: for stroke evaluators the absolute index one past the last stamp held.
    virtual uint64_t end() const = 0;
    // True when a consumer at `index` can pass over this evaluator.
    virtual bool isBefore(uint64_t index) const = 0;

    // The stroke range of the current evaluation.
    void update(uint64_t strokeFirst, uint64_t strokeLast)
    {
        strokeFirst_ = strokeFirst;
        strokeLast_ = strokeLast;
    }
    uint64_t strokeFirst() const { return strokeFirst_; }
    uint64_t strokeLast() const { return strokeLast_; }

    EngineEmitterEvalBase* prev() const { return prev_; }
    EngineEmitterEvalBase* next() const { return next_; }

private:
    EngineEmitterEvalBase* prev_;
    EngineEmitterEvalBase* next_ = nullptr;
    uint64_t strokeFirst_ = 0;
    uint64_t strokeLast_ = 0;
};

} // namespace Qvx::PaintEngine
