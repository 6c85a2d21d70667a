/*
 * Hashes a byte range in order: whole 4-byte blocks are scrambled and chained into the state, then
 * one to three leftover bytes, then the length and a final mix. Changing a constant, a rotation or
 * the order changes the keys.
 */
#include "utils/src/MurmurHash.h"

namespace Qvx {

namespace {

inline uint32_t rotl32(uint32_t x, int r)
{
    // Needs r from 1 to 31; with 0 the right shift would be by 32, which is undefined.
    return (x << r) | (x >> (32 - r));
}

inline uint32_t mixBlock(uint32_t k)
{
    k *= 0xcc9e2d51u;
    k = rotl32(k, 15);
    k *= 0x1b873593u;
    return k;
}

} // namespace

uint32_t murmurHash3_x86_32(const void* data, std::size_t length, uint32_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const std::size_t blocks = length / 4;
    uint32_t h = seed;
    for (std::size_t i = 0; i < blocks; ++i) {
        const uint8_t* b = bytes + i * 4;
        // Little-endian on every machine, so keys agree across platforms.
        const uint32_t k = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        h ^= mixBlock(k);
        h = rotl32(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = bytes + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
    case 3:
        k ^= uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= uint32_t(tail[0]);
        h ^= mixBlock(k);
        break;
    default:
        break;
    }
    // Tells trailing zeros apart: a tail of one zero byte mixes to 0 and leaves h as it was.
    h ^= uint32_t(length);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

} // namespace Qvx
