/*
 * Loads path tracer plugins by number, by file and by whole directory, and checks the result code,
 * the log lines and the plugin count of the library for each way. The name and result tables are
 * tested without a context, while the fixture takes the manager from a prepared context and
 * empties the log. A test usually sets a directory first, since loading by number depends on it.
 * The manager's own list of loaded plugins and the library's count are compared separately,
 * because loading a directory changes the second and not the first.
 */
#include "iray/src/PluginMgr.h"

#include "StandInFixture.h"
#include "iray/src/FileUtils.h"
#include "iray/src/InitInfo.h"
#include "platform/src/DynamicLibrary.h"
#include "ptsdk/IPluginConfiguration.h"

namespace Qvx::IRay::testing {
namespace {

using Entry = RecordingDelegate::Entry;

TEST(PluginMgr, NamesItsSixteenPluginsAndItsEightResults)
{
    const char* const names[] = { "axf_importer", "blend_render", "cb_importer", "ct", "dds", "ffmpeg_video_decoder",
        "nv_freeimage", "iray_bridge_client", "iray_bridge_server", "libiray", "libirt", "libogl", "mi_exporter",
        "mi_importer", "nvcuvid_video_decoder", "screen_video" };
    for (quint32 id = 0; id < 16; ++id)
        EXPECT_EQ(PluginMgr::pluginName(id), names[id]) << id;
    // Sixteen is the first number past the table and ~0u the largest a quint32 holds; both give an
    // empty name instead of reading outside the table.
    EXPECT_EQ(PluginMgr::pluginName(16), "");
    EXPECT_EQ(PluginMgr::pluginName(~0u), "");

    const std::pair<const char*, int> lines[] = { { "   Plugin successfully loaded.", 0 },
        { "   Plugin already loaded.", 1 }, { "   No plugin directory path defined.", 1 },
        { "   Plugin load failed.", 1 }, { "   Plugin file not found.", 1 }, { "   IRay not properly initialized.", 1 },
        { "   Plugin not supported by hardware.", 1 }, { "   Unknown error.", 1 } };
    for (int result = 0; result < 8; ++result) {
        // No result has severity -1, so a call that forgot to write the severity would show up in
        // the comparison.
        int severity = -1;
        EXPECT_STREQ(PluginMgr::resultLine(PluginMgr::LoadResult(result), &severity), lines[result].first);
        EXPECT_EQ(severity, lines[result].second) << result;
    }
    // The severity pointer is left out here, so it is optional. The first value past the known
    // results gives null, not the "Unknown error" line, which belongs to result 7.
    EXPECT_EQ(PluginMgr::resultLine(PluginMgr::LoadResult(8)), nullptr);
}

class PluginMgrTest : public StandInTest
{
protected:
    void SetUp() override
    {
        // The base class makes context_ and log_, so it has to run before either is used. Clearing
        // the log last lets a test compare the complete list of entries with what it caused
        // itself.
        StandInTest::SetUp();
        plugins_ = context_->pluginMgr().lock();
        ASSERT_TRUE(plugins_);
        log_->clear();
    }

    // Asks the library, not the manager, how many plugins it holds, so that a test can notice when
    // the two disagree.
    ptsdk::Size libraryPlugins() const
    {
        ptsdk::Handle<ptsdk::IPlugin_configuration> configuration(
            context_->neuray()->get_api_component<ptsdk::IPlugin_configuration>());
        return configuration->get_plugin_length();
    }

    std::shared_ptr<PluginMgr> plugins_;
};

TEST_F(PluginMgrTest, LoadsAPluginByNumberOnceAndReportsEachStep)
{
    EXPECT_EQ(plugins_->extensions(), std::vector<std::string> { "so" });
    // Without a directory this returns early and logs nothing: the expected entries below begin
    // with the line from setDirectory.
    EXPECT_EQ(plugins_->loadPluginById(9), PluginMgr::NoDirectory);
    plugins_->setDirectory(standInFolder);
    EXPECT_EQ(plugins_->loadPlugin(9), PluginMgr::Success);
    EXPECT_TRUE(plugins_->isLoaded(9));
    // The second load is turned away before it reaches the library, so both the manager's list and
    // the library's count stay at one. The attempt still logs its "Loading plugin" line.
    EXPECT_EQ(plugins_->loadPlugin(9), PluginMgr::AlreadyLoaded);
    ASSERT_EQ(plugins_->loaded().size(), 1u);
    EXPECT_EQ(plugins_->loaded()[0].path, standInFolder + "/libiray.so");
    EXPECT_EQ(libraryPlugins(), 1u);
    const std::vector<Entry> expected { { "Plugin directory set to '" + standInFolder + "'", "(null)", 0 },
        { "Loading plugin 'libiray'...", "(null)", 0 }, { "   Plugin successfully loaded.", "(null)", 0 },
        { "Loading plugin 'libiray'...", "(null)", 0 }, { "   Plugin already loaded.", "(null)", 1 } };
    EXPECT_EQ(log_->entries(), expected);
}

TEST_F(PluginMgrTest, TheChecksComeInTheirOrder)
{
    plugins_->setDirectory(standInFolder);
    ASSERT_EQ(plugins_->loadPluginById(9), PluginMgr::Success);
    log_->clear();
    // The video decoder needs a GPU the hardware manager lists: refused before any file is looked for.
    EXPECT_EQ(plugins_->loadPlugin(14), PluginMgr::NotSupportedByHardware);
    const std::vector<Entry> refused { { "Loading plugin 'nvcuvid_video_decoder'...", "(null)", 0 },
        { "   Plugin not supported by hardware.", "(null)", 1 } };
    EXPECT_EQ(log_->entries(), refused);
    log_->clear();
    // Number 16 has an empty name, so the path becomes the folder, a slash, nothing and ".so". The
    // failure is therefore a missing file, with a log line of its own before the result line.
    EXPECT_EQ(plugins_->loadPlugin(16), PluginMgr::FileNotFound);
    const std::vector<Entry> missing { { "Loading plugin ''...", "(null)", 0 },
        { "File not found: '" + standInFolder + "/.so'", "(null)", 1 }, { "   Plugin file not found.", "(null)", 1 } };
    EXPECT_EQ(log_->entries(), missing);

    // Without a directory nothing else is checked, not even what is loaded.
    plugins_->setDirectory("");
    // With a directory set these three would give three different results: 9 is already loaded, 14
    // is refused by the hardware check and 16 has no file. Getting NoDirectory for all of them
    // proves that this check comes first.
    for (const quint32 id : { 9u, 14u, 16u })
        EXPECT_EQ(plugins_->loadPluginById(id), PluginMgr::NoDirectory) << id;
}

TEST_F(PluginMgrTest, AFileThePathTracerRefusesFailsAndTheDirectoriesComeBack)
{
    const std::string current = currentPath();
    // The search directory belongs to the process, not to the manager. A recognisable value is set
    // beforehand to show that failed loads put it back, as they do the current directory.
    DynamicLibrary::setSearchDirectory("/before");
    // This file exists, so the call gets as far as the library, which does not accept it as a
    // plugin. The next two calls stop earlier because there is no file to open.
    EXPECT_EQ(plugins_->loadPluginFile(standInFolder + "/libneuray.so"), PluginMgr::LoadFailed);
    EXPECT_EQ(plugins_->loadPluginFile(standInFolder + "/missing.so"), PluginMgr::FileNotFound);
    EXPECT_EQ(plugins_->loadPluginFile(""), PluginMgr::FileNotFound);
    EXPECT_EQ(currentPath(), current);
    EXPECT_EQ(DynamicLibrary::searchDirectory(), QString("/before"));
    // The setting would outlive this test, so it is emptied for those that follow.
    DynamicLibrary::setSearchDirectory(QString());
    // The path tracer's own reason reaches the bridge.
    ASSERT_EQ(log_->entries().size(), 1u);
    EXPECT_EQ(log_->entries()[0].category, "IRay SDK");
}

TEST_F(PluginMgrTest, LoadingTheDirectoryLoadsEveryLibraryAndRecordsNone)
{
    EXPECT_TRUE(plugins_->loadDirectory()) << "no directory: nothing to load";
    plugins_->setDirectory(standInFolder);
    EXPECT_TRUE(plugins_->loadDirectory());
    // The library has taken the plugin, yet the manager does not count number 9 as loaded, because
    // loading by directory leaves its own list alone.
    EXPECT_EQ(libraryPlugins(), 1u);
    EXPECT_FALSE(plugins_->isLoaded(9));
    EXPECT_TRUE(plugins_->loaded().empty());
}

TEST_F(PluginMgrTest, AMissingDirectoryIsReportedAndKept)
{
    plugins_->setDirectory("/no/such/plugins");
    // Both lines come from the one setDirectory call: the new value is logged first and the
    // missing folder is reported after it, without undoing the change.
    const std::vector<Entry> expected { { "Plugin directory set to '/no/such/plugins'", "(null)", 0 },
        { "Plugin dir don't exist '/no/such/plugins'", "(null)", 1 } };
    EXPECT_EQ(log_->entries(), expected);
    EXPECT_EQ(plugins_->directory(), "/no/such/plugins");
}

TEST(PluginMgr, WithoutTheLibraryNothingLoads)
{
    // Built by hand instead of through the fixture, and initialised with a null library. The file
    // is the same one that loads in the other tests, so the refusal can come from nothing but the
    // missing library.
    IRayContext context(std::make_shared<IRayTools::InitInfo>());
    context.init(nullptr);
    std::shared_ptr<PluginMgr> plugins = context.pluginMgr().lock();
    ASSERT_TRUE(plugins);
    EXPECT_EQ(plugins->loadPluginFile(standInFolder + "/libiray.so"), PluginMgr::NotInitialized);
    // Pairs with the init call above, as no fixture does it for this context.
    context.deinit();
}

} // namespace
} // namespace Qvx::IRay::testing
