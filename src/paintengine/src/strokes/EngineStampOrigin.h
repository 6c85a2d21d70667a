#pragma once

#include <cstdint>

namespace Qvx::PaintEngine {

// The `origin` word of a stamp: the stroke's index in bits 0-23, the symmetry copy in bits 24-31.
constexpr uint32_t stampOrigin(uint32_t stroke, uint32_t copy)
{
    return (stroke & 0xFFFFFFu) | (copy << 24);
}
constexpr uint32_t stampOriginStroke(uint32_t origin)
{
    return origin & 0xFFFFFFu;
}
constexpr uint32_t stampOriginCopy(uint32_t origin)
{
    return origin >> 24;
}

} // namespace Qvx::PaintEngine
