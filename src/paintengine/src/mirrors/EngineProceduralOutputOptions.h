#pragma once

// The options a procedural graph's author writes into the user tag of an image output or input, for
// example "colorspace=srgb;alpha=straight;padding=extend": how its pixels are encoded and whether it wants
// its islands padded. Any thread.

#include <cstdint>
#include <string>

namespace Qvx::PaintEngine {

struct EngineProceduralOutputOptions
{
    // DataColorSpace numbering: 0 auto, 1 linear, 2 srgb, 3 passthru, 4 snorm, 5 normalxyzright,
    // 6 normalxyzleft.
    int32_t colorSpace = 0;
    // 0 auto, 1 premultiplied, 2 straight, 3 none.
    int32_t alphaMode = 0;
    bool paddingExtend = false;

    bool operator==(const EngineProceduralOutputOptions& o) const
    {
        return colorSpace == o.colorSpace && alphaMode == o.alphaMode && paddingExtend == o.paddingExtend;
    }
};

// Pieces separated by ";", each "key=value" (or a bare word, taken as both), compared lower-cased and
// trimmed; unknown keys and words change nothing, and a later piece overrides an earlier one.
EngineProceduralOutputOptions parseOutputOptions(const std::string& tag);

} // namespace Qvx::PaintEngine
