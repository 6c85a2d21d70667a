#include "k7script/src/ScriptModules.h"

#include "export/src/QmlExportStatus.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7script/src/ColorDialogPlugin.h"
#include "k7script/src/CoreAppWrapper.h"
#include "k7script/src/FileIO.h"
#include "k7script/src/JsInstrumentation.h"
#include "k7script/src/JsMapExporter.h"
#include "k7script/src/JsProjectSettings.h"
#include "k7script/src/JsSettingsWrapper.h"
#include "k7script/src/PluginItem.h"
#include "k7script/src/ResourcePickerPlugin.h"
#include "k7script/src/ResourcePreviewProvider.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/src/VersionNumber.h"
#include "log/src/LogManager.h"
#include "platform/src/BuildInfo.h"
#include "utils/src/FilePaths.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QSysInfo>
#include <functional>

namespace Qvx {

namespace {

constexpr int kLoggerNameLength = 20;

QJSValue contextPackage(ScriptEngine& engine)
{
    return engine.setupPackage(QStringLiteral("qvx_"));
}

void publish(ScriptEngine& engine, const QString& property, QObject* object, QQmlEngine::ObjectOwnership ownership)
{
    QJSValue package = contextPackage(engine);
    if (package.isObject() && !package.isError())
        package.setProperty(property, engine.toScriptValue(object, ownership));
}

// The error classes every wrapper file defines its own from.
void setupErrorClasses(ScriptEngine& engine)
{
    engine.evaluateFile(QStringLiteral(":/js/errors.js"));
}

// The numbers of "major.minor.patch-pre": three integers and the pre-release tag.
struct ApplicationVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;
    QString preRelease;
};

ApplicationVersion applicationVersion()
{
    const QString text = Platform::BuildInfo::softwareVersion();
    ApplicationVersion version;
    const int dash = text.indexOf(QLatin1Char('-'));
    version.preRelease = dash >= 0 ? text.mid(dash + 1) : QString();
    const QStringList parts = text.left(dash >= 0 ? dash : text.size()).split(QLatin1Char('.'));
    version.major = parts.value(0).toInt();
    version.minor = parts.value(1).toInt();
    version.patch = parts.value(2).toInt();
    return version;
}

// "0.1.0+<build>.<architecture>.community.<first eight digits of the commit>".
QString buildId()
{
    return QStringLiteral("%1+%2.%3.community.%4")
        .arg(Platform::BuildInfo::softwareVersion())
        .arg(Platform::BuildInfo::buildNumber())
        .arg(QSysInfo::buildCpuArchitecture(), Platform::BuildInfo::sourcesVersion().left(8));
}

using ModuleSetup = std::function<void(ScriptEngine&, const ModuleContext&)>;

struct ModuleEntry
{
    const char* key;
    ModuleSetup setup; // empty: the module's native objects are not built yet
};

const std::vector<ModuleEntry>& moduleTable()
{
    static const std::vector<ModuleEntry> table = {
        { "Qvx::Base64Module", [](ScriptEngine& e, const ModuleContext&) { setupModule(Base64Module {}, e); } },
        { "Qvx::FileIOModule", [](ScriptEngine& e, const ModuleContext&) { setupModule(FileIOModule {}, e); } },
        { "Qvx::QvxModule",
            [](ScriptEngine& e, const ModuleContext& c) { setupModule(QvxModule {}, e, c.pluginName); } },
        { "Qvx::ResourcesModule", {} },
        { "Qvx::BakingModule", {} },
        { "Qvx::LogModule",
            [](ScriptEngine& e, const ModuleContext& c) { setupModule(LogModule {}, e, c.pluginName); } },
        { "Qvx::ProjectModule",
            [](ScriptEngine& e, const ModuleContext& c) {
                setupModule(ProjectModule {}, e, c.pluginName, c.chooser);
            } },
        { "Qvx::UiModule", {} },
        { "Qvx::MapExportModule", [](ScriptEngine& e, const ModuleContext&) { setupModule(MapExportModule {}, e); } },
        { "Qvx::ShadersModule", {} },
        { "Qvx::SubprocessModule", {} },
        { "Qvx::SettingsModule",
            [](ScriptEngine& e, const ModuleContext& c) { setupModule(SettingsModule {}, e, c.pluginUrl); } },
        { "Qvx::SceneModule", {} },
        { "Qvx::TextureSetsModule", {} },
        { "Qvx::InstrumentationModule",
            [](ScriptEngine& e, const ModuleContext&) { setupModule(InstrumentationModule {}, e); } },
        { "Qvx::DisplayModule", {} },
    };
    return table;
}

} // namespace

QList<ModuleInfo> scriptModules()
{
    QList<ModuleInfo> out;
    for (const ModuleEntry& entry : moduleTable())
        out << ModuleInfo { QString::fromLatin1(entry.key), bool(entry.setup) };
    return out;
}

QString pluginLoggerName(const QString& pluginName)
{
    const QString name = pluginName.size() > kLoggerNameLength
        ? QStringLiteral("%1...").arg(pluginName.left(kLoggerNameLength))
        : pluginName;
    return QCoreApplication::translate("Qvx::ScriptModules", "Plugin - %1").arg(name);
}

void registerPluginQmlTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qmlRegisterType<PluginItem>("Limnex", 1, 0, "LimnexPlugin");
    qmlRegisterType<ResourcePickerPlugin>("QvxWidgets", 1, 0, "QvxResourcePicker");
    qmlRegisterType<ResourcePickerPlugin>("QvxWidgets", 2, 0, "QvxResourcePicker");
    qmlRegisterType<ColorDialogPlugin>("QvxWidgets", 1, 0, "QvxColorPicker");
    qmlRegisterType<ColorDialogPlugin>("QvxWidgets", 2, 0, "QvxColorPicker");
    // The status values of `exportFinished`, reachable before the map export module exists.
    registerQmlExportStatusType();
}

void setupModule(Base64Module, ScriptEngine& engine)
{
    if (!engine.markLoaded(QStringLiteral("Qvx::Base64Module")))
        return;
    engine.evaluateFile(QStringLiteral(":/js/base64.js"));
}

void setupModule(FileIOModule, ScriptEngine& engine)
{
    if (!engine.markLoaded(QStringLiteral("Qvx::FileIOModule")))
        return;
    setupModule(Base64Module {}, engine);
    publish(engine, QStringLiteral("fileIO"), new FileIO, QQmlEngine::JavaScriptOwnership);
    setupErrorClasses(engine);
    engine.evaluateFile(QStringLiteral(":/js/fileio.js"));
}

void setupModule(QvxModule, ScriptEngine& engine, const QString& pluginName)
{
    if (!engine.markLoaded(QStringLiteral("Qvx::QvxModule")))
        return;
    registerPluginQmlTypes();
    engine.addImageProvider(QStringLiteral("resources"), new ResourcePreviewProvider);
    QJSValue package = contextPackage(engine);
    if (!package.isObject() || package.isError())
        return;
    const ApplicationVersion version = applicationVersion();
    package.setProperty(QStringLiteral("limnex_major_version"), version.major);
    package.setProperty(QStringLiteral("limnex_minor_version"), version.minor);
    package.setProperty(QStringLiteral("limnex_patch_version"), version.patch);
    package.setProperty(QStringLiteral("limnex_pre_release_version"), version.preRelease);
    package.setProperty(QStringLiteral("limnex_release_name"), Platform::BuildInfo::softwareVersionName());
    package.setProperty(QStringLiteral("limnex_build_id"), buildId());
    package.setProperty(QStringLiteral("limnex_build_hash"), Platform::BuildInfo::sourcesVersion());
    package.setProperty(QStringLiteral("limnex_build_number"), Platform::BuildInfo::buildNumber());
    package.setProperty(QStringLiteral("scripting_major_version"), kScriptingMajorVersion);
    package.setProperty(QStringLiteral("scripting_minor_version"), kScriptingMinorVersion);
    package.setProperty(QStringLiteral("scripting_patch_version"), kScriptingPatchVersion);
    package.setProperty(QStringLiteral("plugin_root_url"), engine.baseUrl().toString());
    package.setProperty(QStringLiteral("documents_path"), documentsLocation(0x1));
    package.setProperty(QStringLiteral("plugin_name"), pluginName);
    engine.evaluateFile(QStringLiteral(":/js/qvx.js"));
}

void setupModule(LogModule, ScriptEngine& engine, const QString& pluginName)
{
    if (!engine.markLoaded(QStringLiteral("Qvx::LogModule")))
        return;
    LogManager_* manager = LogManager_::instance();
    if (!manager)
        return;
    publish(engine, QStringLiteral("log"), manager, QQmlEngine::CppOwnership);
    // On this engine's prototype of the manager: each plug-in sees its own logger name.
    QJSValue prototype = engine.prototypeFor(*manager->metaObject());
    prototype.setProperty(QStringLiteral("LOG_USER_INFO"), int(LogSeverity::Info));
    prototype.setProperty(QStringLiteral("LOG_USER_WARNING"), int(LogSeverity::Warning));
    prototype.setProperty(QStringLiteral("LOG_USER_ERROR"), int(LogSeverity::Error));
    prototype.setProperty(QStringLiteral("LOGGER_NAME"), pluginLoggerName(pluginName));
    engine.evaluateFile(QStringLiteral(":/js/log.js"));
}

void setupModule(SettingsModule, ScriptEngine& engine, const QUrl& pluginUrl)
{
    if (!engine.markLoaded(QStringLiteral("Qvx::SettingsModule")))
        return;
    const QUrl file = pluginUrl.resolved(QUrl(QStringLiteral("settings.ini")));
    if (!file.isLocalFile())
        return;
    publish(
        engine, QStringLiteral("settings"), new JsSettingsWrapper(file.toLocalFile()), QQmlEngine::JavaScriptOwnership);
    engine.evaluateFile(QStringLiteral(":/js/settings.js"));
}

void setupModule(ProjectModule, ScriptEngine& engine, const QString& pluginName, const NameChooser& chooser)
{
    if (!engine.markLoaded(QStringLiteral("Qvx::ProjectModule")))
        return;
    K7CoreApplication_* core = K7CoreApplication_::instance();
    publish(engine, QStringLiteral("coreApp"), core, QQmlEngine::CppOwnership);
    publish(engine, QStringLiteral("coreAppExt"), new CoreAppWrapper(core), QQmlEngine::JavaScriptOwnership);
    publish(engine, QStringLiteral("projectSettings"), new JsProjectSettings(pluginName, chooser),
        QQmlEngine::JavaScriptOwnership);
    setupErrorClasses(engine);
    engine.evaluateFile(QStringLiteral(":/js/project.js"));
}

void setupModule(MapExportModule, ScriptEngine& engine)
{
    if (!engine.markLoaded(QStringLiteral("Qvx::MapExportModule")))
        return;
    publish(engine, QStringLiteral("mapExporter"), new JsMapExporter, QQmlEngine::JavaScriptOwnership);
    setupErrorClasses(engine);
    engine.evaluateFile(QStringLiteral(":/js/mapexport.js"));
}

void setupModule(InstrumentationModule, ScriptEngine& engine)
{
    if (!engine.markLoaded(QStringLiteral("Qvx::InstrumentationModule")))
        return;
    publish(engine, QStringLiteral("instrumentation"), new JsInstrumentation, QQmlEngine::JavaScriptOwnership);
}

void ScriptEngine::setupModules(const QUrl& pluginUrl, const QString& pluginName, const NameChooser& chooser)
{
    setBaseUrl(pluginUrl.resolved(QUrl(QStringLiteral("."))));
    const ModuleContext context { pluginUrl, pluginName, chooser };
    for (const ModuleEntry& entry : moduleTable())
        if (entry.setup)
            entry.setup(*this, context);
}

} // namespace Qvx
