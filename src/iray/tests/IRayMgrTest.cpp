/*
 * Takes the manager through its life: init loads the library and makes the context, configure
 * loads plug-ins, start and stop run the path tracer, and deinit empties the manager for another
 * init. For init, 0 means loaded, 1 means it was called before, and 4 means the load failed.
 * Several tests compare complete logs, so wording and order of the messages count as behaviour.
 * The working directory and the library search directory belong to the process, so a failed init
 * must leave both as it found them.
 */
#include "iray/src/IRayMgr.h"

#include "StandInFixture.h"
#include "iray/src/FileUtils.h"
#include "iray/src/IRayContext.h"
#include "iray/src/PluginMgr.h"
#include "platform/src/DynamicLibrary.h"

#include <QDir>

namespace Qvx::IRay::testing {
namespace {

// With start position 0, rfind can match only at the very beginning, so the rest of the text is
// not searched. A text shorter than the prefix gives false.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

TEST_F(StandInTest, InitLoadsTheLibraryReportsItsVersionsOnceAndMakesTheContext)
{
    // The fixture has already called init, so these four lines are its complete report.
    const std::vector<std::string> lines = log_->texts();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "neuray header  API interface version = 28");
    EXPECT_EQ(lines[1], "neuray header  API version           = 4.0");
    EXPECT_EQ(lines[2], "neuray library API interface version = 28");
    EXPECT_EQ(lines[3], std::string("neuray library build version string  = ") + context_->neuray()->get_version());
    for (const RecordingDelegate::Entry& entry : log_->entries())
        EXPECT_EQ(entry.severity, 0) << entry;

    // A repeated init returns 1, keeps the same context and logs nothing new, although the log
    // delegate is passed in again.
    EXPECT_EQ(manager_.init({ standInFolder, { log_ } }), 1);
    EXPECT_EQ(manager_.context(), context_);
    EXPECT_EQ(log_->entries().size(), 4u);
    EXPECT_FALSE(manager_.isStarted());
}

TEST_F(StandInTest, StartsAndStopsThroughTheContext)
{
    // Drops the lines from init, so that the list compared below begins with the start.
    log_->clear();
    start();
    EXPECT_TRUE(manager_.isStarted());
    EXPECT_TRUE(context_->clusterMgr().lock());
    EXPECT_FALSE(manager_.configure({ {}, { 9 } })) << "configured after the start";

    EXPECT_TRUE(manager_.stop(false));
    EXPECT_FALSE(manager_.isStarted());
    // The pointers locked before were temporaries and kept nothing alive; the cluster manager must
    // therefore be gone after stop, while the context still exists.
    EXPECT_FALSE(context_->clusterMgr().lock());
    // The expected log is put together in the order of events: plug-in, start, hardware report,
    // MDL modules, stop. Changing the order of steps in the manager breaks this test even if each
    // step still works.
    std::vector<std::string> expected { "Plugin directory set to '" + standInFolder + "'",
        "Loading plugin 'libiray'...", "   Plugin successfully loaded.", "Starting IRay...", "   Done." };
    // The hardware report of a machine whose CPU is the only resource, enabled for the loaded renderer.
    for (const char* line : { "Hardware detected:", "   Name: CPU", "      ID: 4294967295", "      MemorySize: 0",
             "      TCCFlag: false", "      CUDA ID: 0", "      CUDA Capability version: 0.0", "      Clock Rate: 0 Hz",
             "      Multi Processor Count: 0", "      PCI Bus ID: 0", "      PCI Device ID: 0",
             "      Is Attached To Display: false", "      Is Enabled for 'ogl': false",
             "      Is Enabled for 'irt': false", "      Is Enabled for 'iray': true",
             "      Is Enabled for 'blend': false", "      Is Enabled for 'irt_cloud': false",
             "      Is Enabled for 'iray_cloud': false", "      Is Enabled for 'nitro_cloud': false" })
        expected.push_back(line);
    // The standard MDL modules, imported last when the library has started.
    for (const char* name : { "base", "std", "limits", "anno", "state", "math", "tex", "df" })
        expected.push_back(std::string("Importing MDL Module '${shader}/") + name + ".mdl'...");
    expected.insert(expected.end(), { "Stoping IRay...", "   Done." });
    EXPECT_EQ(log_->texts(), expected);

    EXPECT_TRUE(manager_.deinit());
    // The context goes with deinit, and a second call returns false because there is nothing left
    // to release.
    EXPECT_EQ(manager_.context(), nullptr);
    EXPECT_FALSE(manager_.deinit());
    // Empty again: a new init loads the library anew.
    EXPECT_EQ(manager_.init({ standInFolder, {} }), 0);
}

TEST_F(StandInTest, AStopWithoutAStartStillReleasesTheManagersAndFails)
{
    // A failed stop does not block what follows: deinit still succeeds afterwards.
    log_->clear();
    EXPECT_FALSE(manager_.stop(false));
    const std::vector<std::string> expected { "Stoping IRay...", "   Unspecified failure" };
    EXPECT_EQ(log_->texts(), expected);
    EXPECT_TRUE(manager_.deinit());
}

TEST_F(StandInTest, ConfigureLoadsTheListedPluginsAndToleratesOnlyAMissingVideoDecoder)
{
    struct Case
    {
        std::vector<quint32> plugins;
        bool configured;
    };
    // Each row on a manager of its own: plug-ins stay loaded.
    const Case cases[]
        = { { { 9, 14 }, true }, { { 9, 9 }, false }, { { 14, 9 }, true }, { { 10 }, false }, { {}, true } };
    for (const Case& c : cases) {
        IRayMgr manager;
        ASSERT_EQ(manager.init({ standInFolder, {} }), 0);
        EXPECT_EQ(manager.configure({ {}, c.plugins }), c.configured) << ::testing::PrintToString(c.plugins);
        manager.deinit();
    }
}

TEST(IRayMgr, AFailedInitNamesItsCauseRestoresTheDirectoriesAndAllowsNothingElse)
{
    const std::string fixtures = LIMNEX_IRAY_FIXTURES_DIR;
    struct Case
    {
        std::string folder;
        std::string warning;
    };
    // The rows fail at successive stages: three folders from which no library can be loaded, a
    // library without the expected entry function, and one that does not provide the requested
    // interface.
    const Case cases[] = {
        { fixtures + "/no-such-folder", "Failed to load library (ErrorCode: " },
        { QDir::tempPath().toStdString(), "Failed to load library (ErrorCode: " },
        { "", "Failed to load library (ErrorCode: " },
        { fixtures + "/nofactory", "GetProcAddress error (ErrorCode: " },
        { fixtures + "/refusing",
            "The neuray library failed to load and to provide the mi::neuraylib::INeuray interface for the API "
            "version 28" },
    };
    const std::string currentBefore = currentPath();
    // A recognisable value, not an empty one, so that restoring the directory can be told from
    // merely clearing it.
    DynamicLibrary::setSearchDirectory("/before/the/call");
    for (const Case& c : cases) {
        auto log = std::make_shared<RecordingDelegate>();
        IRayMgr manager;
        EXPECT_EQ(manager.init({ c.folder, { log } }), 4) << c.folder;
        EXPECT_EQ(manager.context(), nullptr) << c.folder;
        const auto entries = log->entries();
        // Exactly one message per failure, and it is a warning.
        ASSERT_EQ(entries.size(), 1u) << c.folder;
        EXPECT_TRUE(startsWith(entries[0].text, c.warning)) << entries[0];
        EXPECT_EQ(entries[0].severity, 1);
        // A trailing blank marks the rows where the system's error code and text follow; the last
        // row ends in "28" and has no such text to check.
        if (c.warning.back() == ' ') {
            EXPECT_EQ(entries[0].text.back(), '\n') << "the system's text ends with its line break";
        }
        EXPECT_EQ(currentPath(), currentBefore) << c.folder;
        EXPECT_EQ(DynamicLibrary::searchDirectory(), QString("/before/the/call")) << c.folder;

        // A failed init leaves the manager used up: the steps all return false, and another init
        // gives 1 instead of trying the load again.
        EXPECT_FALSE(manager.configure({}));
        EXPECT_FALSE(manager.start(false));
        EXPECT_FALSE(manager.stop(false));
        EXPECT_FALSE(manager.deinit());
        EXPECT_FALSE(manager.isStarted());
        EXPECT_EQ(manager.init({ c.folder, { log } }), 1) << "only destruction is left";
    }
    // Clears the made-up directory, which would otherwise stay set for the tests that run later in
    // this process.
    DynamicLibrary::setSearchDirectory(QString());
}

TEST(IRayMgr, AnEmptyManagerRefusesEveryStep)
{
    // Nothing has been initialised, so each step must give its answer without a context to rely
    // on.
    IRayMgr manager;
    EXPECT_EQ(manager.context(), nullptr);
    EXPECT_FALSE(manager.configure({}));
    EXPECT_FALSE(manager.start(false));
    EXPECT_FALSE(manager.stop(false));
    EXPECT_FALSE(manager.deinit());
    EXPECT_FALSE(manager.isStarted());
}

} // namespace
} // namespace Qvx::IRay::testing
