#pragma once

#include <cstdint>

namespace TavrelAir {

// The pixel formats and mipmaps a reader of a package description may use for image outputs.
struct FormatOptions
{
    // Bit i: format class i may be used (0x7FF: all eleven).
    std::uint32_t allowedFormatClasses = 0x7FF;
    // 0: keep each output's mipmap count; 1: force 0; 2: force 1.
    std::int32_t mipmapMode = 0;
};

} // namespace TavrelAir
