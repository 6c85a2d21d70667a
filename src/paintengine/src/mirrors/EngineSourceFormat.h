#pragma once

// The description of a source image's pixels: what the consumer's request and the channel make of the source's
// own values, and what the cached image holds. Also the conversion block of the conversion pass: the same seven
// numbers, under the pass's names. A plain value; any thread.

#include <cstddef>
#include <cstdint>

namespace Qvx::PaintEngine {

// Channel semantics: 1 grey, 2 colour, 3 height, 4 normal.
int32_t channelSemantic(uint32_t channelType);
// Colour 1 (Linear), normal 5 (NormalXYZRight), anything else 3 (Passthru).
int32_t defaultColorSpace(int32_t semantic);
// The colour space of an image of the semantic: colour 1 when float, else 2; height 3 when float, else 4;
// normal 6; anything else 3.
int32_t colorSpaceFor(int32_t semantic, bool isFloat);

struct EngineSourceFormat
{
    int32_t layout = 0;
    int32_t sourceColorSpace = 0;
    int32_t targetColorSpace = 0;
    int32_t semantic = 0;
    int32_t sourceAlphaType = 0;
    int32_t targetAlphaType = 0;
    int32_t mipmapped = 0;

    // Grey-only layouts drop the target alpha, Passthru is read as Linear, and an alpha that is absent (or
    // straight into none) is none on both sides.
    void normalize();
    // The semantic counts only while a colour space is left to it (Auto).
    bool operator==(const EngineSourceFormat& other) const;
    bool operator!=(const EngineSourceFormat& other) const { return !(*this == other); }
    // layout | scs<<4 | tcs<<8 | sat<<12 | tat<<16 | mip<<20, each sign-extended, and semantic<<21 when a colour
    // space is Auto.
    uint64_t hash() const;

    // The conversion pass's names for the same fields.
    int32_t& outputLayout() { return layout; }
    int32_t& inputColorSpace() { return sourceColorSpace; }
    int32_t& outputColorSpace() { return targetColorSpace; }
    int32_t& advectionMode() { return semantic; }
    int32_t& inputAlpha() { return sourceAlphaType; }
    int32_t& outputAlpha() { return targetAlphaType; }
    int32_t& surfaceOption() { return mipmapped; }
};

using ConversionParams = EngineSourceFormat;

} // namespace Qvx::PaintEngine
