/*
 * Converts text between UTF-8, UTF-16 and code points. The two string conversions cut their input
 * at the first NUL and throw on malformed text, so a caller gets a complete result or none. The
 * code point decoder shares none of these checks: it reads the whole input, turns bad bytes into
 * some value and does not reject anything.
 */
#include "tavrelair/src/TextEncoding.h"

#include <stdexcept>

namespace TavrelAir {
namespace {

[[noreturn]] void badConversion()
{
    throw std::range_error("bad conversion");
}

std::string_view untilNul(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::u16string_view untilNul(std::u16string_view text)
{
    const std::size_t nul = text.find(u'\0');
    return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

} // namespace

std::u16string utf8ToWide(std::string_view input)
{
    const std::string_view text = untilNul(input);
    std::u16string out;
    // Enough for the whole result: no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        std::uint32_t code;
        int continuation;
        std::uint32_t minimum;
        if (lead < 0x80) {
            out.push_back(char16_t(lead));
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            continuation = 1;
            // The smallest code point that needs this length. The bytes C0 80 decode to 0, which
            // is below 0x80, so this overlong form is refused.
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            continuation = 2;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            continuation = 3;
            minimum = 0x10000;
        } else {
            badConversion();
        }
        for (int k = 0; k < continuation; ++k) {
            if (i >= text.size())
                badConversion();
            const auto next = static_cast<unsigned char>(text[i++]);
            if ((next & 0xC0) != 0x80)
                badConversion();
            code = (code << 6) | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            badConversion();
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
            // give DE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

std::string wideToUtf8(std::u16string_view input)
{
    const std::u16string_view text = untilNul(input);
    std::string out;
    // Only a first guess: a single unit can need three bytes, and the string then grows.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                badConversion();
            // The increment consumes the low surrogate as well, so the loop does not meet it again
            // as an unpaired one. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            badConversion();
        }
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

vector<std::uint32_t> utf8ToCodePoints(std::string_view text)
{
    vector<std::uint32_t> out;
    // Each code point uses at least one byte, so this holds the worst case plus the closing 0.
    out.reserve(text.size() + 1);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        }
        std::uint32_t accumulated = 0;
        int taken = 0;
        // Bits 7-n and 6-n of the lead announce continuation byte n + 1; at most three are taken.
        while (taken < 3 && ((lead >> (6 - taken)) & 0x3) == 0x3 && i < text.size()) {
            // The byte is masked without checking that it is a continuation byte, so after a lead
            // even an ASCII letter is swallowed.
            accumulated = (accumulated << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
            ++taken;
        }
        // The mask keeps the lead's payload bits and shrinks with the bytes taken. C3 A9 gives 3
        // << 6 | 0x29 = 0xE9; a lone 80 takes none and gives 0; E2 82 cut short gives 2 << 6 | 2 =
        // 0x82.
        out.push_back(accumulated | (std::uint32_t(lead & (0x3F >> taken)) << (6 * taken)));
    }
    // Added for empty input too. Since a NUL in the text also gives 0, the vector's size marks the
    // end, not the first 0.
    out.push_back(0);
    return out;
}

} // namespace TavrelAir
