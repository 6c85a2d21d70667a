#include "paintengine/src/strokes/StampRandomStreams.h"

#include "paintengine/src/strokes/EngineRandomDraws.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace Qvx::PaintEngine {
namespace {

uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The expander's outputs, the raw streams, their uniform and normal draws, for seeds including the ends of the
// 32-bit range and a document seed that was negative, checked by independent models: the C library's
// srand48/lrand48 and a Tausworthe generator written from its published recurrence.
TEST(StampRandomStreams, StreamsMatchTheCLibraryExpanderAndThePublishedRecurrence)
{
    const char* checker = LIMNEX_TEST_DATA_DIR "/stamp_random.py";
    ASSERT_EQ(std::system(("python3 '" + std::string(checker) + "' --self-test > /dev/null").c_str()), 0)
        << "the reference model fails its own check";
    const std::string file = testing::TempDir() + "stamp-random-" + std::to_string(std::random_device {}()) + ".txt";
    {
        std::ofstream out(file);
        const uint32_t seeds[] = { 0, 1, 7, 15, 341, 123456789, 0x7FFFFFFFu, static_cast<uint32_t>(-5), 0xFFFFFFFFu };
        for (uint32_t seed : seeds) {
            out << "expander " << seed;
            for (int k = 0; k <= 6; ++k) {
                StampRandomStreams scratch;
                out << ' ' << seedStreamsAndNext(scratch, seed, k);
            }
            out << '\n';
            for (int count : { 0, 3, 6 }) {
                for (int k = 0; k < StampRandomStreams::kCount; ++k) {
                    StampRandomStreams streams;
                    seedStreams(streams, seed, count);
                    out << "stream " << seed << ' ' << count << ' ' << k;
                    for (int i = 0; i < 5; ++i)
                        out << ' ' << streams[k]();
                    out << '\n';
                    seedStreams(streams, seed, count);
                    out << "uniform " << seed << ' ' << count << ' ' << k << std::hex;
                    for (int i = 0; i < 5; ++i)
                        out << ' ' << bitsOf(streams.uniform01(k));
                    out << std::dec << '\n';
                    seedStreams(streams, seed, count);
                    EngineNormalDistribution distribution;
                    out << "normal " << seed << ' ' << count << ' ' << k << std::hex;
                    for (int i = 0; i < 4; ++i)
                        out << ' ' << bitsOf(normal(distribution, streams[k]));
                    out << std::dec << '\n';
                }
            }
        }
    }
    const std::string command = "python3 '" + std::string(checker) + "' '" + file + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::remove(file.c_str());
}

TEST(StampRandomStreams, OnlyTheCountedStreamsAreSeeded)
{
    const StampRandomStreams defaults;
    StampRandomStreams streams;
    seedStreams(streams, 42, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(streams[k] == defaults[k]) << k;
    for (int k = 3; k < 6; ++k)
        EXPECT_TRUE(streams[k] == defaults[k]) << k;

    // seedStreamsAndNext keeps what it does not seed; seedStreams starts from defaults.
    StampRandomStreams kept;
    seedStreams(kept, 7, 6);
    const StampRandomStreams before = kept;
    seedStreamsAndNext(kept, 42, 2);
    EXPECT_TRUE(kept[0] == streams[0]);
    EXPECT_TRUE(kept[1] == streams[1]);
    for (int k = 2; k < 6; ++k)
        EXPECT_TRUE(kept[k] == before[k]) << k;
    seedStreams(kept, 42, 0);
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(kept[k] == defaults[k]) << k;
}

TEST(EngineRandomDraws, UniformDrawsStayBelowOneAndNormalKeepsItsSpare)
{
    // The largest outputs round up to 1 as floats and are drawn again; none is ever returned.
    boost::random::taus88 engine(5);
    for (int i = 0; i < 200000; ++i) {
        const float u = uniform01(engine);
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
    // A pair of draws takes two uniforms; a reset throws the spare away.
    boost::random::taus88 a(9);
    boost::random::taus88 b(9);
    EngineNormalDistribution pair(2.0f, 0.5f);
    normal(pair, a);
    normal(pair, a);
    EngineNormalDistribution single(2.0f, 0.5f);
    normal(single, b);
    EXPECT_TRUE(a == b); // the second of a pair draws nothing
    single.reset();
    normal(single, b);
    EXPECT_TRUE(a != b);
    uniform01(a);
    uniform01(a);
    EXPECT_TRUE(a == b);
}

} // namespace
} // namespace Qvx::PaintEngine
