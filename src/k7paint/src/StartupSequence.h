#pragma once

#include <functional>
#include <optional>
#include <vector>

// The application's start-up as one ordered table: every object the run needs is made by its step, in a fixed
// order, and whatever a step made is released in the reverse order when the run ends, when a step ends it
// early, or when an exception unwinds it. The table decides the order, the conditions and the early ends; a
// factory makes each item. Main thread only.
namespace Qvx {

// Everything the table makes or does, in table order.
enum class StartupItem : int
{
    ConflictingSoftwareCheck,
    PathConversion,
    ImageLibrary,
    SurfaceFormat,
    HighDpiAttributes,
    Application,
    ApplicationNames,
    NumericLocale,
    StyleSearchPaths,
    WindowIcon,
    CommandLine,
    StyleManagement,
    SettingsMigration,
    SplashScreen,
    TemporaryLeftovers,
    TempDirManager,
    ResourceBundles,
    ValueTypes,
    DependenciesChecked,
    LastDirectorySettings,
    Settings,
    GuiApplication,
    SplashTimerAndRestart,
    ConflictingSoftwareLog,
    SchemeArchives,
    ShortcutsOnStarted,
    ServicesThreadSync,
    LogMessageHandler,
    CrashReports,
    Statistics,
    SystemInfoLog,
    NetworkLogHook,
    NetworkAccess,
    ConfigurationIssuesCheck,
    GLManager,
    EngineConfiguration,
    LoadingThread,
    LoaderMemory,
    DataTypeRegistry,
    RenderThread,
    EnginePools,
    ParticlesService,
    ParticlesProfile,
    PathTracerService,
    DataPreview,
    PreviewThread,
    PreviewsManager,
    ThumbnailManagement,
    SamplingThread,
    ResourceSampler,
    PreviewEngines,
    CrawlingThread,
    ShelfAgent,
    ShelfCrawling,
    ApplicationContainer,
    ProjectManagement,
    LogConsole,
    Shelf,
    VersionChecker,
    WelcomeScreen,
    HelpMenu,
    OnlineAccounts,
    Analytics,
    PostEffects,
    ColorProfile,
    Camera,
    PaintEditor,
    ManipulatorShortcuts,
    MeshImport,
    MeshExportPlugin,
    ProjectEventFilter,
    EditMenu,
    Ecosystem,
    DebugMenu,
    DataExplorer,
    ResourcesWatcher,
    ClearMetaDataSwitch,
    ForcedPreviews,
    Baking,
    MapExporter,
    SketchfabPreset,
    MaterialDefinitionPreset,
    GltfPreset,
    UsdPreset,
    TestTimer,
    Plugins,
    PluginsOnClose,
    UpdateCheck,
    EventLoop,
};

const char* startupItemName(StartupItem item);

// The command-line switches the table's conditions read; the command line's step fills them.
struct StartupOptions
{
    bool test = false;
    bool testDependencies = false;
    bool debug = false;
    bool profileParticles = false;
    bool versionCheckingDisabled = false;
    bool remoteScripting = false;
    bool forcePreviewGeneration = false;
};

// What a step's item left behind: how to release it (nothing when empty), and the process's result when the
// run ends here.
struct StartupOutcome
{
    std::function<void()> release;
    std::optional<int> exitCode;
};

// Makes the items. A collaborator that does not exist yet answers an empty outcome, and its step does nothing.
class StartupFactories
{
public:
    virtual ~StartupFactories();
    virtual StartupOutcome make(StartupItem item, StartupOptions& options) = 0;
};

struct StartupStep
{
    enum Kind
    {
        Action, // done once, nothing to release
        Owned, // made here, released at tear-down
        Stop, // the run ends here with exitCode
    };

    int number;
    StartupItem item;
    Kind kind;
    // The step runs only when this holds (always when null).
    bool (*applies)(const StartupOptions&) = nullptr;
    int exitCode = 0;
};

// The table, in start-up order.
const std::vector<StartupStep>& startupSteps();

// Runs the table with `factories` and tears down what it made; the result is the process's exit code. An
// exception from a step releases what was made and passes on.
int runStartup(StartupFactories& factories);

} // namespace Qvx
