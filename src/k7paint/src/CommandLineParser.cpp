#include "k7paint/src/CommandLineParser.h"

#include "k7widgets/src/MessageBox.h"
#include "platform/src/BuildInfo.h"
#include "resources/src/importer/MeshFormats.h"
#include "utils/src/SystemInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>

namespace Qvx {

namespace {
const QString kTitle = QStringLiteral("Tavrel Limnex");

QCommandLineOption flagOption(const QString& name, const QString& description, bool hidden)
{
    QCommandLineOption option(name, description);
    if (hidden)
        option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

QCommandLineOption valueOption(
    const QString& name, const QString& description, const QString& valueName, const QString& defaultValue = QString())
{
    return QCommandLineOption(name, description, valueName, defaultValue);
}

QUrl localUrl(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}
} // namespace

struct CommandLineParser::Impl_
{
    int exitCode = 0;
    ProjectSettings projectSettings;
    QUrl projectPathUrl;

    QCommandLineOption help { QStringLiteral("help") };
    QCommandLineOption version { QStringLiteral("version") };
    QCommandLineOption mesh = valueOption(QStringLiteral("mesh"),
        CommandLineParser::tr("Mesh to load in the project. Supported formats are %1.").arg(meshFileFilter()),
        QStringLiteral("meshPath"));
    QCommandLineOption meshMap = valueOption(QStringLiteral("mesh-map"),
        CommandLineParser::tr("Baked map of the project mesh (ao, normal, curvature etc...). Can be specified many "
                              "times. Doesn't update existing maps in the project."),
        QStringLiteral("meshMaps"));
    QCommandLineOption splitByUdim = flagOption(
        QStringLiteral("split-by-udim"), CommandLineParser::tr("Create a texture set per UDIM tile"), false);
    QCommandLineOption exportPath = valueOption(QStringLiteral("export-path"),
        CommandLineParser::tr("Default export path where the project maps will be exported."),
        QStringLiteral("exportPath"));
    QCommandLineOption disableVersionChecking = flagOption(QStringLiteral("disable-version-checking"),
        CommandLineParser::tr("Don't check if a new version of the application is available."), false);
    QCommandLineOption enableRemoteScripting = flagOption(QStringLiteral("enable-remote-scripting"),
        CommandLineParser::tr("Enable remote scripting - experimental."), false);
    QCommandLineOption test = flagOption(QStringLiteral("test"),
        CommandLineParser::tr("Init and launch the application fully. Exit after a while."), true);
    QCommandLineOption testDependencies = flagOption(QStringLiteral("test-dependencies"),
        CommandLineParser::tr("Test that the application can start. Return without initializing any modules."), true);
    QCommandLineOption debug
        = flagOption(QStringLiteral("debug"), CommandLineParser::tr("Instantiate the debug tools."), true);
    QCommandLineOption style
        = flagOption(QStringLiteral("style"), CommandLineParser::tr("Instantiate the style tools."), true);
    QCommandLineOption profileParticles = flagOption(
        QStringLiteral("profile-particles"), CommandLineParser::tr("Activate the profiling of the particles."), true);
    QCommandLineOption defaultProject = flagOption(
        QStringLiteral("default-project"), CommandLineParser::tr("Use default project at application start."), true);
    QCommandLineOption clearResourcesMetadata = flagOption(QStringLiteral("clear-resources-metadata"),
        CommandLineParser::tr("Clear the metadata of all the resources"), true);
    QCommandLineOption disableLocalPreviewCache = flagOption(
        QStringLiteral("disable-local-preview-cache"), CommandLineParser::tr("Disable the local preview cache."), true);
    QCommandLineOption forcePreviewGeneration = flagOption(QStringLiteral("force-preview-generation"),
        CommandLineParser::tr("Force the generation of the previews that aren't up to date. Implies "
                              "--disable-local-preview-cache"),
        true);
    QCommandLineOption disableTessellation
        = flagOption(QStringLiteral("disable-tessellation"), CommandLineParser::tr("Disable tessellation."), true);
    QCommandLineOption downscaleViewport = valueOption(QStringLiteral("downscale-viewport"),
        CommandLineParser::tr("Downscale viewport resolution. Value clamped to [1..16] range."),
        QStringLiteral("downscale-factor"), QStringLiteral("1"));
    QCommandLineOption vramBudget = valueOption(QStringLiteral("vram-budget"),
        CommandLineParser::tr("Override video memory (VRAM) budget in megabytes: set by default to GPU VRAM amount. "
                              "Value in megabytes."),
        QStringLiteral("vram-budget"), QStringLiteral("0"));
};

CommandLineParser::CommandLineParser()
    : impl_(std::make_unique<Impl_>())
{
    impl_->help = addHelpOption();
    impl_->version = addVersionOption();
    setApplicationDescription(tr("Command line options for %1").arg(QCoreApplication::applicationName()));
    addOption(impl_->mesh);
    addOption(impl_->meshMap);
    addOption(impl_->splitByUdim);
    addOption(impl_->exportPath);
    addPositionalArgument(QStringLiteral("projectPath"), tr("Path of the project to open or create."));
    for (const QCommandLineOption* option :
        { &impl_->disableVersionChecking, &impl_->enableRemoteScripting, &impl_->test, &impl_->testDependencies,
            &impl_->debug, &impl_->style, &impl_->profileParticles, &impl_->defaultProject,
            &impl_->clearResourcesMetadata, &impl_->disableLocalPreviewCache, &impl_->forcePreviewGeneration,
            &impl_->disableTessellation, &impl_->downscaleViewport, &impl_->vramBudget })
        addOption(*option);
    setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

CommandLineParser::~CommandLineParser() = default;

CommandLineParser::CommandLineStatus CommandLineParser::check(const QStringList& arguments, QString& errorText)
{
    if (!parse(arguments)) {
        errorText = QCommandLineParser::errorText();
        return PARSE_ERROR;
    }
    if (isSet(impl_->version))
        return VERSION_REQUESTED;
    if (isSet(impl_->help))
        return HELP_REQUESTED;

    // Nothing is kept until every check passed: a rejected command line leaves no half-filled settings.
    ProjectSettings settings;
    if (isSet(impl_->mesh)) {
        const QFileInfo mesh(value(impl_->mesh));
        if (!mesh.exists()) {
            errorText = tr("Mesh path doesn't exists!");
            return PARSE_ERROR;
        }
        if (!isSupportedMeshFile(mesh)) {
            errorText = tr("Mesh path: unsupported file format.");
            return PARSE_ERROR;
        }
        settings.meshUrl = localUrl(mesh.filePath());
    }
    if (isSet(impl_->meshMap)) {
        QList<QUrl> maps;
        for (const QString& map : values(impl_->meshMap)) {
            if (!QFileInfo::exists(map)) {
                errorText = tr("The map %1 doesn't exist!").arg(map);
                return PARSE_ERROR;
            }
            maps.append(localUrl(map));
        }
        settings.meshMaps = maps;
    }
    settings.splitMaterialsPerUDIM = isSet(impl_->splitByUdim);
    if (isSet(impl_->exportPath))
        settings.exportUrl = localUrl(value(impl_->exportPath));

    const QStringList positional = positionalArguments();
    if (positional.size() > 1) {
        errorText = tr("Can only specify one project path!");
        return PARSE_ERROR;
    }
    impl_->projectPathUrl = positional.isEmpty() ? QUrl() : localUrl(positional.front());
    impl_->projectSettings = settings;

    SystemInfo::setFeatureEnabled(SystemInfo::Feature::Tessellation, !isSet(impl_->disableTessellation));
    const int downscale = value(impl_->downscaleViewport).toInt(); // 0 when it is no number
    SystemInfo::setViewportDownscale(std::clamp(downscale, 1, 16));
    SystemInfo::setVramBudgetOverride(value(impl_->vramBudget).toUInt());
    return PARSE_OK;
}

bool CommandLineParser::process(const QStringList& arguments)
{
    QString errorText;
    switch (check(arguments, errorText)) {
    case PARSE_OK:
        return true;
    case PARSE_ERROR:
        showMessageBox(MessageBoxKind::Warning, nullptr, QStringLiteral("command_line_parser_error_message_box"),
            kTitle, errorBoxText(errorText), QMessageBox::Ok);
        impl_->exitCode = 1;
        return false;
    case VERSION_REQUESTED:
        showMessageBox(MessageBoxKind::Information, nullptr, QStringLiteral("command_line_parser_version_message_box"),
            kTitle, versionBoxText(), QMessageBox::Ok);
        return false;
    case HELP_REQUESTED:
        showMessageBox(MessageBoxKind::Warning, nullptr, QStringLiteral("command_line_parser_help_message_box"), kTitle,
            helpBoxText(), QMessageBox::Ok);
        return false;
    }
    return false;
}

QString CommandLineParser::errorBoxText(const QString& errorText) const
{
    // The error names the user's own paths and options: escaped like the help, so that a "<" in a file
    // name cannot turn into markup.
    return QStringLiteral("<html><head/><body><h2>") + errorText.toHtmlEscaped() + QStringLiteral("</h2><pre>")
        + helpText().toHtmlEscaped() + QStringLiteral("</pre></body></html>");
}

QString CommandLineParser::helpBoxText() const
{
    return QStringLiteral("<html><head/><body><pre>") + helpText().toHtmlEscaped()
        + QStringLiteral("</pre></body></html>");
}

QString CommandLineParser::versionBoxText()
{
    return QStringLiteral("%1 %2").arg(kTitle, buildString());
}

bool CommandLineParser::isEnabled(const QCommandLineOption& option) const
{
    bool isNumber = false;
    return isSet(option) || (value(option).toInt(&isNumber) == 1 && isNumber);
}

bool CommandLineParser::isTest() const
{
    return isEnabled(impl_->test);
}
bool CommandLineParser::isTestDependencies() const
{
    return isEnabled(impl_->testDependencies);
}
bool CommandLineParser::isDebug() const
{
    return isEnabled(impl_->debug);
}
bool CommandLineParser::isStyle() const
{
    return isEnabled(impl_->style);
}
bool CommandLineParser::isProfileParticles() const
{
    return isEnabled(impl_->profileParticles);
}
bool CommandLineParser::isDefaultProject() const
{
    return isEnabled(impl_->defaultProject);
}
bool CommandLineParser::isVersionCheckingDisabled() const
{
    return isEnabled(impl_->disableVersionChecking);
}
bool CommandLineParser::isRemoteScriptingEnabled() const
{
    return isEnabled(impl_->enableRemoteScripting);
}
bool CommandLineParser::isClearResourcesMetadata() const
{
    return isEnabled(impl_->clearResourcesMetadata);
}
bool CommandLineParser::isLocalPreviewCacheDisabled() const
{
    return isEnabled(impl_->disableLocalPreviewCache) || isForcePreviewGeneration();
}
bool CommandLineParser::isForcePreviewGeneration() const
{
    return isEnabled(impl_->forcePreviewGeneration);
}
QUrl CommandLineParser::projectPathUrl() const
{
    return impl_->projectPathUrl;
}
ProjectSettings CommandLineParser::projectSettings() const
{
    return impl_->projectSettings;
}
int CommandLineParser::exitCode() const
{
    return impl_->exitCode;
}

QString buildString()
{
#if defined(__clang__)
    const QString compiler = QStringLiteral("clang%1").arg(__clang_major__);
#elif defined(__GNUC__)
    const QString compiler = QStringLiteral("gcc%1").arg(__GNUC__);
#else
    const QString compiler = QStringLiteral("cc");
#endif
#if defined(NDEBUG)
    const QString variant = QStringLiteral("release");
#else
    const QString variant = QStringLiteral("debug");
#endif
    const QString revision = Platform::BuildInfo::sourcesVersion().left(7);
    return QStringLiteral("%1+%2.%3.%4.%5.%6.%7")
        .arg(Platform::BuildInfo::softwareVersion())
        .arg(Platform::BuildInfo::buildNumber())
        .arg(compiler, QSysInfo::buildCpuArchitecture(), QStringLiteral("community"), variant, revision);
}

} // namespace Qvx
