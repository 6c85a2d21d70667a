#pragma once

// Making the real sparse pool: its memory budgets, and whether it may use the driver's sparse textures
// (ARB_sparse_texture), judged from the GL device and the user's choice ("HARDWARE_ACCELERATED" of the settings
// group "SVT") or the environment variable "TAVREL_LIMNEX_SVT_HARDWARE_ACCELERATION", which overrides it.
// Nothing is cached: each call reads the device, the settings and the environment again. GUI thread. The header
// brings no GL, so settings pages can include it.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace Qvx::SVT {

class SVTSparsePool;
using SVTBudgets = std::pair<uint64_t, uint64_t>; // (VRAM, RAM) bytes

struct SVTHardwareSupport
{
    enum Kind : int32_t
    {
        Supported = 0,
        Unsupported = 1, // reason 0 the operating system, 1 the GPU vendor, 2 the GPU device
        Discouraged = 2, // reason 0 the driver is too old, 1 known problems of this hardware or driver
    };
    Kind kind = Unsupported;
    int32_t reason = 0;

    bool operator==(const SVTHardwareSupport& o) const { return kind == o.kind && reason == o.reason; }
};

struct SVTHardwareAccelerationConfig
{
    SVTHardwareSupport support;
    std::optional<bool> settingValue;
    std::optional<bool> environmentValue;
};

// What the judgement reads of the device: the vendor kind of GL_VENDOR (SystemInfo::VendorKind), GL_RENDERER,
// whether the context lists ARB_sparse_texture, and the driver version of the display adapter that runs the
// context (empty when none matches).
struct SVTDeviceInfo
{
    int32_t vendorKind = 0;
    QString renderer;
    bool sparseTextureExtension = false;
    std::optional<QString> driverVersion;

    // The device of the current process.
    static SVTDeviceInfo current();
};

// (VRAM, RAM) bytes: max(V / 4, 512 MiB) and max(that, R / 4), with V the video memory ("vram-budget" when
// set) and R the machine's memory.
SVTBudgets computeSVTBudgets(uint64_t videoMemoryBytes, uint64_t ramBytes);
SVTBudgets computeSVTBudgets();

SVTHardwareSupport detectHardwareSupport(const SVTDeviceInfo& device);
SVTHardwareSupport detectHardwareSupport();
SVTHardwareAccelerationConfig queryHardwareAcceleration(const SVTDeviceInfo& device);
SVTHardwareAccelerationConfig queryHardwareAcceleration();
bool isHardwareAccelerationEnabled(const SVTHardwareAccelerationConfig& config);
void setHardwareAccelerationSetting(bool enabled);
QString hardwareAccelerationVariable();

// A pool with fresh budgets in a new "svt-cache" temporary folder; null when the folder cannot be made. Needs
// the scene's GL context current.
std::unique_ptr<SVTSparsePool> createSVTSparsePool();

} // namespace Qvx::SVT
