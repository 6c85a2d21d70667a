/*
 * Keeps one process-wide engine configuration and works out memory budgets from VRAM and RAM
 * sizes. initEngineConfiguration fills the shared object from the GPU vendor, the driver version
 * and the VRAM size, and engineConfiguration returns that same object, so it should run before the
 * values are read. The budget functions do not use the configuration; the shorter overloads fetch
 * the detected sizes and call the ones that calculate.
 */
#include "paintengine/src/core/EngineConfiguration.h"

#include "log/src/LogManager.h"

namespace Qvx::PaintEngine {

const char* const kEngineConfigurationChannel = "Engine Configuration";

namespace {

EngineConfiguration& configuration()
{
    static EngineConfiguration c;
    return c;
}

constexpr uint64_t packVersion(uint64_t a, uint64_t b, uint64_t c, uint64_t d)
{
    // Sixteen bits per part, so packed versions compare in the same order as their parts as long
    // as each part is below 65536.
    return (a << 48) | (b << 32) | (c << 16) | d;
}

} // namespace

// Matches 23.21.13.9065 to 23.21.13.9104, both ends included.
bool isFlaggedNvidiaDriver(uint64_t packedVersion)
{
    // Unsigned: versions below the range wrap to huge differences.
    return packedVersion - packVersion(23, 21, 13, 9065) <= 39;
}

void initEngineConfiguration(
    const SystemInfo::OpenGlInfo& gl, const QList<SystemInfo::GpuDevice>& devices, uint64_t vramBytes)
{
    EngineConfiguration& c = configuration();
    const int32_t kind = gl.vendorKind;
    // Exponents of two: 7 is 128, 12 is 4096 and 13 is 8192.
    c.minSizeLog2 = 7;
    c.paintMaxSizeLog2 = 12;
    c.exportMaxSizeLog2 = 13;
    c.isNvidia = kind == SystemInfo::Nvidia;
    c.isAmd = kind == SystemInfo::Amd;
    c.vendorFastPath = kind == SystemInfo::Nvidia;

    if (vramBytes <= 2 * kGiB) {
        c.exportMaxSizeLog2 = 12;
        logWarning(QString::fromLatin1(kEngineConfigurationChannel),
            QStringLiteral("Export resolution clamped to 4k. More than 2GB of VRAM are required to allows 8k export "
                           "(%1MB detected).")
                .arg(vramBytes / kMiB));
    }

    if (c.vendorFastPath && kind == SystemInfo::Nvidia) {
        const int index = gl.findGpuDevice(devices);
        // A negative index means no device matched; the driver check is then skipped and the fast
        // path stays on.
        if (index >= 0 && isFlaggedNvidiaDriver(uint64_t(devices[index].driverVersion))) {
            logWarning(QString::fromLatin1(kEngineConfigurationChannel),
                QStringLiteral("NVidia GeForce drivers from version 390.65 up to 391.01 may generate "
                               "crashes/freezes with Tavrel Limnex. Updating the driver to the latest version is "
                               "strongly recommended."));
            c.vendorFastPath = 0;
        }
    }
    c.initialised = 1;
}

void initEngineConfiguration()
{
    initEngineConfiguration(SystemInfo::openGlInfo(), SystemInfo::gpuDevices(), detectedVramBytes());
}

const EngineConfiguration& engineConfiguration()
{
    return configuration();
}

uint64_t detectedVramBytes()
{
    return SystemInfo::vramBudgetBytes();
}

EngineBudgets previewBudgets(uint64_t v)
{
    EngineBudgets b { 0, 512 * kMiB, kGiB, 128 * kMiB, 256 * kMiB, 0 };
    if (v == 0)
        return b;
    // Half the VRAM, but at least 512 MiB: 8 GiB gives 4 GiB here, then 1 GiB for b[1] and 3 GiB
    // for b[5].
    const uint64_t surfaces = v / 2 > 512 * kMiB ? v / 2 : 512 * kMiB;
    b[2] = surfaces;
    b[1] = surfaces / 4;
    b[5] = (3 * v) / 8;
    return b;
}

EngineBudgets previewBudgets()
{
    return previewBudgets(detectedVramBytes());
}

EngineBudgets mainBudgets(uint64_t reserve, uint64_t v, uint64_t ram)
{
    EngineBudgets b { 2 * kGiB, 256 * kMiB, kGiB, 128 * kMiB, 256 * kMiB, 0 };
    if (v == 0)
        return b;
    uint64_t kept = reserve + 512 * kMiB + b[3];
    // Without this cap the unsigned subtraction below would wrap to a huge budget on small cards.
    if (kept > v)
        kept = v;
    uint64_t surfaces = v - kept;
    if (surfaces <= 512 * kMiB)
        surfaces = 512 * kMiB;
    b[2] = surfaces;
    b[5] = surfaces / 3;
    // The RAM limit comes after b[2] and b[5] are set, so it affects only b[0] and b[1]. With no
    // reserve, 8 GiB of VRAM and 12 GiB of RAM, b[2] is 7552 MiB, while b[0] is 8 GiB and b[1] is
    // 2 GiB.
    const uint64_t third = ram / 3;
    if (surfaces >= third)
        surfaces = third;
    b[0] = 2 * surfaces;
    b[1] = surfaces / 2;
    return b;
}

EngineBudgets mainBudgets(uint64_t reserve)
{
    return mainBudgets(reserve, detectedVramBytes(), SystemInfo::machineInfo().ramBytes);
}

EngineBudgets smallEngineBudgets()
{
    return { 64 * kMiB, 32 * kMiB, 32 * kMiB, 32 * kMiB, 8 * kMiB, 0 };
}

const char* budgetLabel(int index)
{
    static const char* const labels[6] = {
        "Result surfaces (RAM&VRAM)",
        "Source surfaces (RAM&VRAM)",
        "VRAM Surfaces (Results&Sources)",
        "VRAM Mesh buffers",
        "RAM Stamps",
        "Tavrel Render on the fly",
    };
    return index >= 0 && index < 6 ? labels[index] : nullptr;
}

void setIsNvidiaForTests(bool on)
{
    configuration().isNvidia = on;
}

void setIsAmdForTests(bool on)
{
    configuration().isAmd = on;
}

} // namespace Qvx::PaintEngine
