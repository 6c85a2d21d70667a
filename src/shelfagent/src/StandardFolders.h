#pragma once

// The standard layout of a shelf folder and the rules built on it: the folders a shelf gets (with their
// README files), the usage a file takes from the folder it lies in, the kind of a file from its suffix, the
// loader that turns a file into a resource, and the folder a new resource of a usage goes to. Every function
// may run on any thread; the table is built once, under thread-safe static initialisation.

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace Qvx {

class AbstractResource;
class CrawlStatistics;
class ResourceContext;

struct StandardFolder
{
    int usage = 0;
    QString readme;
    bool createdByDefault = true;
};

struct ResourceFileKind
{
    // The kind's meta-object class name; empty for a missing or unrecognised file.
    QString className;
    QStringList usageKeywords;
};

// Folder path below the shelf root (lower case, "/"-separated) -> its row, in key order.
QMap<QString, StandardFolder> standardFolders();
// Makes every default folder that is missing, with its "README.txt"; existing folders are left alone. Silent.
void createStandardFolders(const QString& rootPath);
// The usage of the deepest folder of `filePath` (below `rootPath`) whose trailing path is a table key, the
// longest such key at each level; -1 and `found` false when none (a file directly in the root among them).
int usageFromFolder(const QString& filePath, const QString& rootPath, bool& found);
// The first default folder, in table order, whose usage shares a flag with `usages`; empty when none.
QString folderForUsage(int usages);
// "presets/materials", "presets/brushes" and "presets/tools" for the tool preset types 1, 2 and 4.
QString folderForToolPresetType(int type);
ResourceFileKind classifyResourceFile(const QString& path);
// The kind a file of that suffix (without the dot) would be, not looking at any file: for callers that have just
// listed the file.
ResourceFileKind classifyResourceSuffix(const QString& suffix);
// The resource of the file, made by the first kind that takes its suffix (particles, shader, export preset,
// tool preset, smart material, smart mask, procedural package, image), or null when that kind makes none. Not
// registered; its "originUrl" property set. Each attempt is timed into `statistics` when given.
std::unique_ptr<AbstractResource> loadResourceFile(
    const QString& path, ResourceContext* context, CrawlStatistics* statistics);

} // namespace Qvx
