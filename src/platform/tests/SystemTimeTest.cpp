#include "platform/src/SystemTime.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace Qvx {
namespace {

TEST(SystemTime, CountsTicksOfTheSystemClockAndNeverRepeats)
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    const auto clock
        = [] { return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count(); };
    const std::int64_t before = clock();
    std::vector<std::int64_t> keys(10000);
    for (std::int64_t& key : keys)
        key = systemTime100ns();
    // Far more calls than clock ticks went by: each one still answers more than the one before.
    for (std::size_t i = 1; i < keys.size(); ++i)
        ASSERT_GT(keys[i], keys[i - 1]) << "call " << i;
    EXPECT_GE(keys.front(), before);
    // Raised by at most one tick per call above the clock or the first answer (earlier calls may have
    // raised that one).
    EXPECT_LE(keys.back(), std::max(clock(), keys.front()) + std::int64_t(keys.size()));
}

TEST(SystemTime, ThreadsGetDistinctKeys)
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 5000;
    std::vector<std::vector<std::int64_t>> keys(kThreads, std::vector<std::int64_t>(kCalls));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&keys, t] {
            for (std::int64_t& key : keys[t])
                key = systemTime100ns();
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::int64_t> all;
    for (const auto& k : keys)
        all.insert(all.end(), k.begin(), k.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

} // namespace
} // namespace Qvx
