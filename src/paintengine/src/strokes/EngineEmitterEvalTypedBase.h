#pragma once

// An evaluator of one stamp space: the base with its page list, registered with the pool of its item size
// for as long as it lives.
//
// Engine thread only.

#include "paintengine/src/strokes/EngineEmitterEvalBase.h"
#include "paintengine/src/strokes/EngineStampPageList.h"
#include "paintengine/src/strokes/EngineStampRequest.h"

#include <cstdint>

namespace Qvx::PaintEngine {

template <typename Page> class EngineEmitterEvalTypedBase : public EngineEmitterEvalBase
{
public:
    using Item = typename Page::Item;
    using Request = EngineStampRequest<Page>;

    EngineEmitterEvalTypedBase(EngineEmitterEvalBase* prev, EngineStampPagePool* pool)
        : EngineEmitterEvalBase(prev)
        , pages_(pool)
    {
    }

    // Produces stamps as far as the strokes allow, announces them to request.consumer, returns end().
    virtual uint64_t evaluate(Request& request) = 0;
    // Lowers request.target to the first stamp that a consumer needing the previous stamps must read again.
    virtual void rewind(Request&) { }

    EngineStampPageList<Item>& pages() { return pages_; }
    const EngineStampPageList<Item>& pages() const { return pages_; }

private:
    EngineStampPageList<Item> pages_;
};

} // namespace Qvx::PaintEngine
