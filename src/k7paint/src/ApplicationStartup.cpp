#include "k7paint/src/ApplicationStartup.h"

#include "archive/src/FileSystemArchive.h"
#include "archive/src/QtResourceArchive.h"
#include "data/src/DataTypeRegistry.h"
#include "datapreview/src/DataPreview.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/PreviewsUtils.h"
#include "datautils/src/ResourceLookup.h"
#include "export/src/ExportGpuPasses.h"
#include "export/src/MapExporter.h"
#include "export/src/MeshExporter.h"
#include "k7applicationstate/src/ApplicationStateResources.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7paint/src/AgentPresetShelves.h"
#include "k7paint/src/AgentTemplateShelves.h"
#include "k7paint/src/ApplicationSettings.h"
#include "k7paint/src/CommandLineParser.h"
#include "k7paint/src/ConfigurationIssuesCheck.h"
#include "k7paint/src/DataExplorer.h"
#include "k7paint/src/DebugMenu.h"
#include "k7paint/src/GuiShellHost.h"
#include "k7paint/src/HelpMenu.h"
#include "k7paint/src/K7PaintConstants.h"
#include "k7paint/src/K7PaintResources.h"
#include "k7paint/src/LayersStackPanelAdapter.h"
#include "k7paint/src/LogConsole.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/src/OsSpecificCheck.h"
#include "k7paint/src/PaintEntitiesTreeSource.h"
#include "k7paint/src/PresetKinds.h"
#include "k7paint/src/PreviousVersionImport.h"
#include "k7paint/src/ProjectEventFilter.h"
#include "k7paint/src/ProjectManagement.h"
#include "k7paint/src/ProjectTemplates.h"
#include "k7paint/src/QvxApplication.h"
#include "k7paint/src/QvxSplashScreen.h"
#include "k7paint/src/ResourcesWatcher.h"
#include "k7paint/src/SceneSamplerAdapter.h"
#include "k7paint/src/ServicesThreadSync.h"
#include "k7paint/src/SessionContainer.h"
#include "k7paint/src/StartupRegistrations.h"
#include "k7paint/src/StyleManagement.h"
#include "k7paint/src/TavrelEcosystem.h"
#include "k7paint/src/ThumbnailManagement.h"
#include "k7paint/src/ToolTextureSamplerAdapter.h"
#include "k7paint/src/ViewerPluginRegistration.h"
#include "k7paint/src/WelcomeScreen.h"
#include "k7script/src/Plugins.h"
#include "k7script/src/ScriptResources.h"
#include "k7settings/src/GeneralSettings.h"
#include "k7settings/src/SettingsResources.h"
#include "k7widgets/src/LastDirectory.h"
#include "k7widgets/src/MessageBox.h"
#include "k7widgets/src/WidgetTypes.h"
#include "log/src/LogManager.h"
#include "netutils/src/NetUtilsLogger.h"
#include "netutils/src/NetworkManager_.h"
#include "netutils/src/OnlineConfig.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintedition/src/StrokeModifier.h"
#include "painteditor/src/DataLayerThumbnails.h"
#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/EditorPreviews.h"
#include "painteditor/src/PaintEditor.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/PaintViewerCoreServices.h"
#include "painteditor/src/TextureSetsView.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "platform/src/BuildInfo.h"
#include "posteffects/src/PostEffectsPlugin.h"
#include "posteffects/src/YebisAboutDialog.h"
#include "previewengines/src/LayersPresetPreviewsEngine.h"
#include "previewengines/src/PreviewEnginesRegistration.h"
#include "previewengines/src/ResourceSamplerService.h"
#include "previews/src/PreviewsManager.h"
#include "renderservice/src/RenderService.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/FreeImageSupport.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourcesLoader.h"
#include "resources/src/ResourcesManager.h"
#include "resources/src/ResourcesModuleResources.h"
#include "resources/src/TavrelPools_.h"
#include "shaders/src/ShaderResources.h"
#include "shelf/src/ShelfResources.h"
#include "shelf/src/ShelfSettings.h"
#include "shelfagent/src/ShelfAgent_.h"
#include "utils/src/RunningThread.h"
#include "utils/src/ServiceHolder.h"
#include "utils/src/SystemInfo.h"
#include "utils/src/TempDirManager.h"
#include "viewporteditors/src/Projection3DEditor.h"
#include "viewporteditors/src/SymmetryEditor.h"
#include "viewporteditors/src/UVTileOverlay.h"
#include "viewporteditors/src/UvProjectionEditor.h"
#include "viewporteditors/src/ViewportExportPlugin.h"
#include "views/src/ViewRegistrations.h"
#include "views/src/ViewsResources.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <vector>

namespace Qvx {

namespace {

constexpr uint64_t kGiB = uint64_t(1) << 30;
// The user quit over conflicting software (the system keeps its low byte: 64).
constexpr int kConflictingSoftwareExitCode = 8000;
constexpr uint64_t kPagingFileMinimum = 16 * kGiB;

// The OpenGL manager's service slot: the current manager, and the status its clients wait on.
QGLManager_* g_glManager = nullptr;
ServiceStatus<QGLManager_> g_glManagerStatus;

// "Tavrel Limnex 0.1.0", with the release name in parentheses when the build has one.
QString applicationTitle()
{
    QString title = QStringLiteral("%0 %1").arg(productDisplayName(), Platform::BuildInfo::softwareVersion());
    const QString suffix = Platform::BuildInfo::softwareVersionName();
    if (!suffix.isEmpty())
        title += QStringLiteral(" (%1)").arg(suffix);
    return title;
}

// The archives behind the "file:///" and "qt:///" schemes; one that cannot mount is dropped.
std::vector<std::unique_ptr<AbstractArchive>> mountSchemeArchives()
{
    std::vector<std::unique_ptr<AbstractArchive>> archives;
    std::unique_ptr<AbstractArchive> files
        = std::make_unique<FileSystemArchive>(QUrl(QStringLiteral("file:///")), AbstractArchive::ReadWrite);
    std::unique_ptr<AbstractArchive> resources = std::make_unique<QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
    for (auto* archive : { &files, &resources })
        if ((*archive)->mount())
            archives.push_back(std::move(*archive));
    return archives;
}

// Releases `object` (a unique pointer held by the factories) when the table unwinds; an early release has
// left it null.
template <typename T> std::function<void()> resetting(std::unique_ptr<T>& object)
{
    return [&object] { object.reset(); };
}

// The document objects' previews, as the previews manager answers them.
class ManagerObjectPreviews : public IObjectPreviews
{
public:
    explicit ManagerObjectPreviews(PreviewsManager_& manager)
        : manager_(manager)
    {
    }
    QMap<QString, QIcon> objectPreviews(const Object& object) const override { return manager_.previews(object); }

private:
    PreviewsManager_& manager_;
};

} // namespace

uint64_t loadingMemoryBudget(uint64_t ramBytes)
{
    return std::max(ramBytes / 8, kGiB);
}

bool isPagingFileTooSmall(int64_t swapBytes)
{
    return static_cast<uint64_t>(swapBytes) < kPagingFileMinimum;
}

QString pagingFileWarning(const QString& swapText)
{
    return QStringLiteral("The current paging file maximum size is too low: %1 (minimum: %2 MB).\n"
                          "   Tavrel Limnex can exceed virtual memory limits when doing a high resolution "
                          "computation.\n   See %3")
        .arg(swapText)
        .arg(kPagingFileMinimum / (uint64_t(1) << 20))
        .arg(webLink(QStringLiteral("docs.") + QCoreApplication::organizationDomain(), kLowVirtualMemoryGuideUrl)
                 .toString());
}

struct ApplicationStartup::Impl_
{
    int& argc;
    char** argv;
    QString organizationDomain;

    // What the conflicting-software check found, logged once the main window exists.
    QList<QByteArray> conflicts;
    std::unique_ptr<QvxApplication> application;
    std::unique_ptr<CommandLineParser> commandLine;
    std::unique_ptr<StyleManagement> styleManagement;
    std::unique_ptr<QvxSplashScreen> splash;
    bool soleInstance = false;
    // Services that keep their own instance slot sit in holders, each released once.
    std::unique_ptr<ServiceHolder<TempDirManager_>> tempDirManager;
    std::unique_ptr<ApplicationSettings> settings;
    std::unique_ptr<K7GuiApplication_> gui;
    std::unique_ptr<GuiShellHost> shellHost;
    std::vector<std::unique_ptr<AbstractArchive>> schemeArchives;
    std::unique_ptr<ServicesThreadSync> servicesSync;
    // Every later step's requests are gone before it is released.
    std::unique_ptr<NetUtils::NetworkManager_> networkManager;
    std::unique_ptr<ConfigurationIssuesCheck> configurationCheck;
    std::unique_ptr<SharedServiceHolder<QGLManager_>> glManager;
    std::unique_ptr<RunningThread> loadingThread;
    std::unique_ptr<ServiceHolder<DataTypeRegistry>> dataTypeRegistry;
    std::unique_ptr<RunningThread> renderThread;
    std::unique_ptr<Tavrels::TavrelPools_> enginePools;
    std::unique_ptr<RunningThread> previewThread;
    std::unique_ptr<PreviewsManager_> previewsManager;
    std::unique_ptr<ManagerObjectPreviews> objectPreviews;
    std::unique_ptr<ThumbnailManagement> thumbnails;
    std::unique_ptr<RunningThread> samplingThread;
    std::unique_ptr<SceneSamplerAdapter> sceneSampler;
    std::unique_ptr<RunningThread> crawlingThread;
    std::unique_ptr<ShelfAgent_> shelfAgent;
    std::unique_ptr<ProjectManagement> projectManagement;
    std::unique_ptr<LogConsole> logConsole;
    std::unique_ptr<WelcomeScreenPlugin> welcomeScreen;
    std::unique_ptr<HelpMenu> helpMenu;
    std::unique_ptr<PostEffectsPlugin> postEffects;
    std::unique_ptr<TavrelEcosystem> ecosystem;
    std::unique_ptr<DebugMenu> debugMenu;
    std::unique_ptr<PaintEntitiesTreeSource> paintEntities;
    std::unique_ptr<DataExplorer> dataExplorer;
    std::unique_ptr<ResourcesWatcher> resourcesWatcher;
    std::unique_ptr<MeshImport> meshImport;
    std::unique_ptr<PaintEditor> paintEditor;
    // The manipulator shortcuts the viewport editors share; they go just before the paint editor.
    std::unique_ptr<ManipulatorActions> manipulatorActions;
    std::unique_ptr<ProjectEventFilter> projectEventFilter;
    std::unique_ptr<MeshExportPlugin> meshExport;
    // The plug-in host; the main window's closing releases it.
    std::unique_ptr<Plugins> plugins;

    Impl_(int& c, char** v, QString domain)
        : argc(c)
        , argv(v)
        , organizationDomain(std::move(domain))
    {
    }

    std::unique_ptr<RunningThread> workerThread(const char* name, bool glContext, bool sharedGlWorker)
    {
        auto thread = std::make_unique<RunningThread>(name);
        thread->setPriority(QThread::LowestPriority);
        if (glContext)
            QGLManager_::instance()->createThreadContext(thread.get(), sharedGlWorker);
        return thread;
    }

    StartupOutcome make(StartupItem item, StartupOptions& options);
};

StartupOutcome ApplicationStartup::Impl_::make(StartupItem item, StartupOptions& options)
{
    using I = StartupItem;
    K7CoreApplication_* core = K7CoreApplication_::existingInstance();
    switch (item) {
    case I::ConflictingSoftwareCheck: {
        // Before the Qt application: the support pages are on the build's own domain.
        const QString support = QStringLiteral("support.") + organizationDomain;
        const bool goOn = osspecificcheck::checkConflictingSoftware(conflicts,
            osspecificcheck::systemEnvironment(
                webLink(support, kShellExtensionSupportUrl), webLink(support, kOverlayToolsSupportUrl)));
        return { {}, goOn ? std::nullopt : std::optional<int>(kConflictingSoftwareExitCode) };
    }
    case I::ConflictingSoftwareLog:
        for (const QByteArray& message : conflicts)
            logDebugWarning(QStringLiteral("OsSpecificCheck")).noquote() << QString::fromLocal8Bit(message);
        return {};
    case I::PathConversion:
        // Fixes the file-system library's code conversion once, before any thread uses it.
        (void)std::filesystem::path(".").wstring();
        return {};
    case I::ImageLibrary:
        initFreeImage();
        return {};
    case I::SurfaceFormat:
        OGLHelpers::setDefaultSurfaceFormat();
        return {};
    case I::HighDpiAttributes:
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        return {};
    case I::Application:
        application = std::make_unique<QvxApplication>(argc, argv);
        return { resetting(application), {} };
    case I::ApplicationNames:
        QCoreApplication::setOrganizationName(QStringLiteral("Quarvex"));
        QCoreApplication::setApplicationName(QStringLiteral("Tavrel Limnex"));
        QCoreApplication::setOrganizationDomain(organizationDomain);
        return {};
    case I::NumericLocale:
        // Numbers are written and read with a point whatever the user's locale.
        std::setlocale(LC_NUMERIC, "C");
        return {};
    case I::StyleSearchPaths:
        // The splash, the icon and the style sheet are found through the "style" search path.
        initK7PaintResources();
        registerStyleSearchPaths();
        return {};
    case I::WindowIcon:
        QApplication::setWindowIcon(QIcon(QStringLiteral("style:k7paint/icons/limnex.svg")));
        return {};
    case I::CommandLine: {
        commandLine = std::make_unique<CommandLineParser>();
        StartupOutcome outcome { resetting(commandLine), {} };
        if (!commandLine->process(QCoreApplication::arguments())) {
            outcome.exitCode = commandLine->exitCode();
            return outcome;
        }
        options.test = commandLine->isTest();
        options.testDependencies = commandLine->isTestDependencies();
        options.debug = commandLine->isDebug();
        options.profileParticles = commandLine->isProfileParticles();
        options.versionCheckingDisabled = commandLine->isVersionCheckingDisabled();
        options.remoteScripting = commandLine->isRemoteScriptingEnabled();
        options.forcePreviewGeneration = commandLine->isForcePreviewGeneration();
        return outcome;
    }
    case I::StyleManagement:
        styleManagement = std::make_unique<StyleManagement>();
        return { resetting(styleManagement), {} };
    case I::SettingsMigration:
        importPreviousVersionSettings();
        // Unattended runs never meet a question.
        if (!options.remoteScripting && !options.testDependencies)
            importPreviousVersionUserData();
        return {};
    case I::SplashScreen:
        splash = std::make_unique<QvxSplashScreen>();
        splash->show();
        QCoreApplication::processEvents();
        return { resetting(splash), {} };
    case I::TemporaryLeftovers:
        // Another running instance may still use its leftovers.
        soleInstance = isSingleInstance();
        if (soleInstance)
            removeApplicationTempLeftovers(QDir::temp(), QCoreApplication::applicationName());
        return {};
    case I::TempDirManager:
        tempDirManager = std::make_unique<ServiceHolder<TempDirManager_>>(
            TempDirManager_::createInstance(soleInstance), [] { TempDirManager_::destroyInstance(); });
        return { resetting(tempDirManager), {} };
    case I::ResourceBundles:
        initResourcesModuleResources();
        initShaderResources();
        initApplicationStateResources();
        initSettingsResources();
        initExportPassResources();
        initPaintEditionResources();
        initPaintEditorResources();
        initScriptResources();
        initViewsResources();
        return {};
    case I::ValueTypes:
        // The fixed-width integer names among them.
        registerWidgetTypes();
        return {};
    case I::LastDirectorySettings:
        // The file pickers and import dialogs start in the folder of the last file picked.
        setLastDirectorySettings(QStringLiteral("resource_import/files_location"),
            QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0));
        return {};
    case I::Settings:
        // The preferences and the shortcut registry come before the window, whose components register their
        // shortcuts as they are built.
        settings = std::make_unique<ApplicationSettings>();
        return { resetting(settings), {} };
    case I::GuiApplication:
        // The window and everything around it; it makes the core application, and destroys it when it goes.
        gui = std::make_unique<K7GuiApplication_>();
        gui->mainWindow()->setApplicationTitle(applicationTitle());
        settings->attachWindow(*gui);
        shellHost = std::make_unique<GuiShellHost>(*gui);
        if (commandLine->isStyle())
            styleManagement->createMenu(); // in front of Help, through the host
        return { [this] {
                    shellHost.reset();
                    gui.reset();
                },
            {} };
    case I::SplashTimerAndRestart:
        // The splash stays one second into the main loop.
        QObject::connect(core, &K7CoreApplication_::mainLoopStarted, core, [this] {
            QTimer::singleShot(1000, [this] {
                if (splash)
                    splash->close();
                splash.reset();
            });
        });
        settings->connectRestart(*gui);
        return {};
    case I::SchemeArchives:
        schemeArchives = mountSchemeArchives();
        return { [this] {
                    // "qt:///" first, then "file:///".
                    while (!schemeArchives.empty())
                        schemeArchives.pop_back();
                },
            {} };
    case I::ShortcutsOnStarted:
        settings->connectApplicationStarted();
        return {};
    case I::ServicesThreadSync:
        // The previews manager gives its pending count once it exists.
        servicesSync = std::make_unique<ServicesThreadSync>();
        return { resetting(servicesSync), {} };
    case I::LogMessageHandler:
        LogManager_::installMessageHandler();
        return {};
    case I::SystemInfoLog: {
        SystemInfo::logVersionInfo();
        SystemInfo::logMachineInfo();
        const SystemInfo::MachineInfo machine = SystemInfo::machineInfo();
        if (isPagingFileTooSmall(machine.swapBytes))
            logWarning(kMainChannel, pagingFileWarning(machine.swap));
        return {};
    }
    case I::NetworkLogHook:
        NetUtils::installNetUtilsLogHook();
        return {};
    case I::NetworkAccess:
        networkManager = std::make_unique<NetUtils::NetworkManager_>();
        // The services' addresses are read once, now that the application's names are set.
        (void)NetUtils::OnlineConfig::instance();
        return { resetting(networkManager), {} };
    case I::ConfigurationIssuesCheck:
        // A scripted run never meets the dialog.
        configurationCheck = std::make_unique<ConfigurationIssuesCheck>(!options.remoteScripting);
        QObject::connect(core, &K7CoreApplication_::mainLoopStarted, configurationCheck.get(),
            &ConfigurationIssuesCheck::checkConfigurationIssues);
        return { resetting(configurationCheck), {} };
    case I::GLManager:
        glManager = std::make_unique<SharedServiceHolder<QGLManager_>>(g_glManager, g_glManagerStatus);
        return { resetting(glManager), {} };
    case I::EngineConfiguration:
        PaintEngine::initEngineConfiguration();
        return {};
    case I::LoadingThread:
        loadingThread = std::make_unique<RunningThread>("Loading Thread");
        return { resetting(loadingThread), {} };
    case I::LoaderMemory:
        if (ResourcesManager_* resources = ResourcesManager_::instance()) {
            if (ResourcesLoader* loader = resources->loader())
                loader->moveToThread(loadingThread.get());
            resources->setupMemoryManager(loadingMemoryBudget(SystemInfo::machineInfo().ramBytes), loadingThread.get());
        }
        return {};
    case I::DataTypeRegistry:
        dataTypeRegistry = std::make_unique<ServiceHolder<DataTypeRegistry>>(
            &DataTypeRegistry::instance(), [] { DataTypeRegistry::destroyInstance(); });
        PaintData::registerPaintDataClasses();
        ExportData::registerExportDataClasses();
        // The preset data classes, and the presets a project carries rebuilt with it.
        registerPresetKinds();
        // Resources imported into the running application are kept in a "session" store of their own.
        installSessionContainer();
        setResourceLookup(registryResourceLookup());
        installProceduralBuilderHooks();
        // The panels' views, once the classes they edit are known and before any panel exists.
        registerDataViews();
        registerToolBarViews();
        installPanelFactories();
        installLayersStackPanel();
        // The tool headers' material and stroke previews.
        installEditorPreviewFactories();
        return { [this] {
                    setResourceLookup(nullptr);
                    dataTypeRegistry.reset();
                },
            {} };
    case I::RenderThread:
        renderThread = std::make_unique<RunningThread>("GL Render Thread");
        QGLManager_::instance()->createThreadContext(renderThread.get(), false);
        core->setRenderThread(renderThread.get());
        RenderService::instance(); // lives on the GUI thread
        return { [this] {
                    if (K7CoreApplication_* app = K7CoreApplication_::existingInstance())
                        app->setRenderThread(nullptr);
                    renderThread.reset();
                },
            {} };
    case I::EnginePools: {
        enginePools = Tavrels::TavrelPools_::create();
        StartupOutcome outcome { resetting(enginePools), {} };
        if (enginePools && !enginePools->pool(1)) {
            showMessageBox(MessageBoxKind::Critical, gui->mainWidget(),
                QStringLiteral("k7paint_dynamic_lib_error_message_box"), productDisplayName(),
                QCoreApplication::translate(
                    "Qvx::Main", "Dynamic library error.\nTavrel OpengGL Engine was not found."),
                QMessageBox::Ok, QMessageBox::NoButton);
            outcome.exitCode = 2;
        } else if (enginePools) {
            enginePools->moveGLPoolToThread(renderThread.get());
        }
        return outcome;
    }
    case I::DataPreview:
        // The sphere previews' engine paints on the render thread, with the General page's preview shader
        // (empty: the built-in one).
        DataPreview::create(renderThread.get());
        DataPreview::instance()->setShader(settings->general()->previewShaderUrl());
        return { [] { OpenGlManager::runInContext([] { DataPreview::destroy(); }); }, {} };
    case I::PreviewThread:
        previewThread = workerThread("Preview Thread", true, false);
        return { resetting(previewThread), {} };
    case I::PreviewsManager: {
        previewsManager = std::make_unique<PreviewsManager_>();
        previewsManager->moveProcessorToThread(previewThread.get());
        previewsManager->setHints(PreviewComputationHints(QSize(512, 512), 4, 0));
        QPixmap black(512, 512);
        black.fill(Qt::black);
        previewsManager->setDefaultIcon(black);
        previewsManager->setLoadingIcon(QIcon(QStringLiteral("style:k7paint/icons/preview_loading.svg")));
        if (GeneralSettings_* general = settings->general();
            commandLine->isLocalPreviewCacheDisabled() || commandLine->isForcePreviewGeneration()) {
            general->disablePreviewsLocalCacheOptions();
        } else {
            PreviewsManager_* manager = previewsManager.get();
            const auto handOver = [manager, general] {
                manager->setLocalCache(general->previewsLocalCachePath(), general->previewsLocalCacheSize());
            };
            handOver();
            QObject::connect(general, &GeneralSettings_::previewsLocalCacheSettingsChanged, manager, handOver);
        }
        if (!QImageWriter::supportedImageFormats().contains("webp"))
            logWarning(kMainChannel,
                QStringLiteral("No WebP image plug-in: computed previews cannot be stored and are computed again "
                               "in every run."));
        objectPreviews = std::make_unique<ManagerObjectPreviews>(*previewsManager);
        setObjectPreviews(objectPreviews.get());
        PreviewsManager_* manager = previewsManager.get();
        if (servicesSync)
            servicesSync->setPendingPreviews([manager] { return manager->pendingCount(); });
        return { [this] {
                    if (servicesSync)
                        servicesSync->setPendingPreviews({});
                    setObjectPreviews(nullptr);
                    objectPreviews.reset();
                    previewsManager.reset();
                },
            {} };
    }
    case I::ThumbnailManagement:
        thumbnails = std::make_unique<ThumbnailManagement>();
        QObject::connect(previewsManager.get(), &PreviewsManager_::thumbnailShelfGeneration, thumbnails.get(),
            &ThumbnailManagement::onStartThumbnailGeneration);
        QObject::connect(previewsManager.get(), &PreviewsManager_::thumbnailShelfGenerated, thumbnails.get(),
            &ThumbnailManagement::onEndThumbnailGeneration);
        return { resetting(thumbnails), {} };
    case I::PreviewEngines: {
        // The engines of the classes built so far; the manager owns them. The layer engine comes with the layer
        // thumbnail store, on first use.
        registerPreviewEngines(*previewsManager);
        previewsManager->registerResourceEngine(
            ResourceLayersPreset::staticMetaObject, new PreviewEngines::LayersPresetPreviewsEngine());
        return { installDataLayerThumbnails(), {} };
    }
    case I::ForcedPreviews:
        // Every resource registered from now on has its previews loaded, or computed and stored.
        if (ResourcesManager_* resources = ResourcesManager_::instance()) {
            PreviewsManager_* manager = previewsManager.get();
            QObject::connect(
                resources, &ResourcesManager_::resourceRegistered, manager,
                [manager](const WeakResourcePtr& resource) {
                    if (LockedRef<AbstractResource> locked = resource.lock())
                        manager->previews(locked.get());
                },
                Qt::QueuedConnection);
        }
        return {};
    case I::SamplingThread:
        // Also the OpenGL manager's shared GL worker, where exports run their GL tasks.
        samplingThread = workerThread("Material Sampling Thread", true, true);
        return { resetting(samplingThread), {} };
    case I::ResourceSampler:
        // The service stays on the GUI thread; its processor renders on the sampling thread with an engine on
        // the render thread. Released before the sampling thread stops, so a render there ends first.
        ResourceSamplerService_::create(renderThread.get());
        ResourceSamplerService_::setSamplingThread(samplingThread.get());
        sceneSampler = std::make_unique<SceneSamplerAdapter>();
        installResourceSamplerService(sceneSampler.get());
        PaintViewerCoreServices::installed().createToolTextureSampler
            = [] { return std::make_unique<ToolTextureSamplerAdapter>(); };
        return { [this] {
                    PaintViewerCoreServices::installed().createToolTextureSampler = nullptr;
                    installResourceSamplerService(nullptr);
                    sceneSampler.reset();
                    ResourceSamplerService_::destroy();
                },
            {} };
    case I::CrawlingThread:
        crawlingThread = workerThread("Resources crawling", false, false);
        return { resetting(crawlingThread), {} };
    case I::ShelfAgent:
        // The shelves the preferences register later crawl on that thread; the template helpers find their
        // templates through the agent.
        shelfAgent = std::make_unique<ShelfAgent_>();
        shelfAgent->setCrawlThread(crawlingThread.get());
        setTemplateShelves(std::make_shared<AgentTemplateShelves>());
        // Before the panels build their actions: "Create smart material" and the preset menu test for a shelf.
        installAgentPresetShelves(true);
        return { [this] {
                    installAgentPresetShelves(false);
                    setTemplateShelves(nullptr);
                    shelfAgent.reset();
                },
            {} };
    case I::ShelfCrawling:
        // Every shelf crawls once the application has started and again each time it becomes active; the agent
        // goes (once) when the application is about to quit, writing back its shelves' meta data.
        if (core && shelfAgent) {
            ShelfAgent_* agent = shelfAgent.get();
            QObject::connect(core, &K7CoreApplication_::applicationStarted, agent,
                [agent, app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())] {
                    agent->startCrawling();
                    QObject::connect(
                        app, &QGuiApplication::applicationStateChanged, agent, [agent](Qt::ApplicationState state) {
                            if (state == Qt::ApplicationActive)
                                agent->startCrawling();
                        });
                });
            QObject::connect(core, &K7CoreApplication_::applicationAboutToQuit, agent, [this] {
                installAgentPresetShelves(false);
                setTemplateShelves(nullptr);
                shelfAgent.reset();
            });
        }
        return {};
    case I::ApplicationContainer:
        return { [] {
                    if (K7CoreApplication_* app = K7CoreApplication_::existingInstance())
                        app->releaseApplicationContainer();
                },
            {} };
    case I::ProjectManagement:
        // The window's close listener; the start-up project is made once the application has started.
        projectManagement = std::make_unique<ProjectManagement>(commandLine->isDefaultProject(), options.debug);
        projectManagement->setCommandLineSettings(commandLine->projectSettings());
        projectManagement->setCommandLineProjectUrl(commandLine->projectPathUrl());
        return { resetting(projectManagement), {} };
    case I::LogConsole:
        logConsole = std::make_unique<LogConsole>();
        return { resetting(logConsole), {} };
    case I::WelcomeScreen:
        // A scripted run is driven from outside: nothing waits for a user there.
        welcomeScreen = std::make_unique<WelcomeScreenPlugin>(projectManagement.get(), !options.remoteScripting);
        return { resetting(welcomeScreen), {} };
    case I::HelpMenu: {
        // No update checker yet.
        HelpMenuDialogs dialogs;
        dialogs.yebisAbout = [](QWidget* parent) {
            YebisAboutDialog dialog(parent);
            dialog.exec();
        };
        helpMenu = std::make_unique<HelpMenu>(nullptr, welcomeScreen.get(), std::move(dialogs));
        return { resetting(helpMenu), {} };
    }
    case I::Ecosystem:
        ecosystem = std::make_unique<TavrelEcosystem>();
        return { resetting(ecosystem), {} };
    case I::DebugMenu:
        debugMenu = std::make_unique<DebugMenu>();
        return { resetting(debugMenu), {} };
    case I::Shelf:
        // The shelf dock comes later; its preferences page "Shelf" is there already. The page lives to the
        // end of the process, as the preferences dialog keeps its pages.
        initShelfResources();
        ShelfSettings_::registerWithPreferences();
        return {};
    case I::DataExplorer:
        // The entities tree lists the paint editor's entities, once the editor exists.
        paintEntities = std::make_unique<PaintEntitiesTreeSource>(
            [this]() -> const ApplicationEntity* { return paintEditor ? paintEditor->applicationEntity() : nullptr; });
        dataExplorer = std::make_unique<DataExplorer>(paintEntities.get());
        return { [this] {
                    dataExplorer.reset();
                    paintEntities.reset();
                },
            {} };
    case I::ResourcesWatcher:
        resourcesWatcher = std::make_unique<ResourcesWatcher>();
        return { resetting(resourcesWatcher), {} };
    case I::PostEffects:
        // Before the colour profile, the camera and the paint editor, which find its manager.
        postEffects = std::make_unique<PostEffectsPlugin>();
        return { resetting(postEffects), {} };
    case I::PaintEditor:
        // The central widget of the main window; its panels and viewers are made when the application starts.
        installTextureSetListPanel();
        paintEditor = std::make_unique<PaintEditor>();
        // The viewer core is made when the application starts, after this step: it is looked up at each change.
        QObject::connect(settings->general(), &GeneralSettings_::cameraSettingsChanged, paintEditor.get(),
            [editor = paintEditor.get()] {
                if (PaintViewerCore* core = editor->viewerCore())
                    core->onCameraSettingsChanged();
            });
        // The viewport editors, once the paint editor and its world exist.
        manipulatorActions = std::make_unique<ManipulatorActions>();
        registerViewerPlugin<Projection3DEditor>(
            *paintEditor, [](ecs::World& world) { return std::make_unique<Projection3DEditor>(world); },
            manipulatorActions.get());
        registerViewerPlugin<UvProjectionEditor>(
            *paintEditor, [](ecs::World& world) { return std::make_unique<UvProjectionEditor>(world); },
            manipulatorActions.get());
        registerViewerPlugin<SymmetryEditor>(
            *paintEditor, [](ecs::World& world) { return std::make_unique<SymmetryEditor>(world); },
            manipulatorActions.get());
        registerViewerPlugin<PaintEditorPlugin>(*paintEditor, makeViewportExportPlugin);
        registerViewerPlugin<PaintEditorPlugin>(*paintEditor, makeUVTileOverlay);
        return { [this] {
                    manipulatorActions.reset();
                    paintEditor.reset();
                },
            {} };
    case I::MeshImport:
        meshImport = std::make_unique<MeshImport>();
        return { resetting(meshImport), {} };
    case I::ProjectEventFilter:
        projectEventFilter = std::make_unique<ProjectEventFilter>(meshImport.get(), projectManagement.get());
        // Qt hands drags only to widgets that take drops; the filter on the application then sees them.
        gui->mainWindow()->setAcceptDrops(true);
        return { resetting(projectEventFilter), {} };
    case I::EditMenu:
        gui->addActionToMenu(K7GuiApplication_::EDIT_MENU, meshImport->configureAction(), K7GuiApplication_::INSERT);
        return {};
    case I::MeshExportPlugin:
        meshExport = std::make_unique<MeshExportPlugin>();
        return { resetting(meshExport), {} };
    case I::ClearMetaDataSwitch:
        ResourceMetaData::setClearStoredMetaData(commandLine->isClearResourcesMetadata());
        return {};
    case I::MapExporter:
        // Hears the projects of the core application made above.
        MapExporter::instance();
        return {};
    case I::TestTimer:
        // A test run stops by itself, ten seconds after the application has started: counted from here, a slow
        // start on a busy machine left the run's scripts and checks only what remained of them.
        QObject::connect(core, &K7CoreApplication_::applicationStarted, core,
            [core] { QTimer::singleShot(10000, core, &K7CoreApplication_::requestApplicationStop); });
        return {};
    case I::Plugins:
        // After the main window (its "Plugins" menu goes in front of Help) and before the event loop, so that
        // the enabled plug-ins hear the application start.
        plugins = std::make_unique<Plugins>();
        if (options.remoteScripting)
            plugins->addPlugin(QUrl(QStringLiteral("qrc:/plugins/defaultjsonserver.qml")), QString());
        return { resetting(plugins), {} };
    case I::PluginsOnClose:
        // The plug-ins are gone while the main window closes.
        QObject::connect(gui->mainWindow(), &K7MainWindow::mainWindowAboutToClose, core, [this] { plugins.reset(); });
        return {};
    case I::EventLoop: {
        const int result = QApplication::exec();
        // A loop left with a project still open (a quit that did not ask the application to stop) closes it
        // before the tear-down: the mesh import goes before the paint editor, whose engine may still be drawing
        // with the project's mesh.
        if (core && core->project()) {
            core->doAction(K7CoreApplication_::LOCK_PROJECT);
            core->doAction(K7CoreApplication_::CLOSE_PROJECT);
        }
        return { {}, result };
    }
    default:
        // Made by a module that does not exist yet.
        return {};
    }
}

ApplicationStartup::ApplicationStartup(int& argc, char** argv, const QString& organizationDomain)
    : impl_(std::make_unique<Impl_>(argc, argv, organizationDomain))
{
}

ApplicationStartup::~ApplicationStartup() = default;

StartupOutcome ApplicationStartup::make(StartupItem item, StartupOptions& options)
{
    return impl_->make(item, options);
}

int runApplication(int& argc, char** argv, const QString& organizationDomain)
{
    ApplicationStartup factories(argc, argv, organizationDomain);
    return runStartup(factories);
}

} // namespace Qvx
