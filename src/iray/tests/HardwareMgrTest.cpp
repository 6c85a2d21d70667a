/*
 * Checks how hardware resources are listed and switched per render mode in three situations:
 * before the path tracer starts, while it runs, and in a context that has none behind it. The
 * first two work on the fixture's context and recording log, the last builds its own. Refusals are
 * mostly checked by the returned value together with the exact log text, since callers see only a
 * plain false. A table test fixes the numbers and names of the modes and how local and cloud modes
 * map to each other.
 */
#include "iray/src/HardwareMgr.h"

#include "StandInFixture.h"
#include "iray/src/RenderModes.h"
#include "iray/src/RenderingConfigurationMgr.h"

#include <algorithm>

namespace Qvx::IRay::testing {
namespace {

using HardwareMgrTest = StandInTest;

// Compares whole entries, so category and severity have to match as well as the text; "(null)" is
// the category of a message logged without one. Other messages around it do not matter.
bool logged(const RecordingDelegate& log, const std::string& text, int severity)
{
    const std::vector<RecordingDelegate::Entry> entries = log.entries();
    return std::find(entries.begin(), entries.end(), RecordingDelegate::Entry { text, "(null)", severity })
        != entries.end();
}

TEST_F(HardwareMgrTest, BeforeTheStartTheCpuIsListedWithEveryModeOffAndEnabledStateIsRefused)
{
    const std::shared_ptr<HardwareMgr> hardware = context_->hardwareMgr().lock();
    ASSERT_TRUE(hardware) << "made in init";
    EXPECT_FALSE(hardware->isStarted());
    // Set-up has logged already; clearing makes sure that the message found belongs to the next
    // call.
    log_->clear();
    // The force argument does not help here: as long as the service is not started the question is
    // refused with a warning.
    EXPECT_FALSE(hardware->isResourceEnabled(RenderModes::Iray, HardwareMgr::cpuId, true));
    EXPECT_TRUE(logged(*log_, "Fail to determine if resource is enabled (Service not started)", 1));

    std::vector<std::shared_ptr<HardwareMgr::ResourceDesc>> resources;
    hardware->resources(resources, true);
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0]->name, "CPU");
    EXPECT_EQ(resources[0]->type, 0);
    // The largest unsigned 32-bit number, the same that the start report prints as the CPU's ID.
    EXPECT_EQ(resources[0]->id, 4294967295u);
    EXPECT_EQ(std::count(resources[0]->enabled.begin(), resources[0]->enabled.end(), true), 0);
}

TEST_F(HardwareMgrTest, OnceStartedTheCpuIsEnabledForTheLoadedRendererOnlyAndCanBeSwitched)
{
    start();
    const std::shared_ptr<HardwareMgr> hardware = context_->hardwareMgr().lock();
    ASSERT_TRUE(hardware);
    EXPECT_TRUE(hardware->isStarted());

    std::vector<std::shared_ptr<HardwareMgr::ResourceDesc>> resources;
    hardware->resources(resources);
    ASSERT_EQ(resources.size(), 1u);
    // Indexed by render mode number: position 2 is "iray", as in the names table further down.
    const std::array<bool, 7> onlyIray { false, false, true, false, false, false, false };
    EXPECT_EQ(resources[0]->enabled, onlyIray);

    // Without force only "irt" and "iray" are asked; the others answer false whatever the library says.
    for (int mode : { 0, 3, 4, 5, 6 })
        EXPECT_FALSE(hardware->isResourceEnabled(mode, HardwareMgr::cpuId, false)) << mode;
    EXPECT_TRUE(hardware->isResourceEnabled(RenderModes::Iray, HardwareMgr::cpuId, false));
    EXPECT_FALSE(hardware->isResourceEnabled(RenderModes::Iray, 7, true)) << "no such resource";

    // Switched off and on again with a read after each step, so the answer is seen to follow the
    // setting instead of merely keeping its initial true.
    ASSERT_TRUE(hardware->setResourceEnabled(RenderModes::Iray, HardwareMgr::cpuId, false));
    EXPECT_FALSE(hardware->isResourceEnabled(RenderModes::Iray, HardwareMgr::cpuId));
    ASSERT_TRUE(hardware->setResourceEnabled(RenderModes::Iray, HardwareMgr::cpuId, true));
    EXPECT_TRUE(hardware->isResourceEnabled(RenderModes::Iray, HardwareMgr::cpuId));
    // A mode the configuration manager does not offer is refused.
    EXPECT_FALSE(hardware->setResourceEnabled(RenderModes::Irt, HardwareMgr::cpuId, true));

    log_->clear();
    // The second argument is the ID that the warning names. A failed description leaves the name
    // empty.
    HardwareMgr::ResourceDesc gpu(1, 2);
    EXPECT_FALSE(hardware->describe(gpu));
    EXPECT_TRUE(logged(*log_, "Fail to get GPU Description for ID:2", 1));
    EXPECT_EQ(gpu.name, "");
}

TEST(RenderModesTest, NamesAndLocalAndRemoteModesFollowTheirTables)
{
    // The last two columns mirror each other: mode 1 lists 4 as its remote and 4 names 1 as its
    // local; mode 2 lists 5 and 6, and both lead back to 2. Modes without a remote map to
    // themselves. So does 7, which lies outside the table and has an empty name.
    const struct
    {
        int mode;
        const char* name;
        bool remote;
        int local;
        std::vector<int> remotes;
    } rows[] = {
        { 0, "ogl", false, 0, {} },
        { 1, "irt", false, 1, { 4 } },
        { 2, "iray", false, 2, { 5, 6 } },
        { 3, "blend", false, 3, {} },
        { 4, "irt_cloud", true, 1, {} },
        { 5, "iray_cloud", true, 2, {} },
        { 6, "nitro_cloud", true, 2, {} },
        { 7, "", false, 7, {} },
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(renderModeName(row.mode), row.name);
        EXPECT_EQ(isCloudRenderMode(row.mode), row.remote) << row.mode;
        EXPECT_EQ(localRenderMode(row.mode), row.local) << row.mode;
        EXPECT_EQ(cloudRenderModes(row.mode), row.remotes) << row.mode;
    }
}

} // namespace
} // namespace Qvx::IRay::testing

namespace Qvx::IRay::testing {
namespace {

// A context with no path tracer behind it.
class BareContext : public Context
{
public:
    bool version(std::string&, std::string&, std::string&, std::string&) override { return false; }
};

TEST(HardwareWithoutLibraryTest, EveryUseOfTheMissingConfigurationIsReportedAndFails)
{
    BareContext context;
    ASSERT_TRUE(context.init(nullptr));
    const auto log = std::make_shared<RecordingDelegate>();
    // Added after init, so the exact comparison at the end covers only what the calls below
    // report.
    context.logMgr()->addDelegate(log);

    // The managers get a plain pointer to the context. It is declared first and therefore
    // destroyed after them.
    const HardwareMgr hardware(&context);
    std::vector<std::shared_ptr<HardwareMgr::ResourceDesc>> resources;
    hardware.resources(resources);
    ASSERT_EQ(resources.size(), 1u) << "the CPU only";
    // With the library loaded but not started the name was "CPU"; without a library the entry
    // still appears, but nothing fills it in.
    EXPECT_EQ(resources[0]->name, "") << "not described";

    RenderingConfigurationMgr configuration(&context);
    EXPECT_FALSE(configuration.addPath(RenderingConfigurationMgr::MdlPath, "/tmp"));
    EXPECT_FALSE(configuration.removePath(RenderingConfigurationMgr::ResourcePath, "/tmp"));
    // Builds four equal strings. Comparing the complete list catches a report that is absent as
    // well as one too many.
    const std::vector<std::string> expected(4, "Failed to get Rendering Configuration");
    EXPECT_EQ(log->texts(), expected);
    context.deinit();
}

} // namespace
} // namespace Qvx::IRay::testing
