#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Qvx {

// Boost 1.74's 64-bit hash_combine: folds `value` into `seed`. Tile keys of sparse textures and revision values
// are made with it and compared across runs, so the formula must not change.
inline void hashCombine64(std::uint64_t& seed, std::uint64_t value)
{
    constexpr std::uint64_t m = 0xc6a4a7935bd1e995ull;
    value *= m;
    value ^= value >> 47;
    value *= m;
    seed ^= value;
    seed *= m;
    seed += 0xe6546b64ull;
}

// The same, returning the combined seed.
inline std::uint64_t hashCombined64(std::uint64_t seed, std::uint64_t value)
{
    hashCombine64(seed, value);
    return seed;
}

// Boost 1.74's hash of a float on 64-bit platforms, which later Boost changed: 0 for both zeros, ~0 and ~1 for
// the infinities, ~2 for NaN, else the value's 32 bits.
inline std::uint64_t floatHash64(float value)
{
    switch (std::fpclassify(value)) {
    case FP_ZERO:
        return 0;
    case FP_INFINITE:
        return value > 0 ? ~std::uint64_t(0) : ~std::uint64_t(1);
    case FP_NAN:
        return ~std::uint64_t(2);
    default: {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    }
}

// Boost's hash of a signed integer: the value sign-extended to 64 bits.
inline std::uint64_t intHash64(std::int64_t value)
{
    return std::uint64_t(value);
}

} // namespace Qvx
