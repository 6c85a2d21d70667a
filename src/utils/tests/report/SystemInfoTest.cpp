/*
 * Tests how facts about the machine are gathered and reported: driver versions and advice, RAM,
 * swap and process memory, the match between GL context and display adapter, process-wide options
 * and the logged report. Many cases feed fixed text or a made-up sysfs tree to the parsers, while
 * a few read the running machine. The report tests attach a delegate to the log manager and take
 * its lines after a logging call. Options outlive a test, so a guard resets them, and the check of
 * the first GL context runs in a child process because its record is cached for the life of the
 * process.
 */
#include "utils/src/SystemInfo.h"

#include "log/src/LogManager.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSharedPointer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/sysinfo.h>
#include <vector>

namespace Qvx::SystemInfo {
namespace {

constexpr uint64_t kMiB = 1024u * 1024u;

// Collects the report lines that reach the log manager, without the debug-stream prefix.
class ReportLines : public ILogDelegate
{
public:
    // Sends Qt's messages to the log manager while this object lives and remembers the handler
    // that was in force, which the destructor puts back so that later tests log as before.
    ReportLines()
        : previousHandler_(qInstallMessageHandler(&LogManager_::messageHandler))
    {
        LogManager_::instance()->stopBuffering();
    }
    ~ReportLines() override { qInstallMessageHandler(previousHandler_); }

    // Keeps debug-info lines that start with the report's prefix and drops the rest, so other
    // output of the process cannot upset the exact comparisons in the tests. The lock covers
    // lines_ against a take() on another thread.
    void log(LogSeverity severity, const LogChannel&, const QString& message) override
    {
        static const QString prefix = QStringLiteral("\"[DBG INFO][RunTimeInfo]\" ");
        QMutexLocker locker(&mutex_);
        if (severity == LogSeverity::DebugInfo && message.startsWith(prefix))
            lines_ << message.mid(prefix.size());
    }
    // Hands over the lines gathered since the last call and leaves an empty list, so a test can
    // compare the output of one logging call at a time.
    QStringList take()
    {
        QMutexLocker locker(&mutex_);
        return std::exchange(lines_, {});
    }

private:
    QtMessageHandler previousHandler_;
    QMutex mutex_;
    QStringList lines_;
};

// Keeps a ReportLines registered with the log manager for the length of a scope.
struct Recording
{
    Recording()
        : lines(QSharedPointer<ReportLines>::create())
    {
        LogManager_::instance()->addDelegate(lines);
    }
    // The destructor body runs before the members are destroyed, so the delegate is unregistered
    // before this reference to it is released.
    ~Recording() { LogManager_::instance()->removeDelegate(lines); }
    QSharedPointer<ReportLines> lines;
};

// Restores the process-wide options a test changes.
struct OptionsGuard
{
    // Sets fixed values instead of ones saved earlier, so it suits a process that runs with no
    // budget override, a downscale of 1 and tessellation on. Running in a destructor, it also
    // takes effect when an assertion leaves the test early.
    ~OptionsGuard()
    {
        setVramBudgetOverride(0);
        setViewportDownscale(1);
        setFeatureEnabled(Feature::Tessellation, true);
    }
};

// Text that does not parse is recorded as a failure, but the test goes on with whatever v holds.
int64_t version(const char* text)
{
    int64_t v = 0;
    EXPECT_TRUE(parseDriverVersion(QString::fromLatin1(text), v)) << text;
    return v;
}

GpuDevice adapter(uint32_t vendorId, const char* desc, const char* driver = "0.0.0.0")
{
    GpuDevice d;
    d.vendorId = vendorId;
    d.desc = QString::fromLatin1(desc);
    d.driverVersion = version(driver);
    return d;
}

TEST(SystemInfoDriverAdvice, FollowsTheVendorTable)
{
    struct Case
    {
        uint32_t vendor;
        const char* desc;
        const char* driver;
        const char* minName;
        const char* minVersion;
        bool outdated;
    };
    // Neighbouring rows probe the limits. A version equal to the minimum is current and one below
    // it is outdated. Earlier parts outweigh later ones, so 24.21.13.9999 is older than
    // 24.21.14.1163. The product match is a plain, case-sensitive substring: "quadro" misses the
    // Quadro row, while "Radeon Processor" does get the Radeon Pro one. For Intel the last part
    // alone decides: 20.19.15.4834 is outdated, but 10.18.10.4835 is not.
    const Case cases[] = {
        { 0x10DE, "NVIDIA GeForce GTX 1080", "24.21.14.1163", "411.63 WHQL", "24.21.14.1163", false },
        { 0x10DE, "NVIDIA GeForce GTX 1080", "24.21.14.1162", "411.63 WHQL", "24.21.14.1163", true },
        { 0x10DE, "NVIDIA GeForce GTX 1080", "24.21.13.9999", "411.63 WHQL", "24.21.14.1163", true },
        { 0x10DE, "NVIDIA GeForce GTX 1080", "25.21.14.1", "411.63 WHQL", "24.21.14.1163", false },
        { 0x10DE, "NVIDIA Quadro P4000", "24.21.14.1163", "411.81 WHQL", "24.21.14.1181", true },
        { 0x10DE, "NVIDIA quadro P4000", "24.21.14.1163", "411.63 WHQL", "24.21.14.1163", false },
        { 0x1002, "Radeon Pro WX 7100", "22.19.640.2", "17.Q4", "22.19.640.2", false },
        { 0x1002, "AMD Radeon Processor Graphics", "22.19.640.1", "17.Q4", "22.19.640.2", true },
        { 0x1002, "AMD Radeon RX 580", "23.20.15002.10", "17.12.1", "23.20.15002.11", true },
        { 0x1002, "AMD Radeon RX 580", "23.20.15002.11", "17.12.1", "23.20.15002.11", false },
        { 0x8086, "Intel HD Graphics 630", "20.19.15.4834", "15.33", "0.0.0.4835", true },
        { 0x8086, "Intel HD Graphics 630", "10.18.10.4835", "15.33", "0.0.0.4835", false },
        // Most Linux kernel drivers publish no version: nothing says they are old.
        { 0x8086, "Intel HD Graphics 630", "0.0.0.0", "15.33", "0.0.0.4835", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desc) + " " + c.driver);
        GpuDevice d = adapter(c.vendor, c.desc, c.driver);
        applyDriverAdvice(d);
        EXPECT_TRUE(d.supported);
        EXPECT_EQ(d.minName, c.minName);
        EXPECT_EQ(d.minVersion, c.minVersion);
        EXPECT_TRUE(d.minUrl.startsWith("https://"));
        EXPECT_EQ(d.outdated, c.outdated);
    }

    GpuDevice other = adapter(0x1AF4, "Virtio GPU", "1.2.3.4");
    // Advice left from an earlier call must be cleared when the vendor is not in the table.
    other.minName = "stale";
    applyDriverAdvice(other);
    EXPECT_FALSE(other.supported);
    EXPECT_FALSE(other.outdated);
    EXPECT_TRUE(other.minName.isEmpty() && other.minVersion.isEmpty() && other.minUrl.isEmpty());
}

TEST(SystemInfoDriverAdvice, DriverVersionsAreFourSixteenBitParts)
{
    int64_t v = 0;
    ASSERT_TRUE(parseDriverVersion("24.21.14.1163", v));
    // The first part lies in the top 16 bits, so comparing two versions as integers compares them
    // part by part. Here the low word is 14 * 65536 + 1163 = 918667.
    EXPECT_EQ(v, (int64_t(24) << 48) | (int64_t(21) << 32) | (14 << 16) | 1163);
    EXPECT_EQ(formatDriverVersion(uint32_t(uint64_t(v) >> 32), uint32_t(v)), "24.21.14.1163");
    EXPECT_EQ(formatDriverVersion(0xFFFFFFFFu, 0x00010002u), "65535.65535.1.2");
    ASSERT_TRUE(parseDriverVersion("535.104.05", v)); // a Linux module version: missing parts are 0
    // Parts are decimal numbers, so the leading zero of 05 is lost when the version is formatted
    // again.
    EXPECT_EQ(formatDriverVersion(uint32_t(uint64_t(v) >> 32), uint32_t(v)), "535.104.5.0");
    // Refused are an empty text, a fifth part, a part above 65535, a part that is not a number and
    // an empty part.
    for (const char* bad : { "", "1.2.3.4.5", "70000.1", "1.x", "1..2" })
        EXPECT_FALSE(parseDriverVersion(bad, v)) << bad;
}

TEST(SystemInfoMachine, PagingFileValuesGiveTheirMaximum)
{
    struct Case
    {
        QStringList entries;
        int64_t bytes;
        const char* text;
    };
    // An entry is a path, an initial size and a maximum in MiB, split by spaces or tabs, and the
    // maxima add up: 2048 + 4096 = 6144. A pair of zeros leaves the total unbounded whatever the
    // other entries say. An entry without sizes means unbounded when it is alone, but adds nothing
    // beside a sized one. Entries that do not fit the form, such as a path with a space or a
    // maximum that is not a number, are skipped.
    const Case cases[] = {
        { {}, 0, "RAM swap disabled" },
        { { "?:\\pagefile.sys" }, -1, "Not bounded" },
        { { "C:\\pagefile.sys 1024 2048", "D:\\pagefile.sys  512\t4096" }, int64_t(6144 * kMiB), "6144 MB" },
        { { "C:\\pagefile.sys 16 2048", "D:\\pagefile.sys 0 0", "E:\\pagefile.sys 1 4096" }, -1, "Not bounded" },
        { { "?:\\pagefile.sys", "C:\\pagefile.sys 16 2048" }, int64_t(2048 * kMiB), "2048 MB" },
        { { "C:\\Program Files\\pagefile.sys 16 2048", "C:\\pagefile.sys 16 many" }, 0, "RAM swap disabled" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.join('|').toStdString());
        EXPECT_EQ(pagingFilesMaximum(c.entries), c.bytes);
        EXPECT_EQ(swapText(c.bytes), c.text);
    }

    const QString swaps = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
                          "/dev/sda3                               partition\t8388604\t\t0\t\t-2\n"
                          "/swapfile                               file\t\t1048576\t\t512\t\t-3\n";
    // The Size column of /proc/swaps is in KiB and the Used column plays no part: 9437180 KiB are
    // 9663672320 bytes, too many for 32 bits, hence the cast before the multiplication.
    EXPECT_EQ(swapsTotal(swaps), int64_t(8388604 + 1048576) * 1024);
    EXPECT_EQ(swapsTotal("Filename\tType\tSize\tUsed\tPriority\n"), 0);
    EXPECT_EQ(swapsTotal(""), 0);

    EXPECT_EQ(ramText(0), "Couldn't determine the RAM amount");
    // The 5 extra bytes are dropped, as the amount is rounded down to whole MiB.
    EXPECT_EQ(ramText(16 * 1024 * kMiB + 5), "16384 MB");
    EXPECT_EQ(windowsVersionName(0x00c0), "Windows 10");
    EXPECT_EQ(windowsVersionName(0x0090), "Windows 7");
    EXPECT_EQ(windowsVersionName(0x00d0), "Windows - Unknown version");
}

TEST(SystemInfoMachine, ProcessMemoryFromStatusAndRollup)
{
    const QString status = "Name:\ttests\nVmPeak:\t  9000 kB\nVmRSS:\t    4000 kB\nRssAnon:\t    1500 kB\n";
    const QString rollup = "55c8f69b8000-7ffcd6de3000 ---p 00000000 00:00 0   [rollup]\nRss:    4000 kB\n"
                           "Private_Clean:       300 kB\nPrivate_Dirty:      2000 kB\n";
    // With the rollup text, private memory is its clean and dirty parts together, 300 + 2000 =
    // 2300 kB. Without it, RssAnon from the status text stands in, 1500 kB. The working set comes
    // from VmRSS both times.
    ProcessMemory m = parseProcessMemory(status, rollup);
    EXPECT_EQ(m.privateBytes, 2300u * 1024u);
    EXPECT_EQ(m.workingSetBytes, 4000u * 1024u);
    m = parseProcessMemory(status, QString()); // kernels without smaps_rollup
    EXPECT_EQ(m.privateBytes, 1500u * 1024u);
    // Missing text gives zeros, so a caller sees 0 rather than an error.
    m = parseProcessMemory(QString(), QString());
    EXPECT_EQ(m.privateBytes, 0u);
    EXPECT_EQ(m.workingSetBytes, 0u);
}

TEST(SystemInfoMachine, ReadsThisMachine)
{
    const MachineInfo info = machineInfo();
    struct sysinfo si = {};
    ASSERT_EQ(sysinfo(&si), 0);
    // The kernel counts totalram in units of mem_unit bytes, so the product is needed to get
    // bytes.
    EXPECT_EQ(info.ramBytes, uint64_t(si.totalram) * si.mem_unit);
    EXPECT_EQ(info.ram, QString("%1 MB").arg(info.ramBytes / kMiB));
    EXPECT_FALSE(info.osVersion.isEmpty());
    EXPECT_NE(info.osVersion, "Unknown");
    EXPECT_FALSE(info.cpuModel.isEmpty());
    EXPECT_GE(info.swapBytes, 0); // Linux swap is always bounded
    EXPECT_EQ(info.swap, swapText(info.swapBytes));
    EXPECT_TRUE(info.extra.isEmpty());

    // Private memory follows what the process touches.
    const ProcessMemory before = processMemoryUsage();
    ASSERT_GT(before.workingSetBytes, 0u);
    ASSERT_GT(before.privateBytes, 0u);
    const size_t size = 64 * kMiB;
    std::unique_ptr<char[]> block(new char[size]);
    // Allocating mostly reserves address space. Writing to the pages is what makes them resident
    // and private, and so visible in both figures.
    std::memset(block.get(), 1, size);
    const ProcessMemory after = processMemoryUsage();
    // Asking for 60 of the 64 MiB leaves some slack for other pages the process gives back between
    // the two readings.
    EXPECT_GE(after.privateBytes, before.privateBytes + 60 * kMiB);
    EXPECT_GE(after.workingSetBytes, before.workingSetBytes + 60 * kMiB);
    // Reading the block after the measurement gives the memset a visible use, without which the
    // compiler could leave it out.
    EXPECT_EQ(block[size - 1], 1);
}

TEST(SystemInfoAdapters, TheContextPicksTheAdapterSharingMostWords)
{
    // The score of an adapter is the number of words its description shares with these GL strings,
    // counted among adapters of the same vendor: 2 for the first device below and 3 for the
    // second.
    OpenGlInfo gl;
    gl.vendorKind = Nvidia;
    gl.glVendor = "NVIDIA Corporation";
    gl.glRenderer = "GeForce GTX 1080/PCIe/SSE2";
    const GpuDevice two = adapter(0x10DE, "NVIDIA Quadro 1080"); // nvidia, 1080
    const GpuDevice three = adapter(0x10DE, "NVIDIA GeForce GTX"); // nvidia, geforce, gtx
    const GpuDevice none = adapter(0x10DE, "Tesla");
    const GpuDevice intel = adapter(0x8086, "NVIDIA GeForce GTX 1080 PCIe SSE2");

    struct Case
    {
        QList<GpuDevice> devices;
        int expected;
    };
    const Case cases[] = {
        { { two, three }, 1 },
        { { three, two }, 0 },
        { { two, two }, 0 }, // equal scores: the first stays
        { { intel, none }, 1 }, // other vendors never match; the right vendor wins even with no word in common
        { { intel }, -1 },
        { {}, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gl.findGpuDevice(c.devices), c.expected);

    gl.vendorKind = Unknown; // matches nothing
    EXPECT_EQ(gl.deviceIndex({ two, three }), -1);

    EXPECT_EQ(vendorKindOf("NVIDIA Corporation"), Nvidia);
    EXPECT_EQ(vendorKindOf("ATI Technologies Inc."), Amd);
    EXPECT_EQ(vendorKindOf("AMD"), Amd);
    EXPECT_EQ(vendorKindOf("Intel"), Intel);
    EXPECT_EQ(vendorKindOf("Mesa"), Unknown);
    EXPECT_EQ(vendorKindOf("nvidia"), Unknown); // case-sensitive
}

// ASSERT_TRUE needs a function that returns void, and when it fails it leaves just this helper:
// the calling test goes on with the failure recorded.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

TEST(SystemInfoAdapters, DisplayControllersOfTheSysfsTree)
{
    const QString root = testTempDir() + "/pci";
    // The top byte of a PCI class code tells the kind of device, and 0x03 is a display controller.
    // So 0x030000 and 0x038000 are both found and 0x020000 is passed over. The values end in a
    // newline, as they do in the kernel's files.
    const struct
    {
        const char* slot;
        const char* cls;
        const char* vendor;
        const char* device;
    } devices[] = {
        { "0000:01:00.0", "0x030000\n", "0x10de\n", "0x1b80\n" },
        { "0000:00:03.0", "0x020000\n", "0x1af4\n", "0x1041\n" }, // a network controller
        { "0000:02:00.0", "0x038000\n", "0x1234\n", "0x1111\n" },
    };
    for (const auto& d : devices) {
        const QString folder = root + "/" + d.slot;
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + "/class", d.cls);
        writeFile(folder + "/vendor", d.vendor);
        writeFile(folder + "/device", d.device);
    }
    const QString ids = testTempDir() + "/pci.ids";
    // In this format a vendor starts its line, a device has one tab and a subsystem two. The class
    // section at the end has the same layout, so its entries must not be read as vendors and
    // devices.
    writeFile(ids,
        "# comment\n10de  NVIDIA Corporation\n\t1b80  GP104 [GeForce GTX 1080]\n\t\t1043 8591  Subsystem\n"
        "1af4  Red Hat, Inc.\n\t1041  Virtio network device\nC 03  Display controller\n\t00  VGA\n");

    const QList<GpuDevice> found = detectGpuDevices(root, ids);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].desc, "NVIDIA Corporation GP104 [GeForce GTX 1080]");
    EXPECT_EQ(found[0].vendorId, 0x10DEu);
    EXPECT_EQ(found[0].deviceId, 0x1B80u);
    // The tree holds no driver version for this device, so the version is all zeros, and the
    // advice names a minimum without calling the driver outdated.
    EXPECT_EQ(found[0].version, "0.0.0.0");
    EXPECT_TRUE(found[0].supported);
    EXPECT_EQ(found[0].minName, "411.63 WHQL");
    EXPECT_FALSE(found[0].outdated);
    // Vendor 1234 is not in the names file, so the description falls back to the two ids in hex.
    EXPECT_EQ(found[1].desc, "PCI 1234:1111");
    EXPECT_FALSE(found[1].supported);

    EXPECT_TRUE(detectGpuDevices(root + "/missing", ids).isEmpty());
    // value(0) yields a default device when the list is empty, so a detection that finds nothing
    // fails the comparison instead of reading past the end.
    EXPECT_EQ(detectGpuDevices(root, QString()).value(0).desc, "PCI 10de:1b80");
}

TEST(SystemInfoOptions, AreLimitedAndChecked)
{
    OptionsGuard guard;
    // Values are clamped to the range 1 to 16: 0 and -3 become 1, and 40 becomes 16.
    for (const auto& [given, kept] : { std::pair { 0, 1 }, { -3, 1 }, { 1, 1 }, { 2, 2 }, { 16, 16 }, { 40, 16 } }) {
        setViewportDownscale(given);
        EXPECT_EQ(viewportDownscale(), kept) << given;
    }

    EXPECT_TRUE(isFeatureEnabled(Feature::Tessellation));
    setFeatureEnabled(Feature::Tessellation, false);
    EXPECT_FALSE(isFeatureEnabled(Feature::Tessellation));
    // There is a single feature, at index 0, so 1 is the first index past the end. Both the getter
    // and the setter must throw, and the message gives the index and the count.
    for (int index : { 1, -1 }) {
        try {
            isFeatureEnabled(index);
            ADD_FAILURE() << "no exception for " << index;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), ("Index (" + std::to_string(index) + ") out of bound (1)").c_str());
        }
        EXPECT_THROW(setFeatureEnabled(index, true), std::out_of_range);
    }
}

TEST(SystemInfoReport, OpenGlLinesShowTheBudgetOverrideOnlyWhenItDiffers)
{
    OptionsGuard guard;
    Recording recording;
    OpenGlInfo info;
    info.glVendor = "Mesa";
    info.glRenderer = "llvmpipe";
    info.glVersion = "4.5 (Core Profile) Mesa 22.3.6";
    info.glslVersion = "4.50";
    info.vramBytes = 8192 * kMiB;
    info.vram = vramText(info.vramBytes);

    // QDebug puts quotes round a QString but not round a literal label or a number, which is why
    // the values here are quoted and the budget line further down is not.
    const QStringList common = { "glVendor:  \"Mesa\"", "glRenderer:  \"llvmpipe\"",
        "glVersion:  \"4.5 (Core Profile) Mesa 22.3.6\"", "glslVersion:  \"4.50\"", "vram:  \"8192 MB\"" };
    logOpenGlInfo(info);
    EXPECT_EQ(recording.lines->take(), common);

    setVramBudgetOverride(2048);
    // The override is given in MiB and read back in bytes: 2048 * 2^20 = 2^31.
    EXPECT_EQ(vramBudgetBytes(), uint64_t(1) << 31);
    logOpenGlInfo(info);
    EXPECT_EQ(recording.lines->take(), common + QStringList { "vram budget override:  2048 MB" });

    // An override equal to the detected 8192 MB changes nothing, so the extra line must be gone
    // again.
    setVramBudgetOverride(8192);
    logOpenGlInfo(info);
    EXPECT_EQ(recording.lines->take(), common);
}

TEST(SystemInfoReport, DeviceMachineAndVersionLines)
{
    Recording recording;
    GpuDevice nvidia = adapter(0x10DE, "NVIDIA GeForce GTX 1080", "24.21.14.1162");
    nvidia.deviceId = 0x1B80;
    nvidia.version = "24.21.14.1162";
    applyDriverAdvice(nvidia);
    GpuDevice other = adapter(0x1AF4, "Virtio GPU");
    other.deviceId = 0x10;
    other.version = "0.0.0.0";
    applyDriverAdvice(other);

    // These lines are quoted as a whole because each is logged as one string. Ids are padded to
    // four hex digits, so 0x10 prints as 0x0010, and an unsupported device ends at its supported
    // line, with no advice after it.
    logGpuDevices({ nvidia, other });
    EXPECT_EQ(recording.lines->take(),
        (QStringList { "\"Number of detected GPU devices: 2\"", "\"Device[0] driver-desc: NVIDIA GeForce GTX 1080\"",
            "\"Device[0] driver-vendorid: 0x10de\"", "\"Device[0] driver-deviceid: 0x1b80\"",
            "\"Device[0] driver-version: 24.21.14.1162\"", "\"Device[0] driver-supported: 1\"",
            "\"Device[0] driver-minversion: 24.21.14.1163\"", "\"Device[0] driver-minname: 411.63 WHQL\"",
            "\"Device[0] driver-minurl: " + nvidia.minUrl + "\"", "\"Device[0] driver-outdated: 1\"",
            "\"Device[1] driver-desc: Virtio GPU\"", "\"Device[1] driver-vendorid: 0x1af4\"",
            "\"Device[1] driver-deviceid: 0x0010\"", "\"Device[1] driver-version: 0.0.0.0\"",
            "\"Device[1] driver-supported: 0\"" }));

    MachineInfo machine;
    machine.osVersion = "Debian GNU/Linux 12 (bookworm)";
    machine.cpuModel = "  Example CPU @ 3.00GHz";
    machine.ram = ramText(0);
    machine.swap = swapText(-1);
    // Inserted in reverse order on purpose: the extra values are logged sorted by key, so alpha
    // comes before zeta.
    machine.extra.insert("zeta", 2);
    machine.extra.insert("alpha", "first");
    logMachineInfo(machine);
    EXPECT_EQ(recording.lines->take(),
        (QStringList { "osVersion:  \"Debian GNU/Linux 12 (bookworm)\"", "cpuModel:  \"  Example CPU @ 3.00GHz\"",
            "ram:  \"Couldn't determine the RAM amount\"", "swap:  \"Not bounded\"", "\"alpha: first\"",
            "\"zeta: 2\"" }));

    // The version and build number depend on the build, so the expected lines are put together
    // from the same record, and what is checked is their format and order.
    const SoftwareVersion version = softwareVersion();
    EXPECT_TRUE(version.softwareVersionName.isEmpty());
    logVersionInfo();
    EXPECT_EQ(recording.lines->take(),
        (QStringList { "softwareVersion:  \"" + version.softwareVersion + "\"", "softwareVersionName:  \"\"",
            QString("buildNumber:  %1").arg(version.buildNumber),
            "sourcesVersion:  \"" + version.sourcesVersion + "\"" }));
}

// The checks of the case below; what does not hold, one line each.
std::string firstContactFailures()
{
    // Problems are gathered as text rather than through EXPECT macros because this runs in a child
    // process, which passes its result to the parent by exit code and stderr.
    std::string failures;
    const auto check = [&failures](bool holds, const std::string& what) {
        if (!holds)
            failures += what + "\n";
    };
    // Asking before a context exists must not store the placeholder record, or the later call with
    // a context would still say Unknown.
    const OpenGlInfo before = openGlInfo();
    check(before.glVendor == "Unknown", "vendor before any context: " + before.glVendor.toStdString());
    check(before.vram == "Unknown", "video memory before any context: " + before.vram.toStdString());
    check(before.vramBytes == 0u && vramBudgetBytes() == 0u, "a video memory budget before any context");

    // Declared outside the block so that the values can be compared once the context is gone.
    OpenGlInfo filled;
    {
        GlTestContext gl;
        // Having no context counts as a failure here, not as a reason to skip.
        if (!gl.isValid())
            return "no GL context: " + gl.error().toStdString() + "\n";
        filled = openGlInfo();
        check(filled.glRenderer.contains("llvmpipe"), "renderer: " + filled.glRenderer.toStdString());
        check(filled.vendorKind == Unknown, "Mesa taken for a known vendor");
        // llvmpipe reports system memory through GLX_MESA_query_renderer.
        check(filled.vramBytes > 0u, "no video memory from the context");
        // The text is made from the byte count in whole MiB, so the two fields must agree.
        check(
            filled.vram == QString("%1 MB").arg(filled.vramBytes / kMiB), "memory text: " + filled.vram.toStdString());
        check(filled.extra.isEmpty(), "extra values");
    }
    // Cached: the record outlives the context.
    const OpenGlInfo after = openGlInfo();
    check(after.glRenderer == filled.glRenderer, "renderer after the context: " + after.glRenderer.toStdString());
    check(after.vramBytes == filled.vramBytes && vramBudgetBytes() == filled.vramBytes, "memory after the context");
    return failures;
}

// The record is taken once per process, so "before any context" holds only in a process where none was
// current yet: the checks run in a fresh run of this program (a threadsafe death test runs it again with
// only this case), whatever ran before in this one.
TEST(SystemInfoReport, OpenGlRecordIsTakenFromTheFirstCurrentContext)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement has to end the child itself. Exit code 0 stands for an empty list of failures,
    // and the list goes to stderr so that the death test can show it when the code does not match.
    EXPECT_EXIT(
        {
            const std::string failures = firstContactFailures();
            std::fputs(failures.c_str(), stderr);
            std::exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Qvx::SystemInfo
