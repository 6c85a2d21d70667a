#pragma once

#include <QString>
#include <optional>

namespace Qvx {

// What the sparse-texture subsystem judges of its hardware-accelerated mode on this machine.
struct HardwareAccelerationStatus
{
    enum class Verdict
    {
        Supported,
        Unsupported,
        DriverProblem
    };
    Verdict verdict = Verdict::Unsupported;
    // Unsupported: 0 the operating system, 1 the GPU vendor, 2 the GPU device. Driver problem: 0 the drivers
    // lack the feature, 1 the drivers of this hardware have known issues.
    int reason = 0;
    // The stored preference ("HARDWARE_ACCELERATED" of the group "SVT"), when there is one.
    std::optional<bool> stored;
    // The environment variable's value, when it is set.
    std::optional<bool> override;
};

// Whether the mode is in effect: never when unsupported; else the override; else not on a driver problem;
// else the preference, on by default.
bool isHardwareAccelerationEnabled(const HardwareAccelerationStatus& status);

// The part of the sparse-texture subsystem the General page needs. GUI thread.
class ISparseTextureAcceleration
{
public:
    virtual ~ISparseTextureAcceleration() = default;
    virtual HardwareAccelerationStatus queryHardwareAcceleration() const = 0;
    // Stored for the next start.
    virtual void setHardwareAccelerationSetting(bool enabled) = 0;
    // The environment variable that forces the mode.
    virtual QString hardwareAccelerationVariable() const = 0;

    bool isHardwareAccelerationEnabled() const
    {
        return Qvx::isHardwareAccelerationEnabled(queryHardwareAcceleration());
    }
    // Older names.
    HardwareAccelerationStatus hardwareAccelerationStatus() const { return queryHardwareAcceleration(); }
    void storeHardwareAcceleration(bool enabled) { setHardwareAccelerationSetting(enabled); }
};

} // namespace Qvx
