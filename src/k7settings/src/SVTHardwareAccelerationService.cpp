/*
 * Adapts the texture pool's hardware query to the interface used by the settings. A query gets the
 * device from the source, lets the pool judge it, and translates the result into a
 * HardwareAccelerationStatus. Nothing is cached here, and changes to the setting go straight to
 * the pool's own function.
 */
#include "k7settings/src/SVTHardwareAccelerationService.h"

#include <utility>

namespace Qvx {

SVTHardwareAccelerationService::SVTHardwareAccelerationService(DeviceSource device)
    : device_(std::move(device))
{
}

HardwareAccelerationStatus SVTHardwareAccelerationService::queryHardwareAcceleration() const
{
    using Verdict = HardwareAccelerationStatus::Verdict;
    // The source is called at each query, so it must hold a callable: an empty std::function would
    // throw here.
    const SVT::SVTHardwareAccelerationConfig config = SVT::queryHardwareAcceleration(device_());
    HardwareAccelerationStatus status;
    switch (config.support.kind) {
    case SVT::SVTHardwareSupport::Supported:
        status.verdict = Verdict::Supported;
        break;
    case SVT::SVTHardwareSupport::Unsupported:
        status.verdict = Verdict::Unsupported;
        break;
    case SVT::SVTHardwareSupport::Discouraged:
        status.verdict = Verdict::DriverProblem;
        break;
    }
    status.reason = config.support.reason;
    status.stored = config.settingValue;
    status.override = config.environmentValue;
    return status;
}

void SVTHardwareAccelerationService::setHardwareAccelerationSetting(bool enabled)
{
    SVT::setHardwareAccelerationSetting(enabled);
}

QString SVTHardwareAccelerationService::hardwareAccelerationVariable() const
{
    return SVT::hardwareAccelerationVariable();
}

} // namespace Qvx
