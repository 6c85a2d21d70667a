#pragma once

#include "paintengine/src/core/EngineDagLink.h"

namespace Qvx::PaintEngine {

// A sink at the end of the graph that only wants to know that what it reads changed (an engine output).
class EngineDagDirtyBase : public EngineDagLink
{
public:
    EngineDagDirtyBase()
        : EngineDagLink(LinkKind::Dirty)
    {
    }
    ~EngineDagDirtyBase() override;
    virtual void markDirty() = 0;
};

} // namespace Qvx::PaintEngine
