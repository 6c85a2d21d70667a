#pragma once

#include <cstdint>

namespace Qvx {
namespace detail {

enum class SeedCounter
{
    View2D,
    View3D
};

// The next random seed of a stroke camera class: one process-wide counter per class, starting at 3, each call
// incrementing it first. Main thread only.
uint32_t nextStrokeSeed(SeedCounter counter);
// The value the next call increments (for tests that check the sequence).
uint32_t currentStrokeSeed(SeedCounter counter);

} // namespace detail
} // namespace Qvx
