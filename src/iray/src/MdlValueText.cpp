#include "iray/src/MdlValueText.h"

#include <QByteArray>
#include <QVariant>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Qvx {
namespace IRay {

std::vector<std::string> splitBracketGroups(const std::string& text, char opening, char closing)
{
    std::vector<std::string> groups;
    std::size_t position = 0;
    while (position < text.size()) {
        const long long end = findClosingBracket(text, opening, closing, position);
        if (end < 0)
            return {};
        const std::size_t close = static_cast<std::size_t>(end);
        groups.push_back(text.substr(position + 1, close - position - 1));
        position = close + 1;
    }
    return groups;
}

long long findClosingBracket(const std::string& text, char opening, char closing, std::size_t position)
{
    if (position >= text.size() || text[position] != opening)
        return -1;
    int depth = 1;
    for (std::size_t i = position + 1; i < text.size(); ++i) {
        if (text[i] == opening) {
            ++depth;
        } else if (text[i] == closing) {
            if (depth == 1)
                return static_cast<long long>(i);
            --depth;
        }
    }
    return -1;
}

namespace detail {

namespace {

// Stores the number a strto* conversion reads at the start of the text, when there is one and `accept`
// takes it (told whether the conversion found it out of range).
template <class T, class Convert, class Accept>
bool read(const std::string& text, T& value, Convert convert, Accept accept)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const auto number = convert(begin, &end);
    if (end == begin || !accept(number, errno == ERANGE))
        return false;
    value = static_cast<T>(number);
    return true;
}

// printf's general notation: the digits are rounded from the exact binary value, halves to even, and -0
// keeps its sign (Qt's own formatting rounds exact halves up and prints -0 as "0", which reads back as +0).
std::string general(double value, int precision)
{
    if (std::isnan(value))
        return "nan";
    char text[48];
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    return text;
}

// Overflow is out of range; so is an underflow to zero. A subnormal result is the nearest value there is,
// and the form of every subnormal float is read back that way.
template <class T> bool acceptable(T number, bool outOfRange)
{
    return !outOfRange || (std::isfinite(number) && number != T(0));
}

} // namespace

std::string formatNumber(bool value)
{
    return value ? "true" : "false";
}

std::string formatNumber(std::int32_t value)
{
    return std::to_string(value);
}

std::string formatNumber(float value)
{
    return general(double(value), std::fabs(value) == FLT_MAX ? 10 : 9);
}

std::string formatNumber(double value)
{
    return general(value, 18);
}

bool parseNumber(const std::string& text, bool& value)
{
    value = QVariant(QByteArray::fromStdString(text)).toBool();
    return true;
}

bool parseNumber(const std::string& text, std::int32_t& value)
{
    return read(
        text, value, [](const char* s, char** e) { return std::strtol(s, e, 10); },
        [](long number, bool outOfRange) {
            return !outOfRange && number >= std::numeric_limits<std::int32_t>::min()
                && number <= std::numeric_limits<std::int32_t>::max();
        });
}

bool parseNumber(const std::string& text, std::uint64_t& value)
{
    // strtoull takes "-1" as the largest index; a negative index is no index.
    const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    if (first != std::string::npos && text[first] == '-')
        return false;
    return read(
        text, value, [](const char* s, char** e) { return std::strtoull(s, e, 10); },
        [](unsigned long long, bool outOfRange) { return !outOfRange; });
}

bool parseNumber(const std::string& text, float& value)
{
    return read(
        text, value, [](const char* s, char** e) { return std::strtof(s, e); }, acceptable<float>);
}

bool parseNumber(const std::string& text, double& value)
{
    return read(
        text, value, [](const char* s, char** e) { return std::strtod(s, e); }, acceptable<double>);
}

} // namespace detail
} // namespace IRay
} // namespace Qvx
