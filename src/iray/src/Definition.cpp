#include "iray/src/Definition.h"

namespace Qvx {
namespace IRay {

Definition::~Definition() = default;

} // namespace IRay
} // namespace Qvx
