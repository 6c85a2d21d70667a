#pragma once

#include <exception>
#include <string>

namespace Qvx {

// Thrown by the callers of the variant walks when the walk's reporter holds reports; the message is the
// caller's text filled with the reports.
class DataVariantException : public std::exception
{
public:
    explicit DataVariantException(std::string message);
    const char* what() const noexcept override;
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

} // namespace Qvx
