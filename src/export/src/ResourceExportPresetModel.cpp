/*
 * Lists export presets as rows of an item model and follows the resource registry as presets come
 * and go. The constructor connects to the registry, fills in and sorts the current presets, then
 * on request puts the virtual presets and a separator above them. The value under kPresetRole
 * tells the rows apart: a URL for a virtual preset, an object pointer for a registered one,
 * nothing for the separator. The lookups rely on that difference, and the registry slots use them
 * to find the row to change.
 */
#include "export/src/ResourceExportPresetModel.h"

#include "export/src/MapExporter.h"
#include "export/src/VirtualExportPreset.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourcesManager.h"

#include <QIcon>
#include <algorithm>

namespace Qvx {

namespace {

const QString& iconPath()
{
    static const QString path = QStringLiteral("style:ImagesGUI/file.svg");
    return path;
}

ResourceExportPreset* asPreset(AbstractResource* resource)
{
    return qobject_cast<ResourceExportPreset*>(resource);
}

} // namespace

ResourceExportPresetModel::ResourceExportPresetModel(bool withVirtualPresets, QObject* parent)
    : QStandardItemModel(parent)
{
    ResourcesManager_* registry = ResourcesManager_::instance();
    connect(registry, &ResourcesManager_::resourceRegistered, this, &ResourceExportPresetModel::onResourceRegistered);
    connect(registry, &ResourcesManager_::resourceUnregisteredRaw, this,
        &ResourceExportPresetModel::onResourceUnregisteredRaw);
    connect(registry, &ResourcesManager_::resourceRenamed, this, &ResourceExportPresetModel::onResourceRenamed);
    connect(registry, &ResourcesManager_::resourceOutdatedStateChanged, this,
        &ResourceExportPresetModel::onResourceOutdatedStateChanged);
    for (AbstractResource* resource : registry->resources())
        if (ResourceExportPreset* preset = asPreset(resource); preset && !preset->isOutdated())
            appendRow(createPresetItem(preset));
    // Sorted before the virtual presets go in, so those stay on top in their own order. Presets
    // registered later are appended at the end, with no new sort.
    sort(0, Qt::AscendingOrder);
    if (!withVirtualPresets)
        return;

    QList<VirtualExportPreset*> presets = MapExporter::instance()->virtualPresets().values();
    std::stable_sort(presets.begin(), presets.end(),
        [](const VirtualExportPreset* a, const VirtualExportPreset* b) { return a->name() < b->name(); });
    int row = 0;
    for (const VirtualExportPreset* preset : presets) {
        auto* item = new QStandardItem(QIcon(iconPath()), preset->name());
        item->setData(preset->url(), kPresetRole);
        // With two virtual presets they take rows 0 and 1, the separator row 2, and the registered
        // ones start at row 3.
        insertRow(row++, item);
    }
    auto* separator = new QStandardItem();
    // This text is what Qt's combo box delegate looks for to draw a line instead of an item.
    separator->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
    separator->setFlags(separator->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    insertRow(row, separator);
}

QVariant ResourceExportPresetModel::data(const QModelIndex& index, int role) const
{
    return QStandardItemModel::data(index, role == Qt::ToolTipRole ? int(Qt::DisplayRole) : role);
}

QStandardItem* ResourceExportPresetModel::createPresetItem(ResourceExportPreset* preset)
{
    QString text = preset->label();
    if (preset->isOutdated())
        text = tr("%1 (from cache)").arg(text);
    auto* item = new QStandardItem(QIcon(iconPath()), text);
    // The item keeps a plain pointer and does not own the preset, so the row has to go when the
    // preset is unregistered.
    item->setData(QVariant::fromValue(preset), kPresetRole);
    return item;
}

void ResourceExportPresetModel::appendPreset(ResourceExportPreset* preset)
{
    appendRow(createPresetItem(preset));
}

QStandardItem* ResourceExportPresetModel::itemForPreset(const ResourceExportPreset* preset) const
{
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem* candidate = item(row);
        const QVariant value = candidate->data(kPresetRole);
        // Virtual rows and the separator are ruled out first, because presetForItem gives null for
        // them and a null `preset` would match.
        if (value.userType() != QMetaType::QUrl && value.isValid() && presetForItem(candidate) == preset)
            return candidate;
    }
    return nullptr;
}

ResourceExportPreset* ResourceExportPresetModel::presetForItem(const QStandardItem* item)
{
    if (!item)
        return nullptr;
    const QVariant value = item->data(kPresetRole);
    if (!value.isValid() || value.userType() == QMetaType::QUrl)
        return nullptr;
    return qobject_cast<ResourceExportPreset*>(value.value<QObject*>());
}

ResourceExportPreset* ResourceExportPresetModel::presetForIndex(const QModelIndex& index) const
{
    // An invalid index gives a null item and so a null preset.
    return presetForItem(itemFromIndex(index));
}

QUrl ResourceExportPresetModel::urlForItem(const QStandardItem* item)
{
    if (!item)
        return QUrl();
    const QVariant value = item->data(kPresetRole);
    if (value.userType() == QMetaType::QUrl)
        return value.toUrl();
    const ResourceExportPreset* preset = presetForItem(item);
    return preset ? preset->resourceUrl().absolute() : QUrl();
}

QUrl ResourceExportPresetModel::urlForIndex(const QModelIndex& index) const
{
    return urlForItem(itemFromIndex(index));
}

QStandardItem* ResourceExportPresetModel::itemForUrl(const QUrl& url) const
{
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem* candidate = item(row);
        // The separator yields an empty URL, so without the validity test an empty `url` would
        // find it.
        if (candidate->data(kPresetRole).isValid() && urlForItem(candidate) == url)
            return candidate;
    }
    return nullptr;
}

void ResourceExportPresetModel::onResourceRegistered(WeakResourcePtr resource)
{
    // The lock keeps the resource alive for the whole slot; an expired one gives null, which
    // asPreset passes on.
    const auto held = resource.lock();
    if (ResourceExportPreset* preset = asPreset(held.get()); preset && !preset->isOutdated())
        appendPreset(preset);
}

void ResourceExportPresetModel::onResourceUnregisteredRaw(AbstractResource* resource)
{
    // A preset without a row, such as an outdated one, is left alone. The cast reads the object,
    // so it must still be alive here.
    if (QStandardItem* row = itemForPreset(asPreset(resource)); row && asPreset(resource))
        removeRow(row->row(), QModelIndex());
}

void ResourceExportPresetModel::onResourceRenamed(WeakResourcePtr resource, QString)
{
    const auto held = resource.lock();
    ResourceExportPreset* preset = asPreset(held.get());
    QStandardItem* row = preset ? itemForPreset(preset) : nullptr;
    if (!row)
        return;
    const bool wasBlocked = blockSignals(true);
    row->setText(preset->name());
    blockSignals(wasBlocked);
}

void ResourceExportPresetModel::onResourceOutdatedStateChanged(WeakResourcePtr resource)
{
    const auto held = resource.lock();
    AbstractResource* raw = held.get();
    if (!raw)
        return;
    // An outdated preset loses its row; one that is current again comes back at the end of the
    // list, not at its old place.
    if (raw->isOutdated())
        onResourceUnregisteredRaw(raw);
    else
        onResourceRegistered(resource);
}

} // namespace Qvx
