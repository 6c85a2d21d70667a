#pragma once

#include "paintengine/src/core/IntrusiveWeakObject.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// An engine-side object that viewport tools hold weakly next to the engine object they read.
class EngineHookBase : public IntrusiveWeakObject
{
public:
    EngineHookBase() = default;
    uint8_t flag() const { return flag_; }
    void setFlag(uint8_t flag) { flag_ = flag; }

private:
    uint8_t flag_ = 1;
};

} // namespace Qvx::PaintEngine
