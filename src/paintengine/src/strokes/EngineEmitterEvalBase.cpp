/*
 * Maintains a doubly linked chain without owning it: destroying B in A-B-C joins A and C.
 */
#include "paintengine/src/strokes/EngineEmitterEvalBase.h"

namespace Qvx::PaintEngine {

EngineEmitterEvalBase::EngineEmitterEvalBase(EngineEmitterEvalBase* prev)
    : prev_(prev)
{
    // Overwrites any earlier successor, so `prev` should be the chain's last.
    if (prev_)
        prev_->next_ = this;
}

EngineEmitterEvalBase::~EngineEmitterEvalBase()
{
    if (prev_)
        prev_->next_ = next_;
    if (next_)
        next_->prev_ = prev_;
}

} // namespace Qvx::PaintEngine
