#pragma once

// Keys that tell one user gesture from the next (the merge keys of undo commands): the wall clock in
// 100-nanosecond ticks since the Unix epoch, never the same value twice in a process, so two gestures inside
// one clock tick still get different keys. Any thread.

#include <cstdint>

namespace Qvx {

// The system clock in 100-ns ticks, raised to one more than the previous answer when the clock has not moved
// on (or went back).
std::int64_t systemTime100ns();

} // namespace Qvx
