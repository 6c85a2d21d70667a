/*
 * Checks how memory budgets and the shared engine configuration follow from the detected hardware.
 * The budget tests compare returned values with tables. The configuration tests pass made-up GL
 * info, devices and VRAM to initEngineConfiguration, then read the outcome through
 * engineConfiguration and the warnings through a log delegate that the fixture installs. The
 * configuration outlives each call, so a test has to initialise it before reading it, and empty
 * the capture before the call whose warnings it counts.
 */
#include "paintengine/src/core/EngineConfiguration.h"

#include "log/src/LogManager.h"

#include <QSharedPointer>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

struct Line
{
    LogSeverity severity;
    QString channel;
    QString message;
};

// Collects delivered messages until take is called. The mutex covers both sides, so a message
// logged on a different thread cannot change the vector while it is being emptied.
class LogCapture : public ILogDelegate
{
public:
    void log(LogSeverity severity, const LogChannel& channel, const QString& message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The channel is stored as a QString, which lets the tests compare it with a plain
        // literal.
        lines.push_back({ severity, channel, message });
    }
    std::vector<Line> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Hands over the collected lines and leaves an empty vector in one step under the lock, so
        // no line is returned twice.
        return std::exchange(lines, {});
    }
    std::mutex mutex;
    std::vector<Line> lines;
};

class EngineConfigurationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        capture = QSharedPointer<LogCapture>::create();
        LogManager_::createInstance()->addDelegate(capture);
    }
    void TearDown() override
    {
        // The instance can be null, hence the check. Removing the delegate keeps the messages of
        // later tests out of this capture.
        if (LogManager_* m = LogManager_::instance())
            m->removeDelegate(capture);
    }
    QSharedPointer<LogCapture> capture;
};

// The 64-bit operand matters: 8 * GiB is 2^33 and does not fit in 32 bits.
constexpr uint64_t MiB = uint64_t(1) << 20;
constexpr uint64_t GiB = uint64_t(1) << 30;

TEST(EngineBudgetsTest, PreviewAndMainBudgetsFollowTheDetectedMemory)
{
    struct Row
    {
        const char* what;
        EngineBudgets got;
        EngineBudgets expected;
    };
    // With known VRAM, the preview rows give half of it as the third value, then a quarter and
    // three quarters of that as the second and sixth: 8 GiB gives 4, 1 and 3 GiB. In the main rows
    // with known VRAM and 32 GiB of RAM, the first value is twice the third and the second a
    // quarter of the first: 6528 MiB gives 13056 and 3264. With 6 GiB of RAM, 2 GiB is doubled
    // instead, which gives 4 GiB and 1 GiB.
    const Row rows[] = {
        { "preview, unknown VRAM", previewBudgets(0), { 0, 512 * MiB, GiB, 128 * MiB, 256 * MiB, 0 } },
        { "preview, 8 GiB", previewBudgets(8 * GiB), { 0, GiB, 4 * GiB, 128 * MiB, 256 * MiB, 3 * GiB } },
        { "preview, 1 GiB", previewBudgets(GiB), { 0, 128 * MiB, 512 * MiB, 128 * MiB, 256 * MiB, 384 * MiB } },
        { "main, unknown VRAM", mainBudgets(GiB, 0, 32 * GiB), { 2 * GiB, 256 * MiB, GiB, 128 * MiB, 256 * MiB, 0 } },
        { "main, 8 GiB, 32 GiB RAM", mainBudgets(GiB, 8 * GiB, 32 * GiB),
            { 13056 * MiB, 3264 * MiB, 6528 * MiB, 128 * MiB, 256 * MiB, 2176 * MiB } },
        { "main, 2 GiB: raised to 512 MiB", mainBudgets(GiB, 2 * GiB, 32 * GiB),
            { GiB, 256 * MiB, 512 * MiB, 128 * MiB, 256 * MiB, 512 * MiB / 3 } },
        { "main, 1 GiB: kept limited to VRAM", mainBudgets(GiB, GiB, 32 * GiB),
            { GiB, 256 * MiB, 512 * MiB, 128 * MiB, 256 * MiB, 512 * MiB / 3 } },
        { "main, 8 GiB, 6 GiB RAM: a third of RAM", mainBudgets(GiB, 8 * GiB, 6 * GiB),
            { 4 * GiB, GiB, 6528 * MiB, 128 * MiB, 256 * MiB, 2176 * MiB } },
        { "main, RAM unknown", mainBudgets(GiB, 8 * GiB, 0), { 0, 0, 6528 * MiB, 128 * MiB, 256 * MiB, 2176 * MiB } },
        { "small engines", smallEngineBudgets(), { 64 * MiB, 32 * MiB, 32 * MiB, 32 * MiB, 8 * MiB, 0 } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.got, row.expected) << row.what;
}

TEST(EngineBudgetsTest, LabelsInOrder)
{
    const char* expected[] = { "Result surfaces (RAM&VRAM)", "Source surfaces (RAM&VRAM)",
        "VRAM Surfaces (Results&Sources)", "VRAM Mesh buffers", "RAM Stamps", "Tavrel Render on the fly" };
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(budgetLabel(i), expected[i]);
    // Valid indices are 0 to 5; the first index past either end must give a null pointer.
    EXPECT_EQ(budgetLabel(6), nullptr);
    EXPECT_EQ(budgetLabel(-1), nullptr);
}

// A kind other than Nvidia gets the second pair of strings.
SystemInfo::OpenGlInfo glInfo(int32_t kind)
{
    SystemInfo::OpenGlInfo gl;
    gl.vendorKind = kind;
    gl.glVendor
        = kind == SystemInfo::Nvidia ? QStringLiteral("NVIDIA Corporation") : QStringLiteral("ATI Technologies Inc.");
    gl.glRenderer = kind == SystemInfo::Nvidia ? QStringLiteral("NVIDIA GeForce GTX 1080/PCIe/SSE2")
                                               : QStringLiteral("AMD Radeon RX 580");
    return gl;
}

SystemInfo::GpuDevice device(uint32_t vendor, const char* name, const char* version)
{
    SystemInfo::GpuDevice d;
    d.vendorId = vendor;
    d.desc = QString::fromLatin1(name);
    int64_t packed = 0;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would not
    // compile in a function that returns one.
    EXPECT_TRUE(SystemInfo::parseDriverVersion(QString::fromLatin1(version), packed));
    d.driverVersion = packed;
    return d;
}

// %1 takes the VRAM in whole MiB, so 2 GiB reads as 2048MB and unknown VRAM as 0MB.
const char* const kClampWarning = "Export resolution clamped to 4k. More than 2GB of VRAM are required to allows 8k "
                                  "export (%1MB detected).";
const char* const kDriverWarning = "NVidia GeForce drivers from version 390.65 up to 391.01 may generate "
                                   "crashes/freezes with Tavrel Limnex. Updating the driver to the latest version "
                                   "is strongly recommended.";

TEST_F(EngineConfigurationTest, ExportSizeIsClampedUpToTwoGibibytes)
{
    struct Row
    {
        uint64_t vram;
        int32_t exportLog2;
        bool warns;
    };
    // The limit is inclusive: exactly 2 GiB stays at 2^12 = 4096, and one byte more reaches 2^13 =
    // 8192. Unknown VRAM, passed as 0, is clamped and warned about as well.
    const Row rows[] = { { 0, 12, true }, { 2 * GiB, 12, true }, { 2 * GiB + 1, 13, false }, { 8 * GiB, 13, false } };
    for (const Row& row : rows) {
        capture->take();
        initEngineConfiguration(glInfo(SystemInfo::Amd), {}, row.vram);
        const EngineConfiguration& c = engineConfiguration();
        EXPECT_EQ(c.exportMaxSizeLog2, row.exportLog2) << row.vram;
        EXPECT_EQ(c.minSizeLog2, 7);
        EXPECT_EQ(c.paintMaxSizeLog2, 12);
        EXPECT_EQ(c.initialised, 1);
        EXPECT_EQ(c.isAmd, 1);
        EXPECT_EQ(c.isNvidia, 0);
        EXPECT_EQ(c.vendorFastPath, 0);
        const std::vector<Line> lines = capture->take();
        if (row.warns) {
            // Fatal, because the checks below index lines[0].
            ASSERT_EQ(lines.size(), 1u) << row.vram;
            EXPECT_EQ(lines[0].severity, LogSeverity::Warning);
            EXPECT_EQ(lines[0].channel, QStringLiteral("Engine Configuration"));
            EXPECT_EQ(lines[0].message, QString::fromLatin1(kClampWarning).arg(row.vram / MiB));
        } else {
            EXPECT_TRUE(lines.empty()) << row.vram;
        }
    }
}

TEST_F(EngineConfigurationTest, FlaggedNvidiaDriversLoseTheFastPath)
{
    struct Row
    {
        int32_t kind;
        uint32_t vendorId;
        const char* version;
        bool fastPath;
        bool warns;
    };
    // Both ends of the flagged range belong to it: 9065 and 9104 lose the fast path, 9064 and 9105
    // keep it. The last row has no fast path either, but because of its vendor, so it must not
    // warn.
    const Row rows[] = {
        { SystemInfo::Nvidia, 0x10DE, "23.21.13.9065", false, true },
        { SystemInfo::Nvidia, 0x10DE, "23.21.13.9104", false, true },
        { SystemInfo::Nvidia, 0x10DE, "23.21.13.9105", true, false },
        { SystemInfo::Nvidia, 0x10DE, "23.21.13.9064", true, false },
        { SystemInfo::Nvidia, 0x1002, "23.21.13.9080", true, false }, // the device is not the context's
        { SystemInfo::Amd, 0x1002, "23.21.13.9080", false, false },
    };
    for (const Row& row : rows) {
        const QList<SystemInfo::GpuDevice> devices { device(
            row.vendorId, row.vendorId == 0x10DE ? "NVIDIA GeForce GTX 1080" : "AMD Radeon RX 580", row.version) };
        capture->take();
        // 8 GiB is above the export limit, so the clamp warning cannot add to the line count
        // below.
        initEngineConfiguration(glInfo(row.kind), devices, 8 * GiB);
        EXPECT_EQ(engineConfiguration().vendorFastPath, row.fastPath ? 1 : 0) << row.version;
        EXPECT_EQ(engineConfiguration().isNvidia, row.kind == SystemInfo::Nvidia ? 1 : 0);
        const std::vector<Line> lines = capture->take();
        ASSERT_EQ(lines.size(), row.warns ? 1u : 0u) << row.version;
        if (row.warns) {
            EXPECT_EQ(lines[0].severity, LogSeverity::Warning);
            EXPECT_EQ(lines[0].channel, QStringLiteral("Engine Configuration"));
            EXPECT_EQ(lines[0].message, QString::fromLatin1(kDriverWarning));
        }
    }
}

TEST_F(EngineConfigurationTest, TestSettersChangeOnlyTheVendorSwitches)
{
    initEngineConfiguration(glInfo(SystemInfo::Amd), {}, 8 * GiB);
    setIsNvidiaForTests(true);
    setIsAmdForTests(false);
    EXPECT_EQ(engineConfiguration().isNvidia, 1);
    EXPECT_EQ(engineConfiguration().isAmd, 0);
    // 13 comes from the 8 GiB given above and must survive both setters.
    EXPECT_EQ(engineConfiguration().exportMaxSizeLog2, 13);
    // Puts the switch back to what initialisation gave it, since the fixture does not reset the
    // configuration.
    setIsNvidiaForTests(false);
}

} // namespace
} // namespace Qvx::PaintEngine
