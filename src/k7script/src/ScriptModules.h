#pragma once

// The application's script modules, set up on each plug-in engine in a fixed order: one tag per module, whose
// type name is the module's once-per-engine key. A module whose native objects are not built yet has no
// set-up and is skipped.

#include "k7script/src/NameChooser.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Qvx {

class ScriptEngine;

struct Base64Module
{
};
struct FileIOModule
{
};
struct QvxModule
{
};
struct ResourcesModule
{
};
struct BakingModule
{
};
struct LogModule
{
};
struct ProjectModule
{
};
struct UiModule
{
};
struct MapExportModule
{
};
struct ShadersModule
{
};
struct SubprocessModule
{
};
struct SettingsModule
{
};
struct SceneModule
{
};
struct TextureSetsModule
{
};
struct InstrumentationModule
{
};
struct DisplayModule
{
};

// What a module's set-up may need of the plug-in.
struct ModuleContext
{
    QUrl pluginUrl;
    QString pluginName;
    NameChooser chooser;
};

void setupModule(Base64Module, ScriptEngine& engine);
void setupModule(FileIOModule, ScriptEngine& engine);
// The QML types (once per process), the "resources" image provider and the context values of `qvx_`.
void setupModule(QvxModule, ScriptEngine& engine, const QString& pluginName);
void setupModule(LogModule, ScriptEngine& engine, const QString& pluginName);
// Nothing for a plug-in that is not a local file.
void setupModule(SettingsModule, ScriptEngine& engine, const QUrl& pluginUrl);
// `qvx_.coreApp`, `qvx_.coreAppExt`, `qvx_.projectSettings` and `qvx.project`.
void setupModule(ProjectModule, ScriptEngine& engine, const QString& pluginName, const NameChooser& chooser);
// `qvx_.mapExporter` and `qvx.mapexport`.
void setupModule(MapExportModule, ScriptEngine& engine);
void setupModule(InstrumentationModule, ScriptEngine& engine);

// The keys of the sixteen modules in set-up order, and whether each is built.
struct ModuleInfo
{
    QString key;
    bool built;
};
QList<ModuleInfo> scriptModules();

// "Plugin - <name>", the name cut to 20 characters followed by "..." when longer.
QString pluginLoggerName(const QString& pluginName);

// Registers the plug-in QML types once per process: `LimnexPlugin` of "Limnex" 1.0, and `QvxResourcePicker`
// and `QvxColorPicker` of "QvxWidgets" 1.0 and 2.0.
void registerPluginQmlTypes();

} // namespace Qvx
