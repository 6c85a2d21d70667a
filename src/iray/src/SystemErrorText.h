#pragma once

#include <string>

namespace Qvx {
namespace IRay {
namespace IRayTools {

// The system's message for an error code of the library loader (UTF-8, with its final line break); empty for
// a code without message.
std::string systemErrorText(int code);

} // namespace IRayTools
} // namespace IRay
} // namespace Qvx
