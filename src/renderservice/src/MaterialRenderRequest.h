#pragma once

#include "renderservice/src/OutputRequest.h"

#include <cstdint>

namespace Qvx {

// The engine's second registration form, used for padding renders: three values passed through unchanged,
// the request (its resolution is the one the texture set is aligned to), and the uid of a material the
// engine knows.
struct MaterialRenderRequest
{
    uint64_t passThrough[3] = { 0, 0, 0 };
    OutputRequest request;
    uint64_t materialUid = 0;
};

namespace PaintEngine {
using EnginePaddingOperation = Qvx::MaterialRenderRequest;
} // namespace PaintEngine

} // namespace Qvx
