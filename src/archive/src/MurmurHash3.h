#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Qvx {

// MurmurHash3, x64 128-bit variant: {h1, h2}. Blocks are read as little-endian 64-bit words, so the
// result is the same on every machine.
std::array<std::uint64_t, 2> murmurHash3_x64_128(const void* data, std::size_t length, std::uint32_t seed);

} // namespace Qvx
