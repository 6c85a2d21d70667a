#include "svt/src/SVTPool.h"

namespace Qvx::SVT {

SVTPool::~SVTPool() = default;

} // namespace Qvx::SVT
