/*
 * Wraps a plain number as a value of a new, unmodified float type.
 */
#include "iray/src/MDLFloat.h"

namespace Qvx {
namespace IRay {

std::shared_ptr<MDLFloat> MDLFloat::create(float number)
{
    return std::make_shared<MDLFloat>(MDLTypeFloat::create(0), number);
}

} // namespace IRay
} // namespace Qvx
