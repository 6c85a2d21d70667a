#pragma once

#include <boost/format.hpp>
#include <exception>
#include <string>

namespace Qvx {

// The one exception of the data framework. Its message is a positional format text ("%1%", "%2%", ...) whose
// placeholders are bound with arg() before the throw, so that fixed, greppable texts carry run-time names.
class DataException : public std::exception
{
public:
    explicit DataException(const std::string& message);
    DataException(const DataException& other);
    DataException& operator=(const DataException& other);
    ~DataException() override;

    // Binds the next unbound placeholder; calls chain: DataException("...%1%...%2%").arg(a).arg(b).
    template <typename T> DataException& arg(const T& value)
    {
        format_ % value;
        return *this;
    }

    // Renders the format with the arguments bound so far. The pointer stays valid until the next call or the
    // destruction of this exception.
    const char* what() const noexcept override;

    // The message of a missing member. Names come from callers (scripts, stored files), so any '%' in them is
    // taken literally instead of being parsed as a placeholder.
    static DataException missingMember(const std::string& memberName, const std::string& className);

    // A text to be shown as it stands, whatever characters it holds.
    static DataException literal(const std::string& text);

private:
    std::string message_;
    boost::format format_;
    mutable std::string rendered_;
};

} // namespace Qvx
