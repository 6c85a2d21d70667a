#pragma once

#include "previews/src/PreviewsKey.h"
#include "resources/src/AbstractResource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>
#include <cstdint>

namespace Qvx {

// The table of the resources watcher: one row per listed resource, in the order they were added, with the
// memory figures last recorded for each and their running totals. Rows are keyed by the resource's address
// as well as guarded, so that an unregistration announced with the bare address (possibly of a resource
// already deleted) finds its row without touching the resource. Main thread only.
class ResourceModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column : int
    {
        NameColumn,
        LoadStateColumn,
        ContextColumn,
        MemoryColumn,
        MetaDataMemoryColumn,
        TypeColumn,
        VersionColumn,
        PreviewColumn,
        OutdatedColumn,
        UsagesColumn,
        ColumnCount
    };

    explicit ResourceModel(QObject* parent = nullptr);
    ~ResourceModel() override;

    // "1023 Bytes", "1 kB", "5 GB": the integer part in the largest unit up to GB that keeps it at least 1.
    static QString formatSize(uint64_t bytes);

    void addResource(AbstractResource* resource);
    // The first row listing the resource (a live one before one that died at the same address); -1 if none.
    int rowOf(const AbstractResource* resource) const;
    // Removes the row and its recorded figures without reading the resource, which may be gone.
    void removeResource(const AbstractResource* resource);
    // The live resource of a row, or null.
    AbstractResource* resourceAt(int row) const;
    void refreshOutdatedState(AbstractResource* resource);

    uint64_t memoryTotal() const { return memoryTotal_; }
    uint64_t metaDataTotal() const { return metaDataTotal_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void memoryUsageUpdated();

private slots:
    void onResourceStateChanged(const Qvx::WeakResourcePtr& resource);
    // Refreshes the preview of the first row showing the resource the key names.
    void onPreviewGenerated(const Qvx::PreviewsKey& key, const Qvx::Previews& previews);
    void updateMemoryUsage(Qvx::AbstractResource* resource);

private:
    static QVariant previewData(AbstractResource* resource, int role);
    struct Entry
    {
        QPointer<AbstractResource> resource;
        const AbstractResource* key = nullptr;
        uint64_t memory = 0;
        uint64_t metaData = 0;
    };

    void emitCellChanged(int row, int column);

    QVector<Entry> entries_;
    uint64_t memoryTotal_ = 0;
    uint64_t metaDataTotal_ = 0;
};

} // namespace Qvx
