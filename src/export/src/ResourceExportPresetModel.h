#pragma once

#include "resources/src/AbstractResource.h"

#include <QStandardItemModel>
#include <QUrl>

class QStandardItem;

namespace Qvx {

class ResourceExportPreset;

// The list of export presets to choose from or edit: optionally the presets computed in code (sorted by name)
// and a separator first, then the preset resources of the registry sorted once by text, then those registered
// later, appended in arrival order. It follows the registry on its own. Role Qt::UserRole + 1 holds a virtual
// preset's URL or a pointer to the preset resource; the separator holds "separator" in
// Qt::AccessibleDescriptionRole and can be neither selected nor enabled. The tooltip of a row is its text.
//
// GUI thread only.
class ResourceExportPresetModel : public QStandardItemModel
{
    Q_OBJECT

public:
    static constexpr int kPresetRole = Qt::UserRole + 1;

    explicit ResourceExportPresetModel(bool withVirtualPresets, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row item of a preset resource: its label, "%1 (from cache)" when outdated.
    static QStandardItem* createPresetItem(ResourceExportPreset* preset);
    // Appends that item, outdated or not.
    void appendPreset(ResourceExportPreset* preset);

    // The first row holding that very preset, or null.
    QStandardItem* itemForPreset(const ResourceExportPreset* preset) const;
    // Null for a null item, the separator and the presets computed in code.
    static ResourceExportPreset* presetForItem(const QStandardItem* item);
    ResourceExportPreset* presetForIndex(const QModelIndex& index) const;
    // Empty for a null item and the separator; a virtual preset's URL; a resource's absolute resource URL.
    static QUrl urlForItem(const QStandardItem* item);
    QUrl urlForIndex(const QModelIndex& index) const;
    // The first row with a value whose URL equals `url`, or null.
    QStandardItem* itemForUrl(const QUrl& url) const;

public slots:
    void onResourceRegistered(Qvx::WeakResourcePtr resource);
    void onResourceUnregisteredRaw(Qvx::AbstractResource* resource);
    void onResourceRenamed(Qvx::WeakResourcePtr resource, QString oldName);
    void onResourceOutdatedStateChanged(Qvx::WeakResourcePtr resource);
};

} // namespace Qvx
