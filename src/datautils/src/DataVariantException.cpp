/*
 * Keeps the caller's message for as long as the exception object lives.
 */
#include "datautils/src/DataVariantException.h"

#include <utility>

namespace Qvx {

DataVariantException::DataVariantException(std::string message)
    : message_(std::move(message))
{
}

const char* DataVariantException::what() const noexcept
{
    // The pointer stays valid only while this exception exists.
    return message_.c_str();
}

} // namespace Qvx
