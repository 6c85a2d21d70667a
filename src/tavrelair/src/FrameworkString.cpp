/*
 * Ties number streams to the classic locale and parses unsigned decimals through one.
 */
#include "tavrelair/src/FrameworkString.h"

#include <locale>

namespace TavrelAir {

istringstream& classicStream(istringstream& stream)
{
    stream.imbue(std::locale::classic());
    return stream;
}

ostringstream& classicStream(ostringstream& stream)
{
    stream.imbue(std::locale::classic());
    return stream;
}

std::uint32_t parseUnsigned(const char* text)
{
    if (!text)
        return 0;
    string copy(text);
    while (!copy.empty() && (copy.back() == ' ' || copy.back() == '\t'))
        copy.pop_back();
    istringstream stream(copy);
    classicStream(stream);
    std::uint32_t value = 0;
    stream >> value;
    // A value too large also fails, so "4294967296" gives 0, while "12ab" gives 12 because reading
    // stops at the letter.
    return stream.fail() ? 0 : value;
}

} // namespace TavrelAir
