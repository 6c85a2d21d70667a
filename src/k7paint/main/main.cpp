// The process entry: builds the application in its fixed start-up order on the main thread.
#include "k7paint/src/CommandLineParser.h"
#include "k7paint/src/K7PaintResources.h"
#include "k7paint/src/QvxApplication.h"
#include "k7paint/src/QvxSplashScreen.h"
#include "k7paint/src/StartupRegistrations.h"
#include "k7paint/src/StyleManagement.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OffscreenContext.h"
#include "resources/src/FreeImageSupport.h"
#include "resources/src/ResourcesModuleResources.h"
#include "shaders/src/ShaderResources.h"
#include "utils/src/TempDirManager.h"

#include <QDir>
#include <QIcon>
#include <QTextStream>
#include <clocale>
#include <memory>

namespace {
// Destroys the process-wide temporary-folder manager when start-up ends, on every path.
struct TempDirManagerGuard
{
    ~TempDirManagerGuard() { Qvx::TempDirManager_::destroyInstance(); }
};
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

    Qvx::registerValueTypes();
    if (commandLine->isTestDependencies())
        return 0;

    Qvx::LogManager_::installMessageHandler();

    QTextStream(stdout) << QStringLiteral(
        "Tavrel Limnex: start-up checks passed; the main window is not part of this build yet, exiting.\n");
    return 0;
}
