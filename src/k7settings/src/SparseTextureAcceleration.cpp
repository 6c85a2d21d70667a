/*
 * Turns a HardwareAccelerationStatus into the sparse pool's own config type and hands the decision
 * to the pool's function.
 */
#include "k7settings/src/SparseTextureAcceleration.h"

#include "svt/src/SVTSparsePoolFactory.h"

namespace Qvx {

bool isHardwareAccelerationEnabled(const HardwareAccelerationStatus& status)
{
    using Verdict = HardwareAccelerationStatus::Verdict;
    SVT::SVTHardwareAccelerationConfig config;
    // A verdict that is neither Supported nor Unsupported, which today means DriverProblem,
    // becomes Discouraged, the kind an override can still switch on.
    config.support.kind = status.verdict == Verdict::Supported
        ? SVT::SVTHardwareSupport::Supported
        : (status.verdict == Verdict::Unsupported ? SVT::SVTHardwareSupport::Unsupported
                                                  : SVT::SVTHardwareSupport::Discouraged);
    config.support.reason = status.reason;
    config.settingValue = status.stored;
    config.environmentValue = status.override;
    // The pool decides with the same rule when it is made.
    return SVT::isHardwareAccelerationEnabled(config);
}

} // namespace Qvx
