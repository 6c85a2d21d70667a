/*
 * Feeds a view with one row per resource and keeps the memory totals in step with the rows. A
 * resource's signals arrive queued, find its row again by address and end in dataChanged for
 * single cells, upon which the view asks data() again. Most cells are read from the resource at
 * that moment, while the two memory columns show figures stored in the row. Each total equals the
 * sum of those stored figures, so adding, refreshing and removing a row must keep both sides
 * equal. A row whose resource has died stays, with empty cells, until removeResource() takes it
 * out.
 */
#include "k7paint/src/ResourceModel.h"

#include "previews/src/PreviewsManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceUrl.h"
#include "utils/src/PreviewImageHtml.h"

#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

namespace Qvx {

namespace {

// A new pixmap has undefined content, hence the transparent fill. The circle spans 30 of the 32
// pixels from offset 1, which leaves room for the outline, and the painter ends before the icon
// takes the pixmap.
QIcon loadStateIcon(const QColor& fill)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(fill);
    painter.drawEllipse(1, 1, 30, 30);
    painter.end();
    return QIcon(pixmap);
}

// Built on first use, since a QPixmap needs the GUI application to exist, and shared by the rows
// from then on.
const QIcon& loadedIcon()
{
    static const QIcon icon = loadStateIcon(QColor(0, 200, 0, 255));
    return icon;
}

const QIcon& unloadedIcon()
{
    static const QIcon icon = loadStateIcon(QColor(200, 0, 0, 255));
    return icon;
}

} // namespace

ResourceModel::ResourceModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    if (PreviewsManager_* previews = PreviewsManager_::instance())
        connect(previews, &PreviewsManager_::previewsUpdated, this, &ResourceModel::onPreviewGenerated);
}

ResourceModel::~ResourceModel() = default;

QString ResourceModel::formatSize(uint64_t bytes)
{
    static const char* const units[] = { "Bytes", "kB", "MB", "GB" };
    size_t unit = 0;
    // Each shift divides by 1024 and drops the remainder: 1048575 becomes 1023 and stops as "1023
    // kB". The bound on the unit ends the loop at GB, so 5 x 2^40 bytes reads "5120 GB".
    while (bytes >= 1024 && unit + 1 < std::size(units)) {
        bytes >>= 10;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(bytes).arg(QLatin1String(units[unit]));
}

void ResourceModel::addResource(AbstractResource* resource)
{
    if (!resource)
        return;
    const int row = entries_.size();
    beginInsertRows(QModelIndex(), row, row);
    // The figures start at zero and updateMemoryUsage() below counts the real ones in, subtracting
    // these zeros first as it would the figures of an older row.
    entries_.append(Entry { resource, resource, 0, 0 });
    endInsertRows();
    // Queued: a resource loads and unloads on any thread, and a direct call would race the table.
    connect(resource, &AbstractResource::loaded, this, &ResourceModel::onResourceStateChanged, Qt::QueuedConnection);
    connect(resource, &AbstractResource::unloaded, this, &ResourceModel::onResourceStateChanged, Qt::QueuedConnection);
    updateMemoryUsage(resource);
}

int ResourceModel::rowOf(const AbstractResource* resource) const
{
    if (!resource)
        return -1;
    // A dead row is only a fallback. With a dead row 2 and a live row 5 at one address, the search
    // remembers 2, goes on and returns 5.
    int dead = -1;
    for (int row = 0; row < entries_.size(); ++row) {
        if (entries_[row].key != resource)
            continue;
        if (entries_[row].resource)
            return row;
        if (dead < 0)
            dead = row;
    }
    return dead;
}

void ResourceModel::removeResource(const AbstractResource* resource)
{
    // A row whose resource died at that address goes first: a newer resource may live there by now.
    int row = -1;
    for (int i = 0; i < entries_.size() && row < 0; ++i) {
        if (entries_[i].key == resource && !entries_[i].resource)
            row = i;
    }
    if (row < 0)
        row = rowOf(resource);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    // The copy outlives the row, so its recorded figures can leave the totals without a look at
    // the resource.
    const Entry entry = entries_.takeAt(row);
    endRemoveRows();
    memoryTotal_ -= entry.memory;
    metaDataTotal_ -= entry.metaData;
    emit memoryUsageUpdated();
}

AbstractResource* ResourceModel::resourceAt(int row) const
{
    return row >= 0 && row < entries_.size() ? entries_[row].resource.data() : nullptr;
}

void ResourceModel::refreshOutdatedState(AbstractResource* resource)
{
    const int row = rowOf(resource);
    if (row >= 0 && entries_[row].resource)
        emitCellChanged(row, OutdatedColumn);
}

void ResourceModel::onResourceStateChanged(const WeakResourcePtr& resource)
{
    // A queued call can arrive after the resource has gone, and its row may have been removed
    // meanwhile; either way there is no cell to refresh.
    LockedRef<AbstractResource> live = resource.lock();
    if (!live)
        return;
    const int row = rowOf(live.get());
    if (row < 0 || !entries_[row].resource)
        return;
    emitCellChanged(row, LoadStateColumn);
    updateMemoryUsage(live.get());
}

void ResourceModel::onPreviewGenerated(const PreviewsKey& key, const Previews&)
{
    for (int row = 0; row < entries_.size(); ++row) {
        // The pointer is tested first because a dead row has no resource to match.
        if (entries_[row].resource && key.matches(entries_[row].resource.data())) {
            emitCellChanged(row, PreviewColumn);
            return;
        }
    }
}

void ResourceModel::updateMemoryUsage(AbstractResource* resource)
{
    const int row = rowOf(resource);
    if (row < 0 || !entries_[row].resource)
        return;
    Entry& entry = entries_[row];
    // The old figures leave the totals before new ones overwrite them: with a total of 100, a row
    // going from 30 to 50 gives 70, then 120. The unsigned totals cannot wrap below zero, as each
    // still includes the old figure.
    memoryTotal_ -= entry.memory;
    metaDataTotal_ -= entry.metaData;
    entry.memory = resource->memorySize();
    entry.metaData = resource->metaDataMemorySize();
    memoryTotal_ += entry.memory;
    metaDataTotal_ += entry.metaData;
    emitCellChanged(row, MemoryColumn);
    emitCellChanged(row, MetaDataMemoryColumn);
    emit memoryUsageUpdated();
}

void ResourceModel::emitCellChanged(int row, int column)
{
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

int ResourceModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, and a tree view asks about them with a valid parent.
    return parent.isValid() ? 0 : entries_.size();
}

int ResourceModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant ResourceModel::data(const QModelIndex& index, int role) const
{
    AbstractResource* resource = index.isValid() ? resourceAt(index.row()) : nullptr;
    if (!resource)
        return {};
    // Load state and preview cells answer to roles other than DisplayRole, so they are served
    // before the filter below. The load state column has no text and ends in the default branch.
    if (role == Qt::DecorationRole && index.column() == LoadStateColumn)
        return resource->isLoaded() ? loadedIcon() : unloadedIcon();
    if (index.column() == PreviewColumn)
        return previewData(resource, role);
    if (role != Qt::DisplayRole)
        return {};
    const Entry& entry = entries_[index.row()];
    switch (index.column()) {
    case NameColumn:
        return resource->name();
    case ContextColumn:
        return resource->context() ? resource->context()->fullName() : QString();
    case MemoryColumn:
        return formatSize(entry.memory);
    case MetaDataMemoryColumn:
        return formatSize(entry.metaData);
    case TypeColumn:
        // A class name of "Qvx::ResourceImage" shows as "Image".
        return QString::fromLatin1(resource->metaObject()->className()).remove(QStringLiteral("Qvx::Resource"));
    case VersionColumn:
        return QString::fromUtf8(resource->version());
    case OutdatedColumn:
        return resource->isOutdated() ? QStringLiteral("X") : QString();
    case UsagesColumn:
        return uint(int(resource->usage()));
    default:
        return {};
    }
}

QVariant ResourceModel::previewData(AbstractResource* resource, int role)
{
    PreviewsManager_* previews = PreviewsManager_::instance();
    if (!previews || (role != Qt::DecorationRole && role != Qt::ToolTipRole))
        return {};
    const QIcon icon = previews->icon(resource);
    if (role == Qt::DecorationRole)
        return icon;
    return previewImageHtml(icon.pixmap(previews->hints().size, QIcon::Normal, QIcon::Off));
}

QVariant ResourceModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return tr("Name");
    case LoadStateColumn:
        return tr("Load state");
    case ContextColumn:
        return tr("Context");
    case MemoryColumn:
        return tr("Memory usage");
    case MetaDataMemoryColumn:
        return tr("Metadata Memory usage");
    case TypeColumn:
        return tr("Type");
    case VersionColumn:
        return tr("Version");
    case PreviewColumn:
        return tr("Preview");
    case OutdatedColumn:
        return tr("Outdated");
    case UsagesColumn:
        return tr("Usages");
    default:
        return {};
    }
}

QStringList ResourceModel::mimeTypes() const
{
    return { QStringLiteral("text/uri-list") };
}

// Rows whose resource has died add no URL, so the list can be empty. The caller owns the returned
// object, as Qt expects.
QMimeData* ResourceModel::mimeData(const QModelIndexList& indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        if (AbstractResource* resource = resourceAt(index.row()))
            urls << resource->resourceUrl().absolute();
    }
    auto* mime = new QMimeData();
    mime->setUrls(urls);
    return mime;
}

Qt::ItemFlags ResourceModel::flags(const QModelIndex&) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

} // namespace Qvx
