#pragma once

// One 64-bit id per distinct byte string, handed out once and kept for the process's life: string inputs of
// procedural graphs key their renders by it, so two texts never share a cached image (as a hash could) and
// one text always keys the same. Any thread: the table is guarded by its own mutex.

#include <cstdint>
#include <string>

namespace Qvx::PaintEngine {

// The id of `text` (every byte counts, embedded zeros included); ids start at 1 and never repeat.
uint64_t tweakStringId(const std::string& text);

} // namespace Qvx::PaintEngine
