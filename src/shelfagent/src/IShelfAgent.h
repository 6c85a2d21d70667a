#pragma once

// What the shelf browser asks of the shelf agent: whether resources may be written, the preset operations
// and the registry of shelves. `ShelfAgent_` installs itself while it lives; without it `shelfAgent()` answers
// null and the browser treats every resource as read only, applies no shelf locations and offers no edit.
// GUI thread only.

#include <QString>
#include <QStringList>
#include <optional>

namespace Qvx {

class AbstractResource;
class DataPreset;
class Object;

struct ShelfInfo
{
    QString name;
    // The absolute path of the shelf's folder.
    QString path;
    // 1 for the shelves of the preferences, 2 for those a plug-in added.
    int kind = 1;
    // The plug-in that added the shelf; set for kind 2 only.
    std::optional<QString> pluginName;
};

class IShelfAgent
{
public:
    virtual ~IShelfAgent() = default;

    // The resource's archive accepts writes at the resource's file.
    virtual bool isWritable(const AbstractResource* resource) = 0;
    // The resource's shelf is not locked by another process and the resource has a meta-data store.
    virtual bool canEditMetaData(AbstractResource* resource) = 0;
    // Into the shelf trash and back; false (and logged by the agent) when the shelf is locked.
    virtual bool deletePreset(DataPreset* preset) = 0;
    virtual bool restorePreset(DataPreset* preset) = 0;
    // Writes the content into the preset, saves its file and refreshes its preview.
    virtual void updatePreset(DataPreset* preset, const Object& content) = 0;
    virtual void renamePreset(DataPreset* preset, const QString& name) = 0;

    // The shelves of kinds within the mask; the settings page registers kind 1.
    virtual QStringList userShelfNames(int kindMask) = 0;
    virtual std::optional<ShelfInfo> shelfInfo(const QString& name) = 0;
    virtual void removeShelf(const QString& name) = 0;
    virtual bool addShelf(const QString& name, const QString& folder, bool crawl) = 0;
    virtual void setWritableShelf(const QString& name) = 0;
};

// Not owned; null uninstalls.
void setShelfAgent(IShelfAgent* agent);
IShelfAgent* shelfAgent();

// The absolute paths of `userShelfLocation` and `builtInShelfLocation` (ShelfLocations.h); the built-in one is
// empty when no built-in shelf exists.
QString userShelfDir();
QString builtInShelfDir();

} // namespace Qvx
