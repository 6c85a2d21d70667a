#include "NeurayFixture.h"

#include <cstring>

namespace ptsdk::testing {
namespace {

TEST(NeurayEntry, AnswersOnlyItsOwnInterfaceVersionWithoutAnAllocator)
{
    void* library = dlopen(LIMNEX_NEURAY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto factory = reinterpret_cast<Neuray_factory>(dlsym(library, "mi_neuray_factory"));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory(nullptr, 27), nullptr);
    EXPECT_EQ(factory(nullptr, 29), nullptr);
    EXPECT_EQ(factory(reinterpret_cast<IAllocator*>(library), 28), nullptr);
    Handle<INeuray> neuray(factory(nullptr, 28));
    ASSERT_TRUE(neuray);
    EXPECT_EQ(neuray->get_interface_version(), 28u);
    neuray.reset();
    dlclose(library);
}

TEST_F(NeurayTest, ReportsAFourPartVersionAndAnswersItsInterfacesById)
{
    const std::string version = neuray_->get_version();
    EXPECT_EQ(std::count(version.begin(), version.end(), ','), 3) << version;

    // The count starts at 1 with the creator; retain and release answer the new count.
    EXPECT_EQ(neuray_->retain(), 2u);
    EXPECT_EQ(neuray_->release(), 1u);

    EXPECT_EQ(neuray_.get_interface<INeuray>().get(), neuray_.get());
    EXPECT_TRUE(neuray_.get_interface<IInterface>());
    EXPECT_FALSE(neuray_.get_interface<ILogger>());
    EXPECT_TRUE(neuray_->get_iid() == INeuray::IID());
    EXPECT_EQ(neuray_->retain(), 2u) << "every answer was given back";
    neuray_->release();
}

TEST_F(NeurayTest, StartsAndShutsDownOnceAndOffersTheDatabaseOnlyWhileStarted)
{
    EXPECT_EQ(neuray_->get_status(), INeuray::PRE_STARTING);
    EXPECT_TRUE(component<ILogging_configuration>());
    EXPECT_TRUE(component<IPlugin_configuration>());
    EXPECT_FALSE(component<IDatabase>());
    EXPECT_EQ(neuray_->shutdown(true), -1);

    ASSERT_EQ(neuray_->start(true), 0);
    EXPECT_EQ(neuray_->get_status(), INeuray::STARTED);
    EXPECT_TRUE(component<IDatabase>());
    EXPECT_EQ(neuray_->start(true), -1);

    ASSERT_EQ(neuray_->shutdown(true), 0);
    EXPECT_EQ(neuray_->get_status(), INeuray::SHUTDOWN);
    EXPECT_FALSE(component<IDatabase>());
    EXPECT_EQ(neuray_->shutdown(true), -1);
    EXPECT_EQ(neuray_->start(true), -1);
}

TEST_F(NeurayTest, ANonBlockingStartReachesTheStartedStatusOnItsOwn)
{
    ASSERT_EQ(neuray_->start(false), 0);
    EXPECT_TRUE(eventually([&] { return neuray_->get_status() == INeuray::STARTED; }));
    ASSERT_EQ(neuray_->shutdown(false), 0);
    EXPECT_TRUE(eventually([&] { return neuray_->get_status() == INeuray::SHUTDOWN; }));
}

TEST_F(NeurayTest, LogsFromItsOwnThreadsUpToTheConfiguredLevel)
{
    Handle<ILogging_configuration> logging = component<ILogging_configuration>();
    EXPECT_EQ(logging->get_log_level(), MESSAGE_SEVERITY_INFO);
    EXPECT_EQ(logging->set_log_level(6), -1);
    ASSERT_EQ(logging->set_log_level(MESSAGE_SEVERITY_WARNING), 0);
    Handle<RecordingLogger> logger(new RecordingLogger());
    logging->set_receiving_logger(logger.get());
    EXPECT_EQ(Handle<ILogger>(logging->get_receiving_logger()).get(), logger.get());

    // Started without a renderer plug-in: the start thread warns; its information lines stay below the level.
    ASSERT_EQ(neuray_->start(true), 0);
    const auto entries = logger->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, MESSAGE_SEVERITY_WARNING);
    EXPECT_EQ(entries[0].category, "MAIN");
    EXPECT_EQ(entries[0].text, "No renderer plug-in is loaded: nothing can render.");
    EXPECT_NE(entries[0].thread, std::this_thread::get_id());

    logging->set_receiving_logger(nullptr);
    EXPECT_FALSE(Handle<ILogger>(logging->get_receiving_logger()));
}

TEST_F(NeurayTest, LoadsTheRendererPluginAndRefusesLibrariesWithoutThePluginEntry)
{
    Handle<ILogging_configuration> logging = component<ILogging_configuration>();
    Handle<RecordingLogger> logger(new RecordingLogger());
    logging->set_receiving_logger(logger.get());
    Handle<IPlugin_configuration> plugins = component<IPlugin_configuration>();

    EXPECT_EQ(plugins->load_plugin_library(LIMNEX_NEURAY_LIBRARY), -1);
    EXPECT_EQ(plugins->load_plugin_library("/nonexistent/libiray.so"), -1);
    EXPECT_EQ(plugins->get_plugin_length(), 0u);
    {
        const auto entries = logger->entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].level, MESSAGE_SEVERITY_ERROR);
        EXPECT_EQ(entries[0].text, "'" LIMNEX_NEURAY_LIBRARY "' is not a plug-in library: it has no plug-in entry.");
        EXPECT_EQ(entries[1].text.rfind("Plug-in library '/nonexistent/libiray.so' cannot be loaded: ", 0), 0u);
    }

    ASSERT_EQ(plugins->load_plugin_library(LIMNEX_IRAY_PLUGIN), 0);
    ASSERT_EQ(plugins->get_plugin_length(), 1u);
    Handle<IPlugin> plugin(plugins->get_plugin(0));
    EXPECT_STREQ(plugin->get_type(), "renderer");
    EXPECT_STREQ(plugin->get_name(), "iray");
    EXPECT_FALSE(Handle<IPlugin>(plugins->get_plugin(1)));

    // With a renderer the start does not warn; after it no plug-in is taken.
    const std::size_t before = logger->entries().size();
    ASSERT_EQ(neuray_->start(true), 0);
    for (std::size_t i = before; i < logger->entries().size(); ++i)
        EXPECT_NE(logger->entries()[i].level, MESSAGE_SEVERITY_WARNING) << logger->entries()[i].text;
    EXPECT_EQ(plugins->load_plugin_library(LIMNEX_IRAY_PLUGIN), -1);
    EXPECT_EQ(plugins->get_plugin_length(), 1u);
}

TEST_F(NeurayTest, LoadingADirectoryTakesThePluginsAndReportsTheRefusedFiles)
{
    Handle<IPlugin_configuration> plugins = component<IPlugin_configuration>();
    std::string folder = LIMNEX_IRAY_PLUGIN;
    folder.erase(folder.rfind('/'));
    // The folder holds libneuray.so too, which is no plug-in.
    EXPECT_EQ(plugins->load_plugins_from_directory(folder.c_str()), -1);
    ASSERT_EQ(plugins->get_plugin_length(), 1u);
    EXPECT_STREQ(Handle<IPlugin>(plugins->get_plugin(0))->get_name(), "iray");
    EXPECT_EQ(plugins->load_plugins_from_directory("/nonexistent"), -1);
}

} // namespace
} // namespace ptsdk::testing
