#include "k7settings/src/SparseTextureAcceleration.h"

namespace Qvx {

bool isHardwareAccelerationEnabled(const HardwareAccelerationStatus& status)
{
    using Verdict = HardwareAccelerationStatus::Verdict;
    if (status.verdict == Verdict::Unsupported)
        return false;
    if (status.override)
        return *status.override;
    if (status.verdict == Verdict::DriverProblem)
        return false;
    return status.stored.value_or(true);
}

} // namespace Qvx
