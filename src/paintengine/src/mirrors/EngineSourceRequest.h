#pragma once

#include <cstdint>

namespace Qvx::PaintEngine {

// What a consumer needs of a source for one material channel. `layout`: 1 grey with alpha, 2 grey only, 3 grey
// (with alpha when the source has one), 4 colour with alpha; a layout whose two low bits are not both zero asks
// for grey values. `colorSpace` and `alphaType` in the document's numbering (0 Auto); `channelType` one
// channel bit, or 0 for no particular channel; `mipmapped` 1 when the result is sampled with mip levels.
struct EngineSourceRequest
{
    int32_t layout = 4;
    int32_t colorSpace = 0;
    int32_t channelType = 0;
    int32_t alphaType = 0;
    int32_t mipmapped = 0;

    bool asksGrey() const { return (layout & 3) != 0; }
};

} // namespace Qvx::PaintEngine
