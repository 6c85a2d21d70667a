// The 64-bit hash combination against values computed by a reference written apart from it (Python, arithmetic
// modulo 2^64), and against Boost's own hash_combine, whose formula it must keep.

#include "utils/src/HashCombine.h"

#include <boost/functional/hash.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace Qvx {
namespace {

struct CombineCase
{
    std::uint64_t seed;
    std::uint64_t value;
    std::uint64_t expected;
};

TEST(HashCombineTest, MatchesTheReferenceValues)
{
    const CombineCase cases[] = {
        { 0, 0, 0xe6546b64ull },
        { 0, 1, 0xbbddcb5b9bc10e60ull },
        { 1, 0, 0xc6a4a794422654f9ull },
        { 0x123456789abcdef0ull, 42, 0xa25a37c634eee3e8ull },
        { ~0ull, ~0ull, 0x2ac7511f80bd4e1aull },
        { 0xe6546b64ull, 0xffffffffull, 0x010caad414314959ull },
        // An enumeration value 9 with the kind index 0 folded in: the hash of a key of the first kind.
        { 9, 0, 0xfbc9e42f20b5a1a1ull },
    };
    for (const CombineCase& c : cases) {
        std::uint64_t seed = c.seed;
        hashCombine64(seed, c.value);
        EXPECT_EQ(seed, c.expected) << std::hex << c.seed << " " << c.value;
        EXPECT_EQ(hashCombined64(c.seed, c.value), c.expected);
    }
    // Two steps chain: 7 into 0, then 3.
    EXPECT_EQ(hashCombined64(hashCombined64(0, 7), 3), 0xc658d8fb01994c1eull);
}

TEST(HashCombineTest, AgreesWithBoost)
{
    static_assert(sizeof(std::size_t) == 8, "the 64-bit formula is Boost's on 64-bit platforms");
    for (std::uint64_t seed : { 0ull, 1ull, 0xdeadbeefcafef00dull }) {
        for (std::uint64_t value : { 0ull, 5ull, 0x8000000000000000ull }) {
            std::size_t boostSeed = seed;
            boost::hash_combine(boostSeed, value);
            EXPECT_EQ(hashCombined64(seed, value), boostSeed);
        }
    }
}

TEST(HashCombineTest, FloatsAndSignedIntegersHashAsBoost174Did)
{
    // The reference: the float's IEEE bits, 0 for either zero.
    EXPECT_EQ(floatHash64(1.0f), 0x3f800000ull);
    EXPECT_EQ(floatHash64(-2.5f), 0xc0200000ull);
    EXPECT_EQ(floatHash64(0.0025f), 0x3b23d70aull);
    EXPECT_EQ(floatHash64(-0.0f), 0ull);
    EXPECT_EQ(intHash64(-1), ~0ull);
    for (float value : { 0.f, -0.f, 1.f, -2.5f, 3.0e-40f, std::numeric_limits<float>::infinity(),
             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        EXPECT_EQ(floatHash64(value), boost::hash_value(value)) << value;
    for (std::int32_t value : { 0, 7, -1, -123456 })
        EXPECT_EQ(intHash64(value), boost::hash_value(value)) << value;
}

} // namespace
} // namespace Qvx
