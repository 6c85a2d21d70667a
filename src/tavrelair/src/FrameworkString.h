#pragma once

#include "tavrelair/src/FrameworkMemory.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace TavrelAir {

// Texts and lists of the framework: their storage comes from the framework's memory hooks.
using string = std::basic_string<char, std::char_traits<char>, aligned_allocator<char, 16>>;
template <class T> using vector = std::vector<T, aligned_allocator<T, 16>>;
using istringstream = std::basic_istringstream<char, std::char_traits<char>, aligned_allocator<char, 16>>;
using ostringstream = std::basic_ostringstream<char, std::char_traits<char>, aligned_allocator<char, 16>>;

// A number stream that reads and writes the same text whatever locale the application set.
istringstream& classicStream(istringstream& stream);
ostringstream& classicStream(ostringstream& stream);

// An unsigned decimal from the start of `text` (leading blanks skipped, trailing blanks cut); 0 for null
// text or text that holds no number.
std::uint32_t parseUnsigned(const char* text);

} // namespace TavrelAir
