#pragma once

#include <cstdint>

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

} // namespace Qvx
