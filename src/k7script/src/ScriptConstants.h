#pragma once

// The names the plug-in host and the script objects share: log channels, the project entries of plug-in
// settings, and the rules by which the baking script objects turn baking documents into variant maps.

#include <QList>
#include <QString>
#include <QStringList>

namespace Qvx {

extern const QString kPluginLog; // "Plugin": the remote script route and the shaders' custom interfaces
extern const QString kPluginsLog; // "Plugins": the plug-in manager
extern const QString kScriptLog; // "Script": the script engines
extern const QString kShadersScriptingModuleLog;
extern const QString kPluginsDocLog;

// The settings of the plug-in named N are the project entry kPluginsFolder + N + kPluginsMetadataSuffix.
extern const QString kPluginsFolder;
extern const QString kPluginsMetadataSuffix;
// The table of contents of the plug-ins that stored settings: "plugins/plugins.toc", one separator.
extern const QString kPluginsTocEntry;

// Arrays of these classes reach scripts as maps from each element's key member to its value member (the
// element without its key member when the value member is empty).
struct BakingArrayKeyRule
{
    QString className;
    QString keyMember;
    QString valueMember;
};
extern const QList<BakingArrayKeyRule> kBakingArrayKeyRules;

// Member-path patterns the baking script objects skip when reading and writing parameters.
extern const QStringList kCommonBakingReadFilter;
extern const QStringList kMaterialBakingReadFilter;
extern const QStringList kCommonBakingWriteFilter;
extern const QStringList kMaterialBakingWriteFilter;

} // namespace Qvx
