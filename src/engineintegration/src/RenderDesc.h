#pragma once

// The request records belong to the render service, which every requester goes through.
#include "renderservice/src/MaterialRenderRequest.h"
#include "renderservice/src/OutputOptions.h"
#include "renderservice/src/OutputRequest.h"
#include "renderservice/src/RenderDesc.h"

#include <array>
#include <cstdint>

namespace Qvx {

// The six byte budgets of a frame, when engaged; without them the engine keeps those it was created with.
struct RenderOptions
{
    bool engaged = false;
    std::array<uint64_t, 6> budgets {};
};

} // namespace Qvx
