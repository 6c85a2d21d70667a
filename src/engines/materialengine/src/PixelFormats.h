#pragma once

#include "engines/materialengine/src/MaterialGraph.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TavrelEngine {

// The engine's uncompressed pixel formats (see FORMAT.md): bits 0..1 and 3 choose the channels, bit 4
// 16 bits per channel, bit 6 floating point. 0 when the engine does not write the format.
std::size_t bytesPerPixel(std::int32_t format);

// Writes floats as the format stores them (integers: rounded and clamped to 0..1 first).
void encodePixels(const Rgba* pixels, std::size_t count, std::int32_t format, std::uint8_t* out);

} // namespace TavrelEngine
