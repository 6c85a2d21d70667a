#include "k7script/src/ScriptConstants.h"

#include <QDir>

namespace Qvx {

const QString kPluginLog = QStringLiteral("Plugin");
const QString kPluginsLog = QStringLiteral("Plugins");
const QString kScriptLog = QStringLiteral("Script");
const QString kShadersScriptingModuleLog = QStringLiteral("Shaders scripting module");
const QString kPluginsDocLog = QStringLiteral("PluginsDoc");

const QString kPluginsFolder = QStringLiteral("plugins/");
const QString kPluginsMetadataSuffix = QStringLiteral("/.metadata");
const QString kPluginsTocEntry = QDir::cleanPath(kPluginsFolder + QStringLiteral("/plugins.toc"));

const QList<BakingArrayKeyRule> kBakingArrayKeyRules = {
    { QStringLiteral("DataTweakBase"), QStringLiteral("identifier"), QStringLiteral("value") },
    { QStringLiteral("BakingDefinition"), QStringLiteral("bakerId"), QString() },
};

// The write filters extend the read ones, which are defined first in this file and so built first.
const QStringList kCommonBakingReadFilter = { QStringLiteral("*/uid") };
const QStringList kMaterialBakingReadFilter
    = { QStringLiteral("*/uid"), QStringLiteral("*/usage"), QStringLiteral("*/materialUID") };
const QStringList kCommonBakingWriteFilter = kCommonBakingReadFilter + QStringList { QStringLiteral("*/identifier") };
const QStringList kMaterialBakingWriteFilter
    = kMaterialBakingReadFilter + QStringList { QStringLiteral("*/bakerId"), QStringLiteral("*/identifier") };

} // namespace Qvx
