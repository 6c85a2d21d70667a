#include "k7paint/src/StartupSequence.h"

#include "k7paint/src/ApplicationStartup.h"
#include "utils/src/ServiceHolder.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using Qvx::StartupItem;

class RecordingFactories;

// What an owned step makes: it records its own destruction, so that a second release would show twice.
struct RecordedService
{
    QStringList* released;
    QString name;
    ~RecordedService() { *released << name; }
};

// Records every item the table asks for and every release, and answers as configured. Each owned item sits in
// a holder, as the application's services do, held through its own slot and destroy call.
class RecordingFactories : public Qvx::StartupFactories
{
public:
    Qvx::StartupOptions options;
    StartupItem failAt = StartupItem::EventLoop; // answers exitCode there
    int exitCode = 0;
    bool throwAtFailure = false;
    QStringList made; // owned items, in the order made
    QStringList released;
    QStringList done; // everything asked for
    // Released while the event loop runs, as the splash, the shelf agent and the plug-in host are.
    std::vector<StartupItem> earlyReleases;
    std::map<StartupItem, RecordedService*> instances;
    std::map<StartupItem, int> destroyCalls;
    // Last, so that a holder the table never got to release still finds the maps above.
    std::map<StartupItem, std::unique_ptr<Qvx::ServiceHolder<RecordedService>>> holders;

    Qvx::StartupOutcome make(StartupItem item, Qvx::StartupOptions& o) override
    {
        const QString name = QString::fromLatin1(Qvx::startupItemName(item));
        done << name;
        if (item == StartupItem::CommandLine)
            o = options;
        const bool owned = std::any_of(Qvx::startupSteps().begin(), Qvx::startupSteps().end(),
            [item](const Qvx::StartupStep& s) { return s.item == item && s.kind == Qvx::StartupStep::Owned; });
        Qvx::StartupOutcome outcome;
        if (owned) {
            made << name;
            instances[item] = new RecordedService { &released, name };
            holders[item] = std::make_unique<Qvx::ServiceHolder<RecordedService>>(instances[item], [this, item] {
                ++destroyCalls[item];
                delete std::exchange(instances[item], nullptr);
            });
            outcome.release = [this, item] { holders[item]->release(); };
        }
        if (item == StartupItem::EventLoop)
            for (StartupItem early : earlyReleases)
                holders.at(early)->release();
        if (item == failAt) {
            if (throwAtFailure)
                throw std::runtime_error("step failed");
            outcome.exitCode = exitCode;
        }
        return outcome;
    }
};

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

const QStringList kThreads = { "LoadingThread", "RenderThread", "PreviewThread", "SamplingThread", "CrawlingThread" };

} // namespace

// A full run makes every object in start-up order and releases them in exactly the reverse order, so that the
// objects on a worker thread go right before the thread is joined and the OpenGL manager after every thread.
TEST(StartupSequence, AFullRunReleasesEverythingInReverse)
{
    RecordingFactories factories;
    factories.exitCode = 0;
    EXPECT_EQ(Qvx::runStartup(factories), 0);
    const QStringList expected = { "Application", "CommandLine", "StyleManagement", "SplashScreen", "TempDirManager",
        "Settings", "GuiApplication", "SchemeArchives", "ServicesThreadSync", "CrashReports", "Statistics",
        "NetworkAccess", "ConfigurationIssuesCheck", "GLManager", "LoadingThread", "DataTypeRegistry", "RenderThread",
        "EnginePools", "ParticlesService", "PathTracerService", "DataPreview", "PreviewThread", "PreviewsManager",
        "ThumbnailManagement", "SamplingThread", "ResourceSampler", "PreviewEngines", "CrawlingThread", "ShelfAgent",
        "ApplicationContainer", "ProjectManagement", "LogConsole", "Shelf", "VersionChecker", "WelcomeScreen",
        "HelpMenu", "Analytics", "PostEffects", "ColorProfile", "Camera", "PaintEditor", "ManipulatorShortcuts",
        "MeshImport", "MeshExportPlugin", "ProjectEventFilter", "EditMenu", "Ecosystem", "Baking", "SketchfabPreset",
        "MaterialDefinitionPreset", "GltfPreset", "UsdPreset", "Plugins" };
    EXPECT_EQ(factories.made, expected);
    EXPECT_EQ(factories.released, reversed(expected));
    // Every holder was released, and destroyed its service once.
    for (const auto& [item, holder] : factories.holders) {
        EXPECT_TRUE(holder->isReleased()) << Qvx::startupItemName(item);
        EXPECT_EQ(holder->get(), nullptr) << Qvx::startupItemName(item);
        EXPECT_EQ(factories.destroyCalls[item], 1) << Qvx::startupItemName(item);
    }
    EXPECT_EQ(factories.done.last(), QStringLiteral("EventLoop"));
    // Switches that are off leave their steps out.
    for (const char* absent : { "TestTimer", "DebugMenu", "ParticlesProfile", "ForcedPreviews" })
        EXPECT_FALSE(factories.done.contains(QString::fromLatin1(absent))) << absent;
}

// The splash, the shelf agent and the plug-in host go while the application runs: their holders are empty from
// then on, tear-down passes over them, and every other service still goes in reverse, each once.
TEST(StartupSequence, EarlyReleasesLeaveEmptyHolders)
{
    RecordingFactories factories;
    factories.earlyReleases = { StartupItem::SplashScreen, StartupItem::ShelfAgent, StartupItem::Plugins };
    EXPECT_EQ(Qvx::runStartup(factories), 0);
    const QStringList early = { "SplashScreen", "ShelfAgent", "Plugins" };
    EXPECT_EQ(factories.released.mid(0, 3), early);
    QStringList rest = factories.made;
    for (const QString& name : early)
        rest.removeOne(name);
    EXPECT_EQ(factories.released.mid(3), reversed(rest));
    for (StartupItem item : factories.earlyReleases) {
        EXPECT_EQ(factories.holders.at(item)->get(), nullptr) << Qvx::startupItemName(item);
        EXPECT_EQ(factories.instances.at(item), nullptr) << Qvx::startupItemName(item);
    }
    for (const auto& [item, calls] : factories.destroyCalls)
        EXPECT_EQ(calls, 1) << Qvx::startupItemName(item);
    EXPECT_EQ(factories.destroyCalls.size(), static_cast<size_t>(factories.made.size()));
}

// The event loop's result is the process's.
TEST(StartupSequence, TheEventLoopsResultIsTheExitCode)
{
    RecordingFactories factories;
    factories.exitCode = 3;
    EXPECT_EQ(Qvx::runStartup(factories), 3);
    EXPECT_EQ(factories.released.size(), factories.made.size());
}

TEST(StartupSequence, SwitchesAddAndRemoveTheirSteps)
{
    RecordingFactories factories;
    factories.options.test = true;
    factories.options.debug = true;
    factories.options.remoteScripting = true;
    factories.options.versionCheckingDisabled = true;
    Qvx::runStartup(factories);
    for (const char* present : { "TestTimer", "DebugMenu", "DataExplorer", "ResourcesWatcher" })
        EXPECT_TRUE(factories.done.contains(QString::fromLatin1(present))) << present;
    // A test run never makes the engine service; remote scripting sets up no crash reports.
    for (const char* absent : { "EnginePools", "CrashReports", "VersionChecker", "UpdateCheck" })
        EXPECT_FALSE(factories.done.contains(QString::fromLatin1(absent))) << absent;
    EXPECT_LT(factories.done.indexOf("TestTimer"), factories.done.indexOf("Plugins"));
}

// "test-dependencies" stops after the resource bundles and value types: no window, no settings, no thread.
TEST(StartupSequence, CheckingDependenciesBuildsNoServiceAndNoThread)
{
    RecordingFactories factories;
    factories.options.testDependencies = true;
    EXPECT_EQ(Qvx::runStartup(factories), 0);
    EXPECT_EQ(factories.released,
        QStringList({ "TempDirManager", "SplashScreen", "StyleManagement", "CommandLine", "Application" }));
    EXPECT_EQ(factories.done.last(), QStringLiteral("ValueTypes"));
}

// A missing engine library ends the run with 2 from the engine service on: the loading and render threads are
// joined, the later threads never made.
TEST(StartupSequence, AMissingEngineLibraryTearsDownFromTheEngine)
{
    RecordingFactories factories;
    factories.failAt = StartupItem::EnginePools;
    factories.exitCode = 2;
    EXPECT_EQ(Qvx::runStartup(factories), 2);
    EXPECT_EQ(factories.released.mid(0, 5),
        QStringList({ "EnginePools", "RenderThread", "DataTypeRegistry", "LoadingThread", "GLManager" }));
    EXPECT_EQ(factories.released.last(), QStringLiteral("Application"));
    for (const QString& thread : kThreads)
        EXPECT_EQ(factories.made.contains(thread), thread == "LoadingThread" || thread == "RenderThread")
            << thread.toStdString();
    EXPECT_EQ(factories.released, reversed(factories.made));
}

// A rejected command line ends the run with its code; only the application object and the parser existed.
TEST(StartupSequence, ARejectedCommandLineEndsWithItsCode)
{
    RecordingFactories factories;
    factories.failAt = StartupItem::CommandLine;
    factories.exitCode = 1;
    EXPECT_EQ(Qvx::runStartup(factories), 1);
    EXPECT_EQ(factories.released, QStringList({ "CommandLine", "Application" }));
}

// An exception from a step releases what was built, in reverse, and passes on.
TEST(StartupSequence, AnExceptionUnwindsWhatWasBuilt)
{
    RecordingFactories factories;
    factories.failAt = StartupItem::PreviewThread;
    factories.throwAtFailure = true;
    EXPECT_THROW(Qvx::runStartup(factories), std::runtime_error);
    ASSERT_FALSE(factories.released.isEmpty());
    EXPECT_EQ(factories.released.first(), QStringLiteral("DataPreview"));
    EXPECT_EQ(factories.released, reversed(factories.made.mid(0, factories.made.size() - 1)));
}

TEST(StartupSequence, TheLoadingBudgetIsAnEighthOfTheMemoryAndAtLeastOneGiB)
{
    const uint64_t GiB = uint64_t(1) << 30;
    const struct
    {
        uint64_t ram;
        uint64_t budget;
    } cases[] = { { 4 * GiB, 1073741824 }, { 8 * GiB, 1073741824 }, { 16 * GiB, 2147483648 }, { 0, 1073741824 },
        { 24 * GiB + 7, 3 * GiB } };
    for (const auto& c : cases)
        EXPECT_EQ(Qvx::loadingMemoryBudget(c.ram), c.budget) << c.ram;
}

TEST(StartupSequence, ASmallPagingFileWarnsAndAnUnboundedOneNever)
{
    const int64_t GiB = int64_t(1) << 30;
    const struct
    {
        int64_t swap;
        bool warns;
    } cases[] = { { -1, false }, { 0, true }, { 16 * GiB - 1, true }, { 16 * GiB, false }, { 64 * GiB, false } };
    for (const auto& c : cases)
        EXPECT_EQ(Qvx::isPagingFileTooSmall(c.swap), c.warns) << c.swap;
    const QString text = Qvx::pagingFileWarning(QStringLiteral("2 GB"));
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("The current paging file maximum size is too low: 2 GB (minimum: 16384 MB).\n   Tavrel Limnex")))
        << text.toStdString();
}

// The resource-bundle step registers every module's compiled-in resources, the scripting module's set-up scripts
// among them, so that they resolve before anything asks for them.
TEST(StartupSequence, TheResourceBundleStepRegistersEveryModulesBundle)
{
    int argc = 1;
    char name[] = "TavrelLimnex";
    char* argv[] = { name, nullptr };
    Qvx::ApplicationStartup startup(argc, argv, QStringLiteral("quarvex.example"));
    Qvx::StartupOptions options;
    const Qvx::StartupOutcome outcome = startup.make(StartupItem::ResourceBundles, options);
    EXPECT_FALSE(outcome.release);
    EXPECT_FALSE(outcome.exitCode);
    for (const char* path :
        { ":/js/qmlsetup.js", ":/js/qmlenvironment.js", ":/shape.tvar", ":/views/icons/anchor.svg" }) {
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        EXPECT_GT(file.size(), 0) << path;
    }
}
