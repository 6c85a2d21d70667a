/*
 * Holds an error text as a boost::format whose placeholders arg() fills after construction, and
 * renders it into a cached string when what() is called. Texts that must appear unchanged go
 * through literal(), which escapes them before they are parsed.
 */
#include "data/src/DataException.h"

namespace Qvx {

namespace {

// Doubles each '%': "50%" becomes "50%%", which the format renders as "50%" again.
std::string escapePercent(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        escaped += c;
        if (c == '%')
            escaped += '%';
    }
    return escaped;
}

boost::format makeFormat(const std::string& message)
{
    boost::format format;
    // With these bits str() throws while arguments are missing, which sends what() to its raw-text
    // fallback.
    format.exceptions(boost::io::all_error_bits);
    format.parse(message);
    return format;
}

} // namespace

DataException::DataException(const std::string& message)
    : message_(message)
    , format_(makeFormat(message))
{
}

DataException::DataException(const DataException& other) = default;
DataException& DataException::operator=(const DataException& other) = default;
DataException::~DataException() = default;

const char* DataException::what() const noexcept
{
    try {
        rendered_ = format_.str();
    } catch (const std::exception&) {
        // what() must not throw: an exception still missing arguments shows its raw text.
        try {
            rendered_ = message_;
        } catch (...) {
            // Copying the text can itself fail for lack of memory; a string literal needs none.
            return "DataException";
        }
    }
    return rendered_.c_str();
}

DataException DataException::missingMember(const std::string& memberName, const std::string& className)
{
    return literal("The member '" + memberName + "' in '" + className + "' doesn't exist");
}

DataException DataException::literal(const std::string& text)
{
    return DataException(escapePercent(text));
}

} // namespace Qvx
