/*
 * Gathers facts about the graphics adapters, driver, memory, processor and build, turns them into
 * display text and writes them to the log. Parsing and judging are kept in functions that take
 * text or numbers, so they work without touching the machine; the readings feed them from procfs,
 * sysfs, cpuid and the platform classes. The cached getters run the readings on first use under
 * one shared lock and hand out copies, which the log functions then print. The run-time options
 * are separate atomics that need no lock. An adapter's description and driver version must be set
 * before the driver advice is applied, because the advice depends on both.
 */
#include "utils/src/SystemInfo.h"

#include "log/src/LogManager.h"
#include "platform/src/BuildInfo.h"
#include "platform/src/GpuInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/sysinfo.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Qvx::SystemInfo {

namespace {

const QString kChannel = QStringLiteral("RunTimeInfo");
constexpr uint64_t kMiB = 1024u * 1024u;

// The caches are filled once; the lock only keeps two first callers from filling them together.
struct Caches
{
    // Not recursive: code that runs while this is held must not call another cached getter, or the
    // thread blocks on itself.
    QMutex mutex;
    std::optional<OpenGlInfo> openGl;
    // Has no optional around it, so an empty list doubles as "not filled yet".
    QList<GpuDevice> devices;
    std::optional<MachineInfo> machine;
    std::optional<SoftwareVersion> version;
};

Caches& caches()
{
    // Built at the first call, and the language makes that construction thread-safe, so the mutex
    // inside exists before anyone can lock it.
    static Caches c;
    return c;
}

std::atomic<uint32_t> g_vramBudgetOverride { 0 };
std::atomic<int> g_viewportDownscale { 1 };
// The initialiser covers just the first element. A feature added to Feature would start as false
// unless it gets its own entry here.
std::atomic<bool> g_features[Feature::Count] = { { true } };

void checkFeatureIndex(int index)
{
    // The index is signed, so negative values need their own test before it reaches the array.
    if (index < 0 || index >= Feature::Count)
        throw std::out_of_range(
            "Index (" + std::to_string(index) + ") out of bound (" + std::to_string(int(Feature::Count)) + ")");
}

QString readTextFile(const QString& path)
{
    // An empty path, a file that cannot be opened and an empty file all give the same empty
    // string. Callers rely on that: a missing file ends up as zero, as no match or as an empty
    // table.
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // sysfs and procfs files report size 0: read until the end rather than by size.
    return QString::fromUtf8(file.readAll());
}

uint32_t hexValue(const QString& text)
{
    // Base 16 accepts the "0x" prefix that sysfs writes, and trimming removes the line end:
    // "0x10de\n" gives 0x10DE. Text that is not a number gives 0, so a PCI entry with an
    // unreadable class is not taken for a display adapter.
    bool ok = false;
    const uint32_t value = text.trimmed().toUInt(&ok, 16);
    return ok ? value : 0;
}

// Vendor and device names from a pci.ids file: vendor lines "vvvv  Name", device lines "\tdddd  Name".
struct PciNames
{
    QHash<uint32_t, QString> vendors;
    QHash<uint64_t, QString> devices;

    // The vendor fills the high 32 bits because device numbers are unique only within a vendor:
    // 0x10DE and 0x1C82 give 0x000010DE00001C82. The cast must come before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    static uint64_t key(uint32_t vendor, uint32_t device) { return (uint64_t(vendor) << 32) | device; }

    explicit PciNames(const QString& path)
    {
        const QStringList lines = readTextFile(path).split(QLatin1Char('\n'));
        uint32_t vendor = 0;
        // Stays false until the first vendor line, so a device line before it is dropped instead
        // of being filed under vendor 0.
        bool inVendor = false;
        for (const QString& line : lines) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (line.startsWith(QLatin1String("C "))) // device classes follow the vendors: stop there
                break;
            // Lines with two tabs describe subsystems. They also begin with four hex digits, so
            // without this test they would be stored as devices of the current vendor.
            const bool device = line.startsWith(QLatin1Char('\t')) && !line.startsWith(QLatin1String("\t\t"));
            const QString body = line.trimmed();
            bool ok = false;
            const uint32_t id = body.left(4).toUInt(&ok, 16);
            // Needs four hex digits and at least two more characters. "10de  NVIDIA Corporation"
            // gives the id 0x10DE and, from position 4 after trimming, the name.
            if (!ok || body.size() < 6)
                continue;
            const QString name = body.mid(4).trimmed();
            if (!line.startsWith(QLatin1Char('\t'))) {
                vendor = id;
                inVendor = true;
                vendors.insert(id, name);
            } else if (device && inVendor) {
                devices.insert(key(vendor, id), name);
            }
        }
    }

    QString describe(uint32_t vendor, uint32_t device) const
    {
        // Both names are needed. If either is missing the result is the numeric form, such as "PCI
        // 10de:1c82". That form contains none of the product words applyDriverAdvice looks for, so
        // such a device gets the general advice of its vendor.
        const QString vendorName = vendors.value(vendor);
        const QString deviceName = devices.value(key(vendor, device));
        if (!vendorName.isEmpty() && !deviceName.isEmpty())
            return vendorName + QLatin1Char(' ') + deviceName;
        return QStringLiteral("PCI %1:%2").arg(vendor, 4, 16, QLatin1Char('0')).arg(device, 4, 16, QLatin1Char('0'));
    }
};

// The version of the kernel driver bound to a PCI device, 0 when the driver does not publish one.
int64_t kernelDriverVersion(const QString& deviceFolder)
{
    // The link leads to the folder of the bound driver, and its last component is taken as the
    // module name: a target ending in "drivers/nvidia" leads to /sys/module/nvidia/version.
    // Without a bound driver there is no link and the target is empty.
    const QString driver = QFileInfo(deviceFolder + QStringLiteral("/driver")).symLinkTarget();
    if (driver.isEmpty())
        return 0;
    const QString module = QFileInfo(driver).fileName();
    int64_t version = 0;
    const QString text = readTextFile(QStringLiteral("/sys/module/%1/version").arg(module)).trimmed();
    return parseDriverVersion(text, version) ? version : 0;
}

std::optional<uint64_t> kibField(const QString& text, const char* key)
{
    // The multiline option lets ^ and $ match at each line of the file, so the key must start a
    // line. The key goes into the pattern unescaped and must hold no regular expression
    // characters. "VmRSS:   2048 kB" gives 2097152. A missing field gives nullopt, which callers
    // can tell from a field that is present and zero.
    const QRegularExpression line(
        QStringLiteral("^%1:\\s*(\\d+)\\s*kB\\s*$").arg(QLatin1String(key)), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toULongLong() * 1024u;
}

QString deviceLine(int index, const QString& text)
{
    // The text is appended after arg() has run, so a "%1" inside an adapter name is not replaced.
    return QStringLiteral("Device[%1] driver-").arg(index) + text;
}

QString hexId(uint32_t id)
{
    return QStringLiteral("0x%1").arg(id, 4, 16, QLatin1Char('0'));
}

} // namespace

// --- pure rules ---

QString formatDriverVersion(uint32_t high, uint32_t low)
{
    // Each argument holds two 16-bit parts, the more significant one on top: high = (23 << 16) |
    // 20 and low = (15002 << 16) | 11 give "23.20.15002.11".
    return QStringLiteral("%1.%2.%3.%4").arg(high >> 16).arg(high & 0xFFFFu).arg(low >> 16).arg(low & 0xFFFFu);
}

bool parseDriverVersion(const QString& text, int64_t& version)
{
    // Splitting an empty text yields one empty part, which fails the number test below, so empty
    // input returns false. On failure the output argument keeps its former value.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    uint64_t packed = 0;
    // Runs four times whatever the number of parts, so a short version is padded on the right and
    // its first part stays the most significant: "22.19" packs to 0x0016001300000000.
    for (int i = 0; i < 4; ++i) {
        uint32_t value = 0;
        if (i < parts.size()) {
            bool ok = false;
            value = parts[i].toUInt(&ok, 10);
            if (!ok || value > 0xFFFFu)
                return false;
        }
        packed = (packed << 16) | value;
    }
    // A first part of 32768 or more sets the sign bit. Code that splits the value again must
    // therefore go through uint64_t, and comparing two packed values as signed numbers would put
    // such versions first.
    version = static_cast<int64_t>(packed);
    return true;
}

VendorKind vendorKindOf(const QString& glVendor)
{
    if (glVendor.contains(QLatin1String("NVIDIA")))
        return Nvidia;
    // The comparison must stay case-sensitive: "Corporation" contains "ati" in small letters, so
    // ignoring case would turn "Intel Corporation" into Amd.
    if (glVendor.contains(QLatin1String("ATI")) || glVendor.contains(QLatin1String("AMD")))
        return Amd;
    if (glVendor.contains(QLatin1String("Intel")))
        return Intel;
    return Unknown;
}

void applyDriverAdvice(GpuDevice& device)
{
    struct Advice
    {
        const char* name;
        uint32_t high;
        uint32_t low;
        // When set, just the lowest 16 bits of the driver version are compared and the first three
        // parts are ignored.
        bool buildNumberOnly;
        const char* url;
    };
    // Builds one 32-bit half of a version in the layout parseDriverVersion produces, so the
    // minimums can be compared with driverVersion directly.
    const auto pack = [](uint32_t a, uint32_t b) { return (a << 16) | b; };
    std::optional<Advice> advice;
    const QString& desc = device.desc;
    if (device.vendorId == 0x1002) {
        // The product line is told from the description, by a case-sensitive search, so desc must
        // be filled before this function runs.
        if (desc.contains(QLatin1String("Pro")))
            advice = Advice { "17.Q4", pack(22, 19), pack(640, 2), false,
                "https://www.amd.com/en/support/professional-graphics" };
        else
            advice = Advice { "17.12.1", pack(23, 20), pack(15002, 11), false, "https://www.amd.com/en/support" };
    } else if (device.vendorId == 0x10DE) {
        if (desc.contains(QLatin1String("Quadro")))
            advice = Advice { "411.81 WHQL", pack(24, 21), pack(14, 1181), false,
                "https://www.nvidia.com/Download/index.aspx" };
        else
            advice = Advice { "411.63 WHQL", pack(24, 21), pack(14, 1163), false,
                "https://www.nvidia.com/en-us/geforce/drivers/" };
    } else if (device.vendorId == 0x8086) {
        advice = Advice { "15.33", pack(0, 0), pack(0, 4835), true, "https://downloadcenter.intel.com/" };
    }

    device.supported = advice.has_value();
    // Reset before the early returns, so a device that is judged a second time does not keep an
    // old result. The texts are cleared below for the same reason.
    device.outdated = false;
    if (!advice) {
        device.minVersion.clear();
        device.minName.clear();
        device.minUrl.clear();
        return;
    }
    device.minVersion = formatDriverVersion(advice->high, advice->low);
    device.minName = QString::fromLatin1(advice->name);
    device.minUrl = QString::fromLatin1(advice->url);
    // A driver that publishes no version (most Linux kernel drivers) cannot be judged old.
    if (device.driverVersion == 0)
        return;
    const uint32_t high = static_cast<uint32_t>(static_cast<uint64_t>(device.driverVersion) >> 32);
    const uint32_t low = static_cast<uint32_t>(device.driverVersion);
    // With a minimum of 23.20.15002.11, driver 23.20.15001.30 is outdated: the high halves are
    // equal and the low half is smaller. In the build-number case 20.19.15.4835 passes against
    // 4835, and 20.19.15.4834 is outdated.
    if (advice->buildNumberOnly)
        device.outdated = (low & 0xFFFFu) < advice->low;
    else
        device.outdated = high < advice->high || (high == advice->high && low < advice->low);
}

int64_t pagingFilesMaximum(const QStringList& pagingFiles)
{
    if (pagingFiles.isEmpty())
        return 0;
    // A single entry that begins with '?' carries no usable sizes and is reported as unbounded.
    if (pagingFiles.size() == 1 && pagingFiles.front().startsWith(QLatin1Char('?')))
        return -1;
    int64_t total = 0;
    for (const QString& entry : pagingFiles) {
        // An entry reads path, minimum, maximum, with sizes in MiB: "C:\pagefile.sys 1024 4096"
        // adds 4294967296 bytes. Entries without exactly three fields, or whose maximum is not a
        // number, are skipped.
        const QStringList parts = entry.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (parts.size() != 3)
            continue;
        bool ok = false;
        const qlonglong maximum = parts[2].toLongLong(&ok, 10);
        if (!ok)
            continue;
        // One entry with a maximum of zero makes the whole result unbounded, whatever the earlier
        // entries added up to.
        if (maximum == 0)
            return -1;
        total += maximum * int64_t(kMiB);
    }
    return total;
}

int64_t swapsTotal(const QString& procSwaps)
{
    int64_t total = 0;
    const QStringList lines = procSwaps.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) { // the first line names the columns
        // The third column is the size in KiB: "/dev/sda2 partition 2097148 0 -2" adds 2147479552
        // bytes. Short or unreadable lines are skipped, and empty input never enters the loop, so
        // the result is 0, which swapText shows as disabled swap.
        const QStringList parts = lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (parts.size() < 3)
            continue;
        bool ok = false;
        const qlonglong kib = parts[2].toLongLong(&ok, 10);
        if (ok && kib > 0)
            total += kib * 1024;
    }
    return total;
}

QString windowsVersionName(int windowsVersion)
{
    // The match is exact: a value between two listed ones gets the unknown text, not the nearest
    // name.
    switch (windowsVersion) {
    case 0x0010:
        return QStringLiteral("Windows NT");
    case 0x0020:
        return QStringLiteral("Windows 2000");
    case 0x0030:
        return QStringLiteral("Windows XP");
    case 0x0040:
        return QStringLiteral("Windows 2003");
    case 0x0080:
        return QStringLiteral("Windows Vista");
    case 0x0090:
        return QStringLiteral("Windows 7");
    case 0x00a0:
        return QStringLiteral("Windows 8");
    case 0x00b0:
        return QStringLiteral("Windows 8.1");
    case 0x00c0:
        return QStringLiteral("Windows 10");
    default:
        return QStringLiteral("Windows - Unknown version");
    }
}

ProcessMemory parseProcessMemory(const QString& procStatus, const QString& smapsRollup)
{
    ProcessMemory memory;
    const std::optional<uint64_t> clean = kibField(smapsRollup, "Private_Clean");
    const std::optional<uint64_t> dirty = kibField(smapsRollup, "Private_Dirty");
    // One of the two fields is enough, and the other then counts as zero: 100 kB clean and 300 kB
    // dirty give 409600 bytes. The fallback depends on the fields being absent, not on their being
    // zero, so a process with no private pages still reports 0 from the first source.
    if (clean || dirty)
        memory.privateBytes = clean.value_or(0) + dirty.value_or(0);
    else
        memory.privateBytes = kibField(procStatus, "RssAnon").value_or(0);
    memory.workingSetBytes = kibField(procStatus, "VmRSS").value_or(0);
    return memory;
}

QString vramText(uint64_t bytes)
{
    // Whole-number division drops the remainder, so anything below 1 MiB, including an unknown
    // amount of 0, reads "0 MB".
    return QStringLiteral("%1 MB").arg(bytes / kMiB);
}

QString ramText(uint64_t bytes)
{
    return bytes != 0 ? QStringLiteral("%1 MB").arg(bytes / kMiB) : QStringLiteral("Couldn't determine the RAM amount");
}

QString swapText(int64_t bytes)
{
    // Zero and negative values are states, not sizes: -1 is how pagingFilesMaximum reports an
    // unbounded file. Both must be handled before the division.
    if (bytes == 0)
        return QStringLiteral("RAM swap disabled");
    if (bytes < 0)
        return QStringLiteral("Not bounded");
    return QStringLiteral("%1 MB").arg(bytes / int64_t(kMiB));
}

int OpenGlInfo::findGpuDevice(const QList<GpuDevice>& devices) const
{
    uint32_t expected = 0;
    switch (vendorKind) {
    case Nvidia:
        expected = 0x10DE;
        break;
    case Amd:
        expected = 0x1002;
        break;
    case Intel:
        expected = 0x8086;
        break;
    default:
        return -1;
    }
    // Splitting at slashes as well as white space frees words that renderer strings join: "1050
    // Ti/PCIe/SSE2" becomes "1050", "ti", "pcie" and "sse2". Both sides are put in lower case to
    // compare equal.
    QStringList contextWords = (glVendor + QLatin1Char(' ') + glRenderer)
                                   .toLower()
                                   .split(QRegularExpression(QStringLiteral("[/\\s]")), Qt::SkipEmptyParts);
    // std::set_intersection requires both ranges sorted in the same order; without the two sorts
    // it would miss common words.
    std::sort(contextWords.begin(), contextWords.end());

    int best = -1;
    // Starts below zero so that an adapter of the right vendor wins even when it shares no word
    // with the context.
    int bestScore = -1;
    for (int i = 0; i < devices.size(); ++i) {
        if (devices[i].vendorId != expected)
            continue;
        QStringList words = devices[i].desc.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::sort(words.begin(), words.end());
        QStringList common;
        std::set_intersection(
            contextWords.begin(), contextWords.end(), words.begin(), words.end(), std::back_inserter(common));
        // The score is the number of shared words: "NVIDIA Corporation GK208" scores 2 against a
        // context that has the first two. The strict comparison keeps the earlier adapter on a
        // tie.
        if (int(common.size()) > bestScore) {
            best = i;
            bestScore = int(common.size());
        }
    }
    return best;
}

// --- readings ---

QString osName()
{
    return QSysInfo::prettyProductName();
}

QString cpuModel()
{
    // Zeroed so that a processor without brand leaves, or another architecture, leaves an empty
    // string and ends in the "Unknown CPU" answer.
    char brand[64] = {};
#if defined(__x86_64__) || defined(__i386__)
    const unsigned int highest = __get_cpuid_max(0x80000000u, nullptr);
    // The brand string takes three leaves, 0x80000002 to 0x80000004, so the highest supported one
    // must reach the last of them before any is read.
    if (highest >= 0x80000004u) {
        for (unsigned int leaf = 0; leaf < 3; ++leaf) {
            unsigned int regs[4] = { 0, 0, 0, 0 };
            __cpuid(0x80000002u + leaf, regs[0], regs[1], regs[2], regs[3]);
            // Each leaf returns 16 characters in its four registers, in the order they are copied:
            // the second leaf fills bytes 16 to 31. The three together fill 48 of the 64 bytes.
            std::memcpy(brand + 16 * leaf, regs, sizeof regs);
        }
    }
#endif
    brand[sizeof brand - 1] = '\0';
    if (brand[0] == '\0')
        return QStringLiteral("Unknown CPU");
    return QString::fromLatin1(brand);
}

uint64_t totalPhysicalMemory()
{
    // The struct keyword is required, because the function of the same name hides the type.
    struct sysinfo info = {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes: 4194304 units of 4096 give 17179869184. The cast
    // comes first so that the product does not overflow where unsigned long has 32 bits.
    return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

int64_t pagingFileMaximum()
{
    return swapsTotal(readTextFile(QStringLiteral("/proc/swaps")));
}

QList<GpuDevice> detectGpuDevices(const QString& pciDevicesFolder, const QString& pciIdsPath)
{
    QList<GpuDevice> devices;
    const PciNames names(pciIdsPath);
    QDir folder(pciDevicesFolder);
    // Sorted by name, so the positions in the result do not depend on the order in which the
    // folder is listed. findGpuDevice and the log refer to adapters by that position.
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        const QString path = folder.filePath(entry);
        // Class 0x03xxxx: display controllers (VGA, XGA, 3D, other).
        if (hexValue(readTextFile(path + QStringLiteral("/class"))) >> 16 != 0x03)
            continue;
        GpuDevice device;
        device.vendorId = hexValue(readTextFile(path + QStringLiteral("/vendor")));
        device.deviceId = hexValue(readTextFile(path + QStringLiteral("/device")));
        device.desc = names.describe(device.vendorId, device.deviceId);
        device.driverVersion = kernelDriverVersion(path);
        const uint64_t version = static_cast<uint64_t>(device.driverVersion);
        device.version = formatDriverVersion(uint32_t(version >> 32), uint32_t(version));
        // Must come after the vendor, description and driver version are set, since it reads all
        // three.
        applyDriverAdvice(device);
        devices.append(device);
    }
    return devices;
}

QList<GpuDevice> detectGpuDevices()
{
    // The first file that exists wins. If neither does, the path stays empty, the name tables stay
    // empty and adapters are described by their numbers.
    QString pciIds;
    for (const char* candidate : { "/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids" }) {
        if (QFileInfo::exists(QString::fromLatin1(candidate))) {
            pciIds = QString::fromLatin1(candidate);
            break;
        }
    }
    return detectGpuDevices(QStringLiteral("/sys/bus/pci/devices"), pciIds);
}

void detectVideoMemory(OpenGlInfo& info)
{
    // The driver's own answer describes the adapter of the current context, so no adapter matching is needed.
    info.vramBytes = Platform::GpuInfo::query().videoMemory.bytes;
    // The text is derived from the number just stored, so the two must be updated together.
    info.vram = vramText(info.vramBytes);
}

// --- cached records ---

OpenGlInfo openGlInfo()
{
    Caches& c = caches();
    QMutexLocker locker(&c.mutex);
    // Tested before the context, so once the record is filled, threads without a GL context get it
    // too.
    if (c.openGl)
        return *c.openGl;
    if (!Platform::GpuInfo::hasCurrentContext())
        return OpenGlInfo();
    const Platform::GpuInfo gpu = Platform::GpuInfo::query();
    OpenGlInfo info;
    info.glVendor = gpu.vendor;
    info.glRenderer = gpu.renderer;
    info.glVersion = gpu.version;
    info.glslVersion = gpu.glslVersion;
    info.vendorKind = vendorKindOf(info.glVendor);
    // Runs with the cache lock held, so it must fill the record it is given and not call
    // openGlInfo().
    detectVideoMemory(info);
    c.openGl = info;
    return info;
}

uint64_t vramBudgetBytes()
{
    // Read once into a local, so the test and the multiplication see the same value even if
    // another thread changes the override. Without an override, the result is 0 as long as
    // openGlInfo() can only return its default record.
    const uint32_t mib = vramBudgetOverride();
    return mib != 0 ? uint64_t(mib) * kMiB : openGlInfo().vramBytes;
}

QList<GpuDevice> gpuDevices()
{
    Caches& c = caches();
    QMutexLocker locker(&c.mutex);
    if (c.devices.isEmpty())
        c.devices = detectGpuDevices();
    return c.devices;
}

MachineInfo machineInfo()
{
    Caches& c = caches();
    QMutexLocker locker(&c.mutex);
    // Failed readings are kept as well: a RAM amount of 0 is not tried again later in the process.
    if (!c.machine) {
        MachineInfo info;
        info.osVersion = osName();
        info.cpuModel = cpuModel();
        info.ramBytes = totalPhysicalMemory();
        info.swapBytes = pagingFileMaximum();
        // The texts are made from the byte counts, so those must be read first.
        info.ram = ramText(info.ramBytes);
        info.swap = swapText(info.swapBytes);
        c.machine = info;
    }
    return *c.machine;
}

SoftwareVersion softwareVersion()
{
    Caches& c = caches();
    QMutexLocker locker(&c.mutex);
    if (!c.version) {
        SoftwareVersion version;
        version.softwareVersion = Platform::BuildInfo::softwareVersion();
        version.softwareVersionName = Platform::BuildInfo::softwareVersionName();
        version.sourcesVersion = Platform::BuildInfo::sourcesVersion();
        version.buildNumber = Platform::BuildInfo::buildNumber();
        c.version = version;
    }
    return *c.version;
}

ProcessMemory processMemoryUsage()
{
    return parseProcessMemory(
        readTextFile(QStringLiteral("/proc/self/status")), readTextFile(QStringLiteral("/proc/self/smaps_rollup")));
}

// --- options ---

void setVramBudgetOverride(uint32_t mib)
{
    g_vramBudgetOverride.store(mib);
}

uint32_t vramBudgetOverride()
{
    return g_vramBudgetOverride.load();
}

void setViewportDownscale(int factor)
{
    // 0 becomes 1 and 100 becomes 16, so a reader can divide by the factor without testing for
    // zero.
    g_viewportDownscale.store(std::clamp(factor, 1, 16));
}

int viewportDownscale()
{
    return g_viewportDownscale.load();
}

void setFeatureEnabled(int index, bool enabled)
{
    checkFeatureIndex(index);
    g_features[index].store(enabled);
}

bool isFeatureEnabled(int index)
{
    checkFeatureIndex(index);
    return g_features[index].load();
}

// --- report lines ---

void logOpenGlInfo()
{
    logOpenGlInfo(openGlInfo());
}

void logOpenGlInfo(const OpenGlInfo& info)
{
    logDebugInfo(kChannel) << "glVendor: " << info.glVendor;
    logDebugInfo(kChannel) << "glRenderer: " << info.glRenderer;
    logDebugInfo(kChannel) << "glVersion: " << info.glVersion;
    logDebugInfo(kChannel) << "glslVersion: " << info.glslVersion;
    logDebugInfo(kChannel) << "vram: " << info.vram;
    // The budget is worked out from the record passed in; vramBudgetBytes() would use the cached
    // one, which may differ. The line appears only if the override changes the amount, so an
    // override equal to the detected memory is not logged.
    const uint32_t mib = vramBudgetOverride();
    const uint64_t budget = mib != 0 ? uint64_t(mib) * kMiB : info.vramBytes;
    if (budget != info.vramBytes)
        logDebugInfo(kChannel) << "vram budget override: " << qulonglong(budget / kMiB) << "MB";
}

void logGpuDevices(const QList<GpuDevice>& devices)
{
    logDebugInfo(kChannel) << QStringLiteral("Number of detected GPU devices: %1").arg(devices.size());
    for (int i = 0; i < devices.size(); ++i) {
        const GpuDevice& d = devices[i];
        logDebugInfo(kChannel) << deviceLine(i, QStringLiteral("desc: ") + d.desc);
        logDebugInfo(kChannel) << deviceLine(i, QStringLiteral("vendorid: ") + hexId(d.vendorId));
        logDebugInfo(kChannel) << deviceLine(i, QStringLiteral("deviceid: ") + hexId(d.deviceId));
        logDebugInfo(kChannel) << deviceLine(i, QStringLiteral("version: ") + d.version);
        logDebugInfo(kChannel) << deviceLine(i, QStringLiteral("supported: %1").arg(d.supported ? 1 : 0));
        // Without advice the minimum fields are empty and the driver's age was not judged, so
        // those lines are left out.
        if (!d.supported)
            continue;
        logDebugInfo(kChannel) << deviceLine(i, QStringLiteral("minversion: ") + d.minVersion);
        logDebugInfo(kChannel) << deviceLine(i, QStringLiteral("minname: ") + d.minName);
        logDebugInfo(kChannel) << deviceLine(i, QStringLiteral("minurl: ") + d.minUrl);
        logDebugInfo(kChannel) << deviceLine(i, QStringLiteral("outdated: %1").arg(d.outdated ? 1 : 0));
    }
}

void logSoftwareVersion()
{
    logSoftwareVersion(softwareVersion());
}

void logSoftwareVersion(const SoftwareVersion& version)
{
    logDebugInfo(kChannel) << "softwareVersion: " << version.softwareVersion;
    logDebugInfo(kChannel) << "softwareVersionName: " << version.softwareVersionName;
    logDebugInfo(kChannel) << "buildNumber: " << version.buildNumber;
    logDebugInfo(kChannel) << "sourcesVersion: " << version.sourcesVersion;
}

void logMachineInfo()
{
    logMachineInfo(machineInfo());
}

void logMachineInfo(const MachineInfo& info)
{
    logDebugInfo(kChannel) << "osVersion: " << info.osVersion;
    logDebugInfo(kChannel) << "cpuModel: " << info.cpuModel;
    logDebugInfo(kChannel) << "ram: " << info.ram;
    logDebugInfo(kChannel) << "swap: " << info.swap;
    // Both texts go into one arg() call, so a "%2" inside a key is not replaced by the value.
    // machineInfo() leaves this map empty; entries come from a record that a caller has filled.
    for (auto it = info.extra.cbegin(); it != info.extra.cend(); ++it)
        logDebugInfo(kChannel) << QStringLiteral("%1: %2").arg(it.key(), it.value().toString());
}

} // namespace Qvx::SystemInfo
