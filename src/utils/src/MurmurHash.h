#pragma once

#include <cstddef>
#include <cstdint>

namespace Qvx {

// MurmurHash3, x86 32-bit variant, unchanged: 4-byte little-endian blocks, then the tail, the length and the
// final mix. The paint engine re-seeds instancing keys with it; bakes match meshes by it.
uint32_t murmurHash3_x86_32(const void* data, std::size_t length, uint32_t seed);

} // namespace Qvx
