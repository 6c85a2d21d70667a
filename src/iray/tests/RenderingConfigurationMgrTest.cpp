/*
 * Drives the rendering configuration manager through start-up, value changes, cluster signals and
 * search paths. The manager appears when the library starts, so the tests call start() before
 * fetching it. Setters are judged by the stored value and by a signal spy, which must stay silent
 * when nothing changes. Cluster signals are emitted by hand to make the manager recheck its render
 * mode, and search paths are compared with what the library itself lists afterwards.
 */
#include "iray/src/RenderingConfigurationMgr.h"

#include "StandInFixture.h"
#include "iray/src/ClusterMgr.h"
#include "iray/src/RenderingConfiguration.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

namespace Qvx::IRay::testing {
namespace {

using Mgr = RenderingConfigurationMgr;

class RenderingConfigurationMgrTest : public StandInTest
{
protected:
    // Locks the context's weak pointer on every call, so it gives null before the library has
    // started.
    std::shared_ptr<Mgr> manager() const { return context_->renderingConfigurationMgr().lock(); }
};

TEST_F(RenderingConfigurationMgrTest, TheLoadedRendererGivesTheModesAndTheStartValuesAreSet)
{
    EXPECT_FALSE(manager()) << "made once the library runs";
    start();
    const std::shared_ptr<Mgr> configuration = manager();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->renderModes(), std::list<int> { 2 });
    EXPECT_EQ(configuration->renderMode(), 2);
    EXPECT_EQ(configuration->schedulerMode(), 1);
    EXPECT_EQ(configuration->uiResponsiveness(), 1.0f);
}

TEST_F(RenderingConfigurationMgrTest, WithoutARendererNoModeIsOfferedButTheRenderModeIsStillIray)
{
    // Starts the library without its renderer. The list of modes is then empty, but the current
    // mode is still 2: the two are set independently.
    ASSERT_TRUE(manager_.start(false));
    const std::shared_ptr<Mgr> configuration = manager();
    ASSERT_TRUE(configuration);
    EXPECT_TRUE(configuration->renderModes().empty());
    EXPECT_EQ(configuration->renderMode(), 2);
}

TEST_F(RenderingConfigurationMgrTest, ValuesSignalOnlyWhenTheyChange)
{
    start();
    const std::shared_ptr<Mgr> configuration = manager();
    QSignalSpy spy(configuration.get(), &Mgr::signalParameterChanged);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows run in order and build on each other. 1.5 is cut to 1, so the 1 after it changes
    // nothing and emits nothing; -0.1 is refused and leaves 1 in place. NaN is accepted but stored
    // as 1, which counts as a change because the row before it stored 0.25.
    const struct
    {
        float in;
        bool accepted;
        float stored;
        int emitted;
    } rows[] = {
        { 0.5f, true, 0.5f, 1 },
        { 1.5f, true, 1.0f, 1 },
        { 1.0f, true, 1.0f, 0 },
        { -0.1f, false, 1.0f, 0 },
        { 0.25f, true, 0.25f, 1 },
        { nan, true, 1.0f, 1 },
    };
    for (const auto& row : rows) {
        spy.clear();
        EXPECT_EQ(configuration->setUiResponsiveness(row.in), row.accepted) << row.in;
        EXPECT_EQ(configuration->uiResponsiveness(), row.stored) << row.in;
        // An assertion, not an expectation, because the signal's argument is read from the spy
        // next and the entry has to exist.
        ASSERT_EQ(spy.count(), row.emitted) << row.in;
        if (row.emitted == 1) {
            EXPECT_EQ(spy.at(0).at(0).value<Mgr::ParameterId>(), Mgr::UiResponsiveness);
        }
    }
    spy.clear();
    // Both are the values set at start-up, so neither call may signal. Scheduler mode 0 then
    // differs and does.
    configuration->setSchedulerMode(1);
    configuration->setRenderMode(2);
    EXPECT_EQ(spy.count(), 0);
    configuration->setSchedulerMode(0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<Mgr::ParameterId>(), Mgr::SchedulerMode);
}

TEST_F(RenderingConfigurationMgrTest, AClusterSignalWithoutAConnectionDropsRemoteModes)
{
    start();
    const std::shared_ptr<Mgr> configuration = manager();
    const std::shared_ptr<ClusterMgr> cluster = context_->clusterMgr().lock();
    ASSERT_TRUE(cluster);
    // Modes 5 and 6 fall back to 2, and mode 4 falls back to 1.
    for (const auto& [remote, local] : { std::pair { 5, 2 }, { 6, 2 }, { 4, 1 } }) {
        configuration->setRenderMode(remote);
        // The spy is made after setRenderMode, so it counts the signal for the fallback and not
        // the one for the mode set just before.
        QSignalSpy spy(configuration.get(), &Mgr::signalParameterChanged);
        emit cluster->signalReservedNodesChanged();
        EXPECT_EQ(configuration->renderMode(), local) << remote;
        EXPECT_EQ(spy.count(), 1) << remote;
        // The offered modes stay as they were. Mode 1 is not among them, so the fallback is not
        // limited to that list.
        EXPECT_EQ(configuration->renderModes(), std::list<int> { 2 });
    }
    // The loop ends in mode 1, which is local, so the other cluster signal finds nothing to drop.
    QSignalSpy spy(configuration.get(), &Mgr::signalParameterChanged);
    emit cluster->signalConnectionChanged();
    EXPECT_EQ(spy.count(), 0) << "a local mode stays";
}

TEST_F(RenderingConfigurationMgrTest, PathsReachTheLibraryAndMissingFoldersAreReported)
{
    start();
    const std::shared_ptr<Mgr> configuration = manager();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string existing = folder.path().toStdString();
    const ptsdk::Handle<ptsdk::IRendering_configuration> library = renderingConfiguration(context_);
    ASSERT_TRUE(library);

    log_->clear();
    EXPECT_TRUE(configuration->addPath(Mgr::MdlPath, existing));
    EXPECT_TRUE(log_->texts().empty());
    // A path that is not found is reported but still added: the empty one becomes the second MDL
    // path in the library.
    EXPECT_TRUE(configuration->addPath(Mgr::MdlPath, ""));
    EXPECT_TRUE(configuration->addPath(Mgr::ResourcePath, "/nonexistent/textures"));
    // Kind 2 is neither an MDL nor a resource path. The call returns true and reports the missing
    // folder, but the library's lists hold two and one entries, without this path in either.
    EXPECT_TRUE(configuration->addPath(2, "/nonexistent/other"));
    const std::vector<std::string> notFound { "MDL search dir path not found ''",
        "MDL search dir path not found '/nonexistent/textures'", "MDL search dir path not found '/nonexistent/other'" };
    EXPECT_EQ(log_->texts(), notFound);
    ASSERT_EQ(library->get_mdl_paths_length(), 2u);
    EXPECT_EQ(library->get_mdl_path(0), existing);
    EXPECT_STREQ(library->get_mdl_path(1), "");
    EXPECT_EQ(library->get_resource_paths_length(), 1u);

    log_->clear();
    EXPECT_TRUE(configuration->removePath(Mgr::MdlPath, existing));
    // The path went with the call before, and it was never added as a resource path, so both
    // removals fail and log one line each. Kind 2 returns true again and logs nothing.
    EXPECT_FALSE(configuration->removePath(Mgr::MdlPath, existing));
    EXPECT_FALSE(configuration->removePath(Mgr::ResourcePath, existing));
    EXPECT_TRUE(configuration->removePath(2, existing));
    const std::vector<std::string> refused { "Fail to remove Resource Path: " + existing,
        "Fail to remove Resource Path: " + existing };
    EXPECT_EQ(log_->texts(), refused);
    // The empty path added earlier is the one that remains.
    EXPECT_EQ(library->get_mdl_paths_length(), 1u);
}

} // namespace
} // namespace Qvx::IRay::testing
