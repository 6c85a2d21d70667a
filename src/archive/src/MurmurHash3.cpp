/*
 * Computes a 128-bit hash in one pass: whole 16-byte blocks go into two 64-bit halves, then the 0
 * to 15 bytes left over, then the length, and a final mix stirs both halves together. The helpers
 * keep no state, so equal bytes, length and seed give equal results. Changing a constant, a
 * rotation or the order of steps changes the hashes, and values stored earlier would no longer
 * match.
 */
#include "archive/src/MurmurHash3.h"

#include <cstring>

namespace Qvx {

namespace {
inline std::uint64_t rotl64(std::uint64_t x, int r)
{
    // r must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
    return (x << r) | (x >> (64 - r));
}

constexpr std::uint64_t c1 = 0x87c37b91114253d5ULL;
constexpr std::uint64_t c2 = 0x4cf5ad432745937fULL;

inline std::uint64_t mixK1(std::uint64_t k)
{
    return rotl64(k * c1, 31) * c2;
}

inline std::uint64_t mixK2(std::uint64_t k)
{
    return rotl64(k * c2, 33) * c1;
}

inline std::uint64_t fmix64(std::uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

inline std::uint64_t loadLittleEndian64(const std::uint8_t* p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t v;
    // Copied because p may not be aligned for a 64-bit read.
    std::memcpy(&v, p, 8);
    return v;
#else
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
#endif
}
} // namespace

std::array<std::uint64_t, 2> murmurHash3_x64_128(const void* data, std::size_t length, std::uint32_t seed)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t blockCount = length / 16;
    std::uint64_t h1 = seed;
    std::uint64_t h2 = seed;

    for (std::size_t i = 0; i < blockCount; ++i) {
        const std::uint64_t k1 = loadLittleEndian64(bytes + i * 16);
        const std::uint64_t k2 = loadLittleEndian64(bytes + i * 16 + 8);
        h1 ^= mixK1(k1);
        h1 = rotl64(h1, 27);
        h1 += h2;
        h1 = h1 * 5 + 0x52dce729;
        h2 ^= mixK2(k2);
        h2 = rotl64(h2, 31);
        // Uses the h1 already updated in this round, so the two halves cannot be processed in the
        // other order.
        h2 += h1;
        h2 = h2 * 5 + 0x38495ab5;
    }

    const std::uint8_t* tail = bytes + blockCount * 16;
    const std::size_t rest = length & 15;
    std::uint64_t k1 = 0;
    std::uint64_t k2 = 0;
    // Tail bytes from the ninth on fill k2 from its low end: with 11 left, i = 11, 10, 9 shift by
    // 16, 8 and 0.
    for (std::size_t i = rest; i > 8; --i)
        k2 ^= std::uint64_t(tail[i - 1]) << ((i - 9) * 8);
    if (rest > 8)
        h2 ^= mixK2(k2);
    for (std::size_t i = rest < 8 ? rest : 8; i > 0; --i)
        k1 ^= std::uint64_t(tail[i - 1]) << ((i - 1) * 8);
    if (rest > 0)
        h1 ^= mixK1(k1);

    // Zero tail bytes mix in as 0, so the length is what tells one zero byte from no bytes.
    h1 ^= length;
    h2 ^= length;
    h1 += h2;
    h2 += h1;
    h1 = fmix64(h1);
    h2 = fmix64(h2);
    h1 += h2;
    h2 += h1;
    return { h1, h2 };
}

} // namespace Qvx
