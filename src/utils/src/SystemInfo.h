#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

// The system report: what the application knows about the machine it runs on (OpenGL driver and video
// memory, display adapters and their driver age, operating system, CPU, memory, the build), cached per
// process and written once to the log on channel "RunTimeInfo".
namespace Qvx::SystemInfo {

enum VendorKind : int32_t
{
    Unknown = 0,
    Nvidia = 1,
    Amd = 2, // AMD or ATI
    Intel = 3,
};

// One display adapter.
struct GpuDevice
{
    QString desc;
    uint32_t vendorId = 0; // PCI vendor identifier
    uint32_t deviceId = 0; // PCI device identifier
    QString version; // the installed driver's version, formatDriverVersion of driverVersion
    int64_t driverVersion = 0; // high 32 bits, low 32 bits; 0 when the version is unknown
    bool supported = false; // the vendor is one with driver advice
    QString minVersion; // the recommended minimum, empty when not supported
    QString minName; // the vendor's name of that release
    QString minUrl; // where to get it
    bool outdated = false;
};

struct OpenGlInfo
{
    int32_t vendorKind = Unknown;
    QString glVendor = QStringLiteral("Unknown");
    QString glRenderer = QStringLiteral("Unknown");
    QString glVersion = QStringLiteral("Unknown");
    QString glslVersion = QStringLiteral("Unknown");
    uint64_t vramBytes = 0; // video memory of the adapter that runs the context
    QString vram = QStringLiteral("Unknown");
    QMap<QString, QVariant> extra;

    // Index of the adapter that runs the context, -1 when none matches.
    int findGpuDevice(const QList<GpuDevice>& devices) const;
    int deviceIndex(const QList<GpuDevice>& devices) const { return findGpuDevice(devices); }
};

struct MachineInfo
{
    QString osVersion = QStringLiteral("Unknown");
    QString cpuModel = QStringLiteral("Unknown");
    uint64_t ramBytes = 0; // 0: the query failed
    int64_t swapBytes = 0; // 0: no swap, -1: not bounded
    QString ram = QStringLiteral("Unknown");
    QString swap = QStringLiteral("Unknown");
    QMap<QString, QVariant> extra;
};

struct SoftwareVersion
{
    QString softwareVersion = QStringLiteral("Unknown");
    QString softwareVersionName;
    QString sourcesVersion = QStringLiteral("Unknown");
    int32_t buildNumber = 0;
};

struct ProcessMemory
{
    uint64_t privateBytes = 0;
    uint64_t workingSetBytes = 0;
};

// The optional features the command line can switch off.
struct Feature
{
    enum : int
    {
        Tessellation = 0,
        Count = 1,
    };
};

// --- cached records ---

// The first call with a GL context current on its thread fills the cache; without one, while the cache is
// empty, a default record is returned and nothing is kept.
OpenGlInfo openGlInfo();
// The override in bytes when set, else the video memory of openGlInfo().
uint64_t vramBudgetBytes();
// Detected again at every call while the list is empty.
QList<GpuDevice> gpuDevices();
MachineInfo machineInfo();
SoftwareVersion softwareVersion();
inline SoftwareVersion applicationVersion()
{
    return softwareVersion();
}
// Now, not cached; zeros when the process's memory cannot be read.
ProcessMemory processMemoryUsage();

// --- run-time options, set from the command line at start-up ---

void setVramBudgetOverride(uint32_t mib); // 0: no override
uint32_t vramBudgetOverride();
void setViewportDownscale(int factor); // limited to 1..16
int viewportDownscale();
// Throw std::out_of_range for an index other than those of Feature.
void setFeatureEnabled(int index, bool enabled);
bool isFeatureEnabled(int index);

// --- report lines, each one debug message on "RunTimeInfo" ---

void logOpenGlInfo();
void logOpenGlInfo(const OpenGlInfo& info);
void logGpuDevices(const QList<GpuDevice>& devices);
void logSoftwareVersion();
void logSoftwareVersion(const SoftwareVersion& version);
inline void logVersionInfo()
{
    logSoftwareVersion();
}
void logMachineInfo();
void logMachineInfo(const MachineInfo& info);

// --- readings of this machine ---

QString osName();
QString cpuModel(); // "Unknown CPU" when the processor gives no brand string
uint64_t totalPhysicalMemory(); // 0 when unknown
int64_t pagingFileMaximum(); // total swap in bytes; 0 without swap
QList<GpuDevice> detectGpuDevices();
// The display adapters (PCI class 0x03) under a sysfs PCI device folder; names from a pci.ids file when
// one is given and lists them.
QList<GpuDevice> detectGpuDevices(const QString& pciDevicesFolder, const QString& pciIdsPath);
// Fills vramBytes and vram from the driver of the current context.
void detectVideoMemory(OpenGlInfo& info);

// --- pure rules ---

QString formatDriverVersion(uint32_t high, uint32_t low);
// "a.b.c.d" (one to four decimal parts, each below 65536) as formatDriverVersion packs it; false otherwise.
bool parseDriverVersion(const QString& text, int64_t& version);
VendorKind vendorKindOf(const QString& glVendor);
// Fills supported, minVersion, minName, minUrl and outdated from vendorId, desc and driverVersion.
void applyDriverAdvice(GpuDevice& device);
// The Windows "PagingFiles" registry value: bytes, 0 for none, -1 when not bounded.
int64_t pagingFilesMaximum(const QStringList& pagingFiles);
// The contents of /proc/swaps: the sum of the sizes in bytes.
int64_t swapsTotal(const QString& procSwaps);
// The name of a Windows version value (QSysInfo::WindowsVersion).
QString windowsVersionName(int windowsVersion);
// Private bytes from /proc/self/smaps_rollup (or RssAnon of the status when it is empty), working set
// from VmRSS of /proc/self/status.
ProcessMemory parseProcessMemory(const QString& procStatus, const QString& smapsRollup);
QString vramText(uint64_t bytes);
QString ramText(uint64_t bytes);
QString swapText(int64_t bytes);

} // namespace Qvx::SystemInfo
