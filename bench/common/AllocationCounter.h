#pragma once

#include <atomic>

namespace Qvx::Bench {

// Every allocation made through the global operator new of a benchmark program that links
// AllocationCounter.cpp, so that a benchmark can report how many its loop made.
long long allocationCount();

} // namespace Qvx::Bench
