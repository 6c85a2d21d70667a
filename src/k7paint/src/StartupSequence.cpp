/*
 * Walks a fixed table of start-up steps and keeps a stack of release functions for what the steps
 * made. For each row the runner tests the condition, then either ends the run or asks the factory
 * for the item, and pushes the release of an owned one. One options object is shared by the whole
 * walk: the factory may write to it in a step, and the conditions of later rows read it. The end
 * of the table, a Stop row, an exit code and an exception all lead to the same unwinding, last
 * made first. Moving a row therefore changes both when its item is made and when it is released.
 */
#include "k7paint/src/StartupSequence.h"

#include <exception>
#include <utility>

namespace Qvx {

namespace {

// The table holds these conditions as plain function pointers, so they can capture nothing and see
// only the options passed in. Each is evaluated when the walk reaches its row, not when the table
// is built. A row placed before the step that fills the options would see just the defaults, which
// is why the first conditional row, 19, comes after the command line's row, 11.
bool withTest(const StartupOptions& o)
{
    return o.test;
}
// The opposite of withTest: a test run gets the test timer and goes without the engine pools, a
// normal run the reverse.
bool withoutTest(const StartupOptions& o)
{
    return !o.test;
}
bool withTestDependencies(const StartupOptions& o)
{
    return o.testDependencies;
}
bool withDebug(const StartupOptions& o)
{
    return o.debug;
}
bool withProfileParticles(const StartupOptions& o)
{
    return o.profileParticles;
}
// Remote scripting defaults to off, so the crash reports step runs unless the switch is given.
bool withoutRemoteScripting(const StartupOptions& o)
{
    return !o.remoteScripting;
}
// The option is stored as a negative, so version checking is on by default. The rows
// VersionChecker and UpdateCheck share this condition, so the later one does not run without the
// earlier one having had its turn.
bool withVersionChecking(const StartupOptions& o)
{
    return !o.versionCheckingDisabled;
}
bool withForcedPreviews(const StartupOptions& o)
{
    return o.forcePreviewGeneration;
}

// Releases, last made first, whatever the steps made; a release that throws does not stop the others.
class TeardownStack
{
public:
    // Covers the exception path. After a normal run the stack has already been emptied and this
    // does nothing.
    ~TeardownStack() { unwind(); }

    // An empty function is dropped here because calling one would throw std::bad_function_call
    // during the unwinding. An owned step whose factory made nothing thus leaves no entry.
    void push(std::function<void()> release)
    {
        if (release)
            releases_.push_back(std::move(release));
    }

    void unwind()
    {
        while (!releases_.empty()) {
            // The entry is moved out and popped before it is called. If the call throws, that
            // entry is already gone, so the next unwind goes on with the one below it instead of
            // running the same release twice.
            std::function<void()> release = std::move(releases_.back());
            releases_.pop_back();
            release();
        }
    }

private:
    // In the order made: the back is the newest item and the first to be released.
    std::vector<std::function<void()>> releases_;
};

} // namespace

StartupFactories::~StartupFactories() = default;

// Returns a string literal, so the pointer stays valid for the whole program and must not be
// freed. The switch has no default label, which lets a compiler warn when a new enumerator is not
// listed here.
const char* startupItemName(StartupItem item)
{
    switch (item) {
// Makes the case label and the text from one token, so the two cannot differ:
// QVX_STARTUP_NAME_(Camera) becomes the case StartupItem::Camera returning "Camera".
#define QVX_STARTUP_NAME_(Name)                                                                                        \
    case StartupItem::Name:                                                                                            \
        return #Name;
        QVX_STARTUP_NAME_(ConflictingSoftwareCheck)
        QVX_STARTUP_NAME_(PathConversion)
        QVX_STARTUP_NAME_(ImageLibrary)
        QVX_STARTUP_NAME_(SurfaceFormat)
        QVX_STARTUP_NAME_(HighDpiAttributes)
        QVX_STARTUP_NAME_(Application)
        QVX_STARTUP_NAME_(ApplicationNames)
        QVX_STARTUP_NAME_(NumericLocale)
        QVX_STARTUP_NAME_(StyleSearchPaths)
        QVX_STARTUP_NAME_(WindowIcon)
        QVX_STARTUP_NAME_(CommandLine)
        QVX_STARTUP_NAME_(StyleManagement)
        QVX_STARTUP_NAME_(SettingsMigration)
        QVX_STARTUP_NAME_(SplashScreen)
        QVX_STARTUP_NAME_(TemporaryLeftovers)
        QVX_STARTUP_NAME_(TempDirManager)
        QVX_STARTUP_NAME_(ResourceBundles)
        QVX_STARTUP_NAME_(ValueTypes)
        QVX_STARTUP_NAME_(DependenciesChecked)
        QVX_STARTUP_NAME_(LastDirectorySettings)
        QVX_STARTUP_NAME_(Settings)
        QVX_STARTUP_NAME_(GuiApplication)
        QVX_STARTUP_NAME_(SplashTimerAndRestart)
        QVX_STARTUP_NAME_(ConflictingSoftwareLog)
        QVX_STARTUP_NAME_(SchemeArchives)
        QVX_STARTUP_NAME_(ShortcutsOnStarted)
        QVX_STARTUP_NAME_(ServicesThreadSync)
        QVX_STARTUP_NAME_(LogMessageHandler)
        QVX_STARTUP_NAME_(CrashReports)
        QVX_STARTUP_NAME_(Statistics)
        QVX_STARTUP_NAME_(SystemInfoLog)
        QVX_STARTUP_NAME_(NetworkLogHook)
        QVX_STARTUP_NAME_(NetworkAccess)
        QVX_STARTUP_NAME_(ConfigurationIssuesCheck)
        QVX_STARTUP_NAME_(GLManager)
        QVX_STARTUP_NAME_(EngineConfiguration)
        QVX_STARTUP_NAME_(LoadingThread)
        QVX_STARTUP_NAME_(LoaderMemory)
        QVX_STARTUP_NAME_(DataTypeRegistry)
        QVX_STARTUP_NAME_(RenderThread)
        QVX_STARTUP_NAME_(EnginePools)
        QVX_STARTUP_NAME_(ParticlesService)
        QVX_STARTUP_NAME_(ParticlesProfile)
        QVX_STARTUP_NAME_(PathTracerService)
        QVX_STARTUP_NAME_(DataPreview)
        QVX_STARTUP_NAME_(PreviewThread)
        QVX_STARTUP_NAME_(PreviewsManager)
        QVX_STARTUP_NAME_(ThumbnailManagement)
        QVX_STARTUP_NAME_(SamplingThread)
        QVX_STARTUP_NAME_(ResourceSampler)
        QVX_STARTUP_NAME_(PreviewEngines)
        QVX_STARTUP_NAME_(CrawlingThread)
        QVX_STARTUP_NAME_(ShelfAgent)
        QVX_STARTUP_NAME_(ShelfCrawling)
        QVX_STARTUP_NAME_(ApplicationContainer)
        QVX_STARTUP_NAME_(ProjectManagement)
        QVX_STARTUP_NAME_(LogConsole)
        QVX_STARTUP_NAME_(Shelf)
        QVX_STARTUP_NAME_(VersionChecker)
        QVX_STARTUP_NAME_(WelcomeScreen)
        QVX_STARTUP_NAME_(HelpMenu)
        QVX_STARTUP_NAME_(OnlineAccounts)
        QVX_STARTUP_NAME_(Analytics)
        QVX_STARTUP_NAME_(PostEffects)
        QVX_STARTUP_NAME_(ColorProfile)
        QVX_STARTUP_NAME_(Camera)
        QVX_STARTUP_NAME_(PaintEditor)
        QVX_STARTUP_NAME_(ManipulatorShortcuts)
        QVX_STARTUP_NAME_(MeshImport)
        QVX_STARTUP_NAME_(MeshExportPlugin)
        QVX_STARTUP_NAME_(ProjectEventFilter)
        QVX_STARTUP_NAME_(EditMenu)
        QVX_STARTUP_NAME_(Ecosystem)
        QVX_STARTUP_NAME_(DebugMenu)
        QVX_STARTUP_NAME_(DataExplorer)
        QVX_STARTUP_NAME_(ResourcesWatcher)
        QVX_STARTUP_NAME_(ClearMetaDataSwitch)
        QVX_STARTUP_NAME_(ForcedPreviews)
        QVX_STARTUP_NAME_(Baking)
        QVX_STARTUP_NAME_(MapExporter)
        QVX_STARTUP_NAME_(SketchfabPreset)
        QVX_STARTUP_NAME_(MaterialDefinitionPreset)
        QVX_STARTUP_NAME_(GltfPreset)
        QVX_STARTUP_NAME_(UsdPreset)
        QVX_STARTUP_NAME_(TestTimer)
        QVX_STARTUP_NAME_(Plugins)
        QVX_STARTUP_NAME_(PluginsOnClose)
        QVX_STARTUP_NAME_(UpdateCheck)
        QVX_STARTUP_NAME_(EventLoop)
#undef QVX_STARTUP_NAME_
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "";
}

// The table is built on the first call and shared afterwards, so the reference stays valid. The
// walk follows the order of the rows and does not read the numbers; rows may share one, as
// Statistics and SystemInfoLog do with 30. Within a shared number the order still counts:
// PreviewThread stands before PreviewsManager, so the manager is released first, while its thread
// still exists.
const std::vector<StartupStep>& startupSteps()
{
    using I = StartupItem;
    using S = StartupStep;
    // The number is the step's place in the start-up order; items made later are released earlier, so the
    // objects living on a worker thread go just before the thread is joined, and the OpenGL manager only after
    // every thread that had a context from it.
    static const std::vector<StartupStep> steps = {
        { 1, I::ConflictingSoftwareCheck, S::Action },
        { 2, I::PathConversion, S::Action },
        { 3, I::ImageLibrary, S::Action },
        { 4, I::SurfaceFormat, S::Action },
        { 5, I::HighDpiAttributes, S::Action },
        { 6, I::Application, S::Owned },
        { 7, I::ApplicationNames, S::Action },
        { 8, I::NumericLocale, S::Action },
        { 9, I::StyleSearchPaths, S::Action },
        { 10, I::WindowIcon, S::Action },
        { 11, I::CommandLine, S::Owned },
        { 12, I::StyleManagement, S::Owned },
        { 13, I::SettingsMigration, S::Action },
        { 14, I::SplashScreen, S::Owned },
        { 15, I::TemporaryLeftovers, S::Action },
        { 16, I::TempDirManager, S::Owned },
        { 17, I::ResourceBundles, S::Action },
        { 18, I::ValueTypes, S::Action },
        { 19, I::DependenciesChecked, S::Stop, withTestDependencies, 0 },
        { 20, I::LastDirectorySettings, S::Action },
        { 21, I::Settings, S::Owned },
        { 22, I::GuiApplication, S::Owned },
        { 23, I::SplashTimerAndRestart, S::Action },
        { 24, I::ConflictingSoftwareLog, S::Action },
        { 25, I::SchemeArchives, S::Owned },
        { 26, I::ShortcutsOnStarted, S::Action },
        { 27, I::ServicesThreadSync, S::Owned },
        { 28, I::LogMessageHandler, S::Action },
        { 29, I::CrashReports, S::Owned, withoutRemoteScripting },
        { 30, I::Statistics, S::Owned },
        { 30, I::SystemInfoLog, S::Action },
        { 31, I::NetworkLogHook, S::Action },
        { 32, I::NetworkAccess, S::Owned },
        { 33, I::ConfigurationIssuesCheck, S::Owned },
        { 34, I::GLManager, S::Owned },
        { 35, I::EngineConfiguration, S::Action },
        { 36, I::LoadingThread, S::Owned },
        { 36, I::LoaderMemory, S::Action },
        { 37, I::DataTypeRegistry, S::Owned },
        { 38, I::RenderThread, S::Owned },
        { 39, I::EnginePools, S::Owned, withoutTest },
        { 40, I::ParticlesService, S::Owned },
        { 41, I::ParticlesProfile, S::Owned, withProfileParticles },
        { 42, I::PathTracerService, S::Owned },
        { 43, I::DataPreview, S::Owned },
        { 44, I::PreviewThread, S::Owned },
        { 44, I::PreviewsManager, S::Owned },
        { 45, I::ThumbnailManagement, S::Owned },
        { 46, I::SamplingThread, S::Owned },
        { 46, I::ResourceSampler, S::Owned },
        // Owned: the layer thumbnail store it installs lives until tear-down.
        { 47, I::PreviewEngines, S::Owned },
        { 48, I::CrawlingThread, S::Owned },
        { 48, I::ShelfAgent, S::Owned },
        { 49, I::ShelfCrawling, S::Action },
        // Made empty; its release drops the resources imported for the running application.
        { 49, I::ApplicationContainer, S::Owned },
        { 50, I::ProjectManagement, S::Owned },
        { 51, I::LogConsole, S::Owned },
        { 51, I::Shelf, S::Owned },
        { 51, I::VersionChecker, S::Owned, withVersionChecking },
        { 51, I::WelcomeScreen, S::Owned },
        { 51, I::HelpMenu, S::Owned },
        { 52, I::OnlineAccounts, S::Action },
        { 53, I::Analytics, S::Owned },
        { 54, I::PostEffects, S::Owned },
        { 54, I::ColorProfile, S::Owned },
        { 54, I::Camera, S::Owned },
        { 54, I::PaintEditor, S::Owned },
        { 55, I::ManipulatorShortcuts, S::Owned },
        { 56, I::MeshImport, S::Owned },
        { 56, I::MeshExportPlugin, S::Owned },
        { 56, I::ProjectEventFilter, S::Owned },
        { 56, I::EditMenu, S::Owned },
        { 56, I::Ecosystem, S::Owned },
        { 57, I::DebugMenu, S::Owned, withDebug },
        { 57, I::DataExplorer, S::Owned, withDebug },
        { 57, I::ResourcesWatcher, S::Owned, withDebug },
        { 58, I::ClearMetaDataSwitch, S::Action },
        { 59, I::ForcedPreviews, S::Action, withForcedPreviews },
        { 60, I::Baking, S::Owned },
        { 61, I::MapExporter, S::Action },
        { 61, I::SketchfabPreset, S::Owned },
        { 61, I::MaterialDefinitionPreset, S::Owned },
        { 61, I::GltfPreset, S::Owned },
        { 61, I::UsdPreset, S::Owned },
        { 62, I::TestTimer, S::Action, withTest },
        { 63, I::Plugins, S::Owned },
        { 64, I::PluginsOnClose, S::Action },
        { 65, I::UpdateCheck, S::Action, withVersionChecking },
        { 66, I::EventLoop, S::Action },
    };
    // With all options at their defaults seven rows are skipped: DependenciesChecked,
    // ParticlesProfile, DebugMenu, DataExplorer, ResourcesWatcher, ForcedPreviews and TestTimer.
    return steps;
}

// Example: if the command line step sets testDependencies, rows 1 to 18 run and row 19 stops with
// 0. The releases then run for TempDirManager, SplashScreen, StyleManagement, CommandLine and
// Application, in that order.
int runStartup(StartupFactories& factories)
{
    // Declared before the stack and so destroyed after it: a release that refers to the options
    // still finds them alive, even when an exception unwinds this function.
    StartupOptions options;
    TeardownStack teardown;
    int result = 0;
    for (const StartupStep& step : startupSteps()) {
        // Tested before the kind, so a Stop row whose condition fails is passed over like any
        // other.
        if (step.applies && !step.applies(options))
            continue;
        // A Stop row never reaches the factory; its result comes from the table.
        if (step.kind == StartupStep::Stop) {
            result = step.exitCode;
            break;
        }
        StartupOutcome outcome = factories.make(step.item, options);
        // Pushed before the exit code is looked at, so a step that both makes something and ends
        // the run has its own item released too. The release of an Action row is discarded without
        // being called.
        if (step.kind == StartupStep::Owned)
            teardown.push(std::move(outcome.release));
        // Tests whether a code is present, not its value: an exit code of 0 ends the run as well,
        // and only an empty optional lets it go on.
        if (outcome.exitCode) {
            result = *outcome.exitCode;
            break;
        }
    }
    // Called here rather than left to the destructor, so that an exception from a release reaches
    // the caller; the destructor then runs the remaining releases on the way out.
    teardown.unwind();
    // Still 0 when no step gave a code.
    return result;
}

} // namespace Qvx
