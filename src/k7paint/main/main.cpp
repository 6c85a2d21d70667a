// The process entry: builds the application in its fixed start-up order on the main thread.
#include "archive/src/FileSystemArchive.h"
#include "archive/src/QtResourceArchive.h"
#include "k7applicationstate/src/ApplicationStateResources.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7paint/src/ApplicationSettings.h"
#include "k7paint/src/CommandLineParser.h"
#include "k7paint/src/GuiShellHost.h"
#include "k7paint/src/K7PaintResources.h"
#include "k7paint/src/LogConsole.h"
#include "k7paint/src/QvxApplication.h"
#include "k7paint/src/QvxSplashScreen.h"
#include "k7paint/src/StartupRegistrations.h"
#include "k7paint/src/StyleManagement.h"
#include "k7widgets/src/LastDirectory.h"
#include "k7widgets/src/WidgetTypes.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/QGLManager_.h"
#include "platform/src/BuildInfo.h"
#include "resources/src/FreeImageSupport.h"
#include "resources/src/ResourcesModuleResources.h"
#include "shaders/src/ShaderResources.h"
#include "utils/src/TempDirManager.h"

#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QTimer>
#include <clocale>
#include <memory>
#include <vector>

namespace {
// Destroys the process-wide temporary-folder manager when start-up ends, on every path.
struct TempDirManagerGuard
{
    ~TempDirManagerGuard() { Qvx::TempDirManager_::destroyInstance(); }
};

// "Tavrel Limnex 0.1.0", with the release name in parentheses when the build has one.
QString applicationTitle()
{
    QString title = QStringLiteral("%0 %1").arg(Qvx::productDisplayName(), Qvx::Platform::BuildInfo::softwareVersion());
    const QString suffix = Qvx::Platform::BuildInfo::softwareVersionName();
    if (!suffix.isEmpty())
        title += QStringLiteral(" (%1)").arg(suffix);
    return title;
}

// The archives behind the "file:///" and "qt:///" schemes; one that cannot mount is dropped.
std::vector<std::unique_ptr<Qvx::AbstractArchive>> mountSchemeArchives()
{
    std::vector<std::unique_ptr<Qvx::AbstractArchive>> archives;
    std::unique_ptr<Qvx::AbstractArchive> files
        = std::make_unique<Qvx::FileSystemArchive>(QUrl(QStringLiteral("file:///")), Qvx::AbstractArchive::ReadWrite);
    std::unique_ptr<Qvx::AbstractArchive> resources
        = std::make_unique<Qvx::QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
    for (auto* archive : { &files, &resources })
        if ((*archive)->mount())
            archives.push_back(std::move(*archive));
    return archives;
}
} // namespace

int main(int argc, char** argv)
{
    Qvx::initFreeImage();
    Qvx::OGLHelpers::setDefaultSurfaceFormat();
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);

    Qvx::QvxApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quarvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrel Limnex"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(LIMNEX_ORGANIZATION_DOMAIN));
    // Numbers are written and read with a point whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // The splash, the icon and the style sheet are found through the "style" search path.
    Qvx::initK7PaintResources();
    Qvx::registerStyleSearchPaths();
    QApplication::setWindowIcon(QIcon(QStringLiteral("style:k7paint/icons/limnex.svg")));

    auto commandLine = std::make_unique<Qvx::CommandLineParser>();
    if (!commandLine->process(QCoreApplication::arguments()))
        return commandLine->exitCode();

    Qvx::StyleManagement styleManagement;

    auto splash = std::make_unique<Qvx::QvxSplashScreen>();
    splash->show();
    QCoreApplication::processEvents();

    Qvx::TempDirManager_::createInstance();
    TempDirManagerGuard tempDirManagerGuard;

    Qvx::initResourcesModuleResources();
    Qvx::initShaderResources();
    Qvx::initApplicationStateResources();

    Qvx::registerWidgetTypes();
    // The file pickers and import dialogs start in the folder of the last file picked.
    Qvx::setLastDirectorySettings(QStringLiteral("resource_import/files_location"),
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0));
    if (commandLine->isTestDependencies())
        return 0;

    // The preferences and the shortcut registry come before the window, whose components register their
    // shortcuts as they are built.
    auto settings = std::make_unique<Qvx::ApplicationSettings>();

    // The window and everything around it; it makes the core application, and destroys it when it goes.
    auto gui = std::make_unique<Qvx::K7GuiApplication_>();
    Qvx::K7CoreApplication_* core = Qvx::K7CoreApplication_::instance();
    gui->mainWindow()->setApplicationTitle(applicationTitle());
    settings->attach(*gui);
    auto shellHost = std::make_unique<Qvx::GuiShellHost>(*gui);
    if (commandLine->isStyle())
        styleManagement.createMenu(); // in front of Help, through the host

    // The splash stays one second into the main loop.
    QObject::connect(core, &Qvx::K7CoreApplication_::mainLoopStarted, core, [&splash] {
        QTimer::singleShot(1000, [&splash] {
            if (splash)
                splash->close();
            splash.reset();
        });
    });

    const std::vector<std::unique_ptr<Qvx::AbstractArchive>> schemeArchives = mountSchemeArchives();

    Qvx::LogManager_::installMessageHandler();

    std::unique_ptr<Qvx::QGLManager_> glManager;
    if (!Qvx::QGLManager_::instance())
        glManager = std::make_unique<Qvx::QGLManager_>();

    auto logConsole = std::make_unique<Qvx::LogConsole>();

    // A test run stops by itself.
    if (commandLine->isTest())
        QTimer::singleShot(10000, core, &Qvx::K7CoreApplication_::requestApplicationStop);

    const int result = QApplication::exec();

    // Tear-down, in the reverse order of construction.
    logConsole.reset();
    glManager.reset();
    shellHost.reset();
    gui.reset();
    settings.reset();
    splash.reset();
    return result;
}
