#pragma once

// Pieces of the values' text form: bracket groups ("[1][2]") and the numbers. Pure text functions; any
// thread.

#include <cstdint>
#include <string>
#include <vector>

namespace Qvx {
namespace IRay {

// The texts inside the top-level groups that make up the whole text: "[1][[2]]" gives "1" and "[2]", "[]" one
// empty text. A text that is anything else (a character between or around the groups, an unclosed group)
// gives no groups, as does the empty text.
std::vector<std::string> splitBracketGroups(const std::string& text, char opening, char closing);
// The index of the bracket that closes the one opened at `position`; -1 when `position` holds no opening
// bracket or the text ends first.
long long findClosingBracket(const std::string& text, char opening, char closing, std::size_t position);

namespace detail {

// "true" or "false".
std::string formatNumber(bool value);
// Decimal, "-" before negative numbers.
std::string formatNumber(std::int32_t value);
// printf's general notation ("%g") with 9 significant digits, 10 for the largest finite magnitude: enough
// for every float to read back to the same bits.
std::string formatNumber(float value);
// The same with 18 significant digits.
std::string formatNumber(double value);

// Any text: false for the empty text, "0" and "false" in any case, true otherwise; always succeeds.
bool parseNumber(const std::string& text, bool& value);

// The number at the start of the text (leading blanks skipped, anything after it ignored). False, with
// `value` unchanged, when there is none or it lies beyond the kind: outside 32 bits, a minus sign before an unsigned
// index, a float or double that overflows or whose nonzero text rounds to zero.
bool parseNumber(const std::string& text, std::int32_t& value);
bool parseNumber(const std::string& text, std::uint64_t& value);
bool parseNumber(const std::string& text, float& value);
bool parseNumber(const std::string& text, double& value);

} // namespace detail
} // namespace IRay
} // namespace Qvx
