#pragma once

#include <cstddef>

namespace Qvx {

// Copies `length` bytes between non-overlapping ranges in pieces on the Qt global thread pool; 16-byte aligned
// pieces bypass the cache with streaming stores. Returns when the whole range is copied.
void parallelMemcpy(void* destination, const void* source, std::size_t length);

// How many pieces parallelMemcpy splits `length` bytes into for a pool of `threads` threads.
int parallelCopyPieceCount(std::size_t length, int threads);

// A single memcpy below ParallelCopyThreshold, parallelMemcpy from it on.
void copyMemory(void* destination, const void* source, std::size_t length);

} // namespace Qvx
