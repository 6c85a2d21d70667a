#pragma once

// The one entry of the application to the shelves: the default shelf, the standard shelf locations and the
// removal of an obsolete copy of the built-in shelf, the crawls, the registry's operations, and the shut-down of
// the shelf back end. One instance, made and destroyed by the start-up's service holder; it installs itself as
// the shelf browser's `shelfAgent()` while it lives. Main thread only: every operation is a direct call.
//
// The preset operations write into the default shelf (or the preset's own shelf) under that shelf's lock; a
// failure is logged on "Shelf agent" as "<operation>: <reason>" and answered with null or false, also when the
// save itself throws. A deleted preset waits in the agent's trash (a temporary folder per preset) until it is
// restored or the agent goes.

#include "resources/src/AbstractResource.h"
#include "resources/src/Owner.h"
#include "resources/src/WeakRef.h"
#include "shelfagent/src/IShelfAgent.h"

#include <QDir>
#include <QObject>
#include <cstdint>
#include <memory>

class QThread;

namespace Qvx {

// Declared only: the edited action's preset kinds reuse its enumerator names.
enum DataToolPresetType : uint32_t;
class ResourceExportPreset;
class ResourceLayersPreset;
class ResourcePreset;
class SmartMask;

class ShelfAgent_ : public QObject, public IShelfAgent
{
    Q_OBJECT

public:
    ShelfAgent_();
    // Saves the upgraded presets, stops every crawl and removes every shelf (their meta data written back under
    // their locks); the trash goes with its files.
    ~ShelfAgent_() override;

    // The living agent, or null.
    static ShelfAgent_* instance();

    void setCrawlThread(QThread* thread);

    // Stores the name; warns once per change when that shelf is registered and read only.
    void setDefaultShelf(const QString& name);
    // The stored name while a shelf of that name is registered, else empty.
    QString defaultShelf() const;
    bool isDefaultShelfWritable() const;

    bool addShelf(const QString& name, const QDir& folder, bool startCrawl);
    bool addPluginShelf(const QString& pluginName, const QString& name, const QDir& folder, bool startCrawl);
    int removeShelfNamed(const QString& name);
    QStringList shelfNames(int kindMask) const;
    bool isResourceWritable(const AbstractResource* resource) const;

    // New presets in the default shelf, under a unique file name of the kind's folder; null when refused.
    ResourceExportPreset* createExportPreset(const Object& data);
    // A copy of the source saved as "new_export_preset", then renamed to `name` (it keeps the provisional name
    // when that rename is refused).
    ResourceExportPreset* duplicateExportPreset(ResourceExportPreset* source, const QString& name);
    ResourceLayersPreset* createSmartMaterial(const Object& layerGroup, const QString& name);
    SmartMask* createSmartMask(const Object& actionsStack, const QString& name);
    ResourcePreset* createToolPreset(const Object& tool, DataToolPresetType type);

    void renameExportPreset(ResourceExportPreset* preset, const QString& name);
    bool deleteExportPreset(ResourceExportPreset* preset);
    bool restoreExportPreset(ResourceExportPreset* preset);
    void updateExportPreset(ResourceExportPreset* preset, const Object& data);
    // The names the export dialog uses.
    void saveExportPreset(ResourceExportPreset* preset, const Object& data) { updateExportPreset(preset, data); }
    bool removeExportPreset(ResourceExportPreset* preset) { return deleteExportPreset(preset); }

    // Writes in place every writable preset whose data was lifted from an older version; a shelf whose lock is
    // refused logs once and keeps its files.
    void saveUpgradedPresets();
    // Registers the resource in the default shelf and, for a usage above 0, writes it below that usage's folder
    // and `subFolder`; the resource the shelf holds, or empty when refused.
    WeakRef<AbstractResource> importResource(Owner<AbstractResource> resource, const QString& subFolder);
    bool canDeletePreset(const AbstractResource* preset) const;

    // IShelfAgent
    bool isWritable(const AbstractResource* resource) override;
    bool canEditMetaData(AbstractResource* resource) override;
    bool deletePreset(DataPreset* preset) override;
    bool restorePreset(DataPreset* preset) override;
    void updatePreset(DataPreset* preset, const Object& content) override;
    void renamePreset(DataPreset* preset, const QString& name) override;
    QStringList userShelfNames(int kindMask) override;
    std::optional<ShelfInfo> shelfInfo(const QString& name) override;
    void removeShelf(const QString& name) override;
    bool addShelf(const QString& name, const QString& folder, bool crawl) override;
    void setWritableShelf(const QString& name) override;

public slots:
    // Removes the obsolete copy of the built-in shelf from the user's shelf, then queues every shelf's crawl.
    void startCrawling();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The tool preset as a resource, for callers that cannot include the tool preset's class.
AbstractResource* toResource(ResourcePreset* preset);

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::ShelfAgent_*)
