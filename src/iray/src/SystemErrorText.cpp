#include "iray/src/SystemErrorText.h"

#include "platform/src/DynamicLibrary.h"

namespace Qvx {
namespace IRay {
namespace IRayTools {

std::string systemErrorText(int code)
{
    return DynamicLibrary::errorText(code).toStdString();
}

} // namespace IRayTools
} // namespace IRay
} // namespace Qvx
