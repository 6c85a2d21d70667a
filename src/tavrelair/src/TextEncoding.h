#pragma once

#include "tavrelair/src/FrameworkString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace TavrelAir {

// Strict UTF-8 to UTF-16, up to the first NUL; malformed input (bad or overlong sequences, surrogates, code
// points above U+10FFFF) raises std::range_error("bad conversion").
std::u16string utf8ToWide(std::string_view text);
// Strict UTF-16 to UTF-8, up to the first NUL; an unpaired surrogate raises std::range_error("bad conversion").
std::string wideToUtf8(std::u16string_view text);
// Lenient decoding of every byte (NUL included) into code points, never failing, ending with one 0 entry:
// stray continuation bytes give their low 6 bits, cut sequences decode from the bytes present, overlong
// forms and surrogates pass through.
vector<std::uint32_t> utf8ToCodePoints(std::string_view text);

inline std::u16string utf8ToUtf16(std::string_view text)
{
    return utf8ToWide(text);
}

} // namespace TavrelAir
