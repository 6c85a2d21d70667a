#pragma once

// The General page's view of the sparse-texture pool's hardware judgement: the device, the user's stored choice
// and the environment override, read again at every query by the pool's own functions. GUI thread.
#include "k7settings/src/SparseTextureAcceleration.h"
#include "svt/src/SVTSparsePoolFactory.h"

#include <functional>

namespace Qvx {

class SVTHardwareAccelerationService : public ISparseTextureAcceleration
{
public:
    using DeviceSource = std::function<SVT::SVTDeviceInfo()>;

    // The device of this process unless another source is given (tests describe other machines).
    explicit SVTHardwareAccelerationService(DeviceSource device = &SVT::SVTDeviceInfo::current);

    HardwareAccelerationStatus queryHardwareAcceleration() const override;
    void setHardwareAccelerationSetting(bool enabled) override;
    QString hardwareAccelerationVariable() const override;

private:
    DeviceSource device_;
};

} // namespace Qvx
