/*
 * Reads the system clock in 100-ns ticks and hands out strictly increasing values through one
 * atomic shared by all threads.
 */
#include "platform/src/SystemTime.h"

#include <atomic>
#include <chrono>

namespace Qvx {

std::int64_t systemTime100ns()
{
    static std::atomic<std::int64_t> last { 0 };
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    const std::int64_t now
        = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::int64_t previous = last.load(std::memory_order_relaxed);
    std::int64_t next;
    do {
        // A failed exchange reloads previous, so next is worked out afresh: with now 500 and
        // previous 500 it is 501.
        next = now > previous ? now : previous + 1;
    } while (!last.compare_exchange_weak(previous, next, std::memory_order_relaxed));
    return next;
}

} // namespace Qvx
