#pragma once

#include <cstdint>

namespace TavrelAir {

// A format override of an image output: its own format and mipmaps, values passed through to the linker, and
// per component the output it is taken from, with a shuffle and a range. All at their defaults, only format
// and mipmaps change; otherwise the output is linked as a derived output.
struct OutputFormat
{
    struct Component
    {
        // 0xFFFFFFFF: the output itself; 0: none.
        std::uint32_t sourceOutputUid = 0xFFFFFFFF;
        std::int32_t shuffleIndex = 0;
        float rangeLow = 0.f;
        float rangeHigh = 1.f;
    };

    OutputFormat()
    {
        for (int i = 0; i < 4; ++i)
            components[i].shuffleIndex = i;
    }

    // -1: the output's own.
    std::int32_t format = -1;
    std::int32_t mipmaps = -1;
    std::int32_t linkerParams[3] = { 0, -1, -1 };
    Component components[4];
};

} // namespace TavrelAir
