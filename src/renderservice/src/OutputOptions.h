#pragma once

#include <cstdint>

namespace Qvx {

// How a result is delivered, as four words and two flags the engine defines. Kinds: 0 registered but not
// computed, 1 one whole texture, 2 a tiled surface with dirty tile rectangles, 4 a dirty whole-texture result
// registered again while tiled outputs are on. The render service compares them, nothing more.
struct OutputOptions
{
    int32_t kind = 0;
    int32_t option0 = 1;
    int32_t option1 = 0;
    int32_t option2 = -1;
    uint8_t flag0 = 0;
    uint8_t flag1 = 0;

    bool operator==(const OutputOptions& o) const
    {
        return kind == o.kind && option0 == o.option0 && option1 == o.option1 && option2 == o.option2
            && flag0 == o.flag0 && flag1 == o.flag1;
    }
    bool operator!=(const OutputOptions& o) const { return !(*this == o); }
};

namespace PaintEngine {
using EngineRenderOptions = Qvx::OutputOptions;
} // namespace PaintEngine

} // namespace Qvx
