/*
 * Keeps one or two live queries on the shared resources database: stage 0 holds the base query,
 * and stage 1, present while a name filter is set, narrows it. The last stage supplies the rows,
 * and the stages' callbacks turn database changes into the model's row signals. Stage 0 also feeds
 * the folder and usage facets, so a name filter leaves them as they are. Code that changes the
 * stages does so inside a model reset and then installs the callbacks again, since their wiring
 * depends on the number of stages.
 */
#include "resourcesview/src/ResourceListModel.h"

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceUrl.h"
#include "resourcesdb/src/Query.h"
#include "resourcesdb/src/SharedDatabase.h"
#include "resourcesview/src/ResourcesIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QStandardItemModel>
#include <QUrl>
#include <boost/container/small_vector.hpp>
#include <map>
#include <set>
#include <utility>

namespace Qvx {

namespace {

using ResourcesDB::LiveQuery;

// Turns both a missing record and a released resource into null, so that callers need one test
// before they use the pointer.
AbstractResource* resourceOf(const ResourcesDB::Record* record)
{
    if (!record || record->resource.isReleased())
        return nullptr;
    return record->resource.rawPointer();
}

// The item comes back without an owner; appendRow() later hands it to a model or a parent item,
// which deletes it. The value is kept in its own role because a folder's text is just the last
// part of its path.
QStandardItem* newFacetItem(const QString& text, const QString& value, bool withToolTip)
{
    auto* item = new QStandardItem(text);
    item->setData(value, Qt::UserRole + 1);
    if (withToolTip)
        item->setToolTip(value);
    item->setEditable(false);
    return item;
}

} // namespace

class ResourceListModel::Impl_ : public QObject
{
    Q_OBJECT

public:
    // The facet models are children of the list model, not of this object, so they outlive it and
    // go with the QObject destructor of the list model.
    Impl_(ResourceListModel* owner, const QString& query)
        : q(owner)
        , baseQuery(query)
        , folders(new QStandardItemModel(owner))
        , usages(new QStandardItemModel(owner))
    {
        // Stage 0 must exist before the next two calls, which both read stages.front().
        stages.emplace_back(ResourcesDB::sharedDatabase().query(0, ResourcesDB::queryPredicate(baseQuery)));
        rebuildFacets();
        installCallbacks();
        ResourcesIcons& icons = ResourcesIcons::instance();
        icons.followPreviewsManager();
        // With this object as the receiver, Qt drops the connection when it is destroyed.
        connect(&icons, &ResourcesIcons::cachedPreviewUpdated, this, &Impl_::onPreviewGenerated);
    }

    LiveQuery& last() { return stages.back(); }

    // Wires the stages by their number. With one stage, stage 0 drives both the rows and the
    // facets; with two, stage 1 drives the rows and stage 0 the facets alone. Every callback of
    // each stage is assigned, null included, so that nothing is left from the other arrangement.
    void installCallbacks()
    {
        LiveQuery& base = stages.front();
        // A removal never brings a folder or usage that is not listed yet, and items are not removed
        // incrementally: only insertions update the facets.
        const auto facets = [this](int row) { addFacetsOf(stages.front().at(row)); };
        if (stages.size() == 1) {
            // Qt wants beginInsertRows() while rowCount() still gives the old number and
            // endInsertRows() once it gives the new one, hence a callback on each side of the
            // change.
            base.beforeInsertion = [this](int row) { q->beginInsertRows(QModelIndex(), row, row); };
            base.afterInsertion = [this](int row) {
                // The insertion is closed first, so that slots reacting to the facet models find
                // the list model in a consistent state.
                q->endInsertRows();
                addFacetsOf(stages.front().at(row));
            };
            base.beforeRemoval = [this](int row) { q->beginRemoveRows(QModelIndex(), row, row); };
            base.afterRemoval = [this](int) { q->endRemoveRows(); };
            return;
        }
        // Row numbers of stage 0 are not rows of the model here, so it must not announce them. It
        // may gain a record that the name filter hides, and that record's folders and usages still
        // belong in the facets.
        base.beforeInsertion = nullptr;
        base.afterInsertion = facets;
        base.beforeRemoval = nullptr;
        base.afterRemoval = nullptr;
        LiveQuery& shown = stages[1];
        shown.beforeInsertion = [this](int row) { q->beginInsertRows(QModelIndex(), row, row); };
        shown.afterInsertion = [this](int) { q->endInsertRows(); };
        shown.beforeRemoval = [this](int row) { q->beginRemoveRows(QModelIndex(), row, row); };
        shown.afterRemoval = [this](int) { q->endRemoveRows(); };
    }

    void clearCallbacks(LiveQuery& stage)
    {
        stage.beforeInsertion = nullptr;
        stage.afterInsertion = nullptr;
        stage.beforeRemoval = nullptr;
        stage.afterRemoval = nullptr;
    }

    // Values the base query fixes with a single term that is not negated are no choice: a usage it
    // equals, a folder it starts from.
    void findExclusions()
    {
        excludedUsages.clear();
        excludedFolders.clear();
        for (const ResourcesDB::QueryGroup& group : ResourcesDB::ParsedQuery(baseQuery).groups) {
            // A group with field 'u', operator '=' and the single term x puts x into
            // excludedUsages, so x is not offered. With a second term, or with x negated, the
            // group is skipped and x stays on offer.
            if (group.terms.size() != 1 || group.terms.front().negated)
                continue;
            const ResourcesDB::QueryTerm& term = group.terms.front();
            if (group.field == 'u' && term.op == '=')
                excludedUsages.insert(term.text);
            else if (group.field == 'p' && term.op == '^')
                excludedFolders.insert(term.text);
        }
    }

    // Both facets anew from stage 0's tag counts.
    void rebuildFacets()
    {
        // Must run before addFacets(), which leaves out what it finds.
        findExclusions();
        // clear() deletes the items, so the map of bare pointers has to be emptied together with
        // the model.
        if (folders) {
            folders->clear();
            folderItems.clear();
        }
        if (usages) {
            usages->clear();
            usageItems.clear();
        }
        const ResourcesDB::TagCounts& counts = stages.front().tagCounts();
        std::vector<QString> folderTags;
        std::vector<QString> usageTags;
        for (const auto& entry : counts.paths)
            folderTags.push_back(entry.first);
        for (const auto& entry : counts.usages)
            usageTags.push_back(entry.first);
        addFacets(folderTags, usageTags);
    }

    // What one record entering stage 0 may add.
    void addFacetsOf(const ResourcesDB::Record* record)
    {
        if (!record)
            return;
        std::vector<QString> folderTags;
        std::vector<QString> usageTags;
        for (const ResourcesDB::Tag& tag : record->tags) {
            if (tag.kind == 'p')
                folderTags.push_back(tag.value);
            else if (tag.kind == 'u')
                usageTags.push_back(tag.value);
        }
        addFacets(folderTags, usageTags);
    }

    // Adds the folders (with their missing ancestors, each at its sorted place) and usages not listed yet.
    void addFacets(const std::vector<QString>& folderTags, const std::vector<QString>& usageTags)
    {
        if (folders) {
            std::vector<QString> added;
            for (const QString& value : folderTags) {
                if (excludedFolders.count(value))
                    continue;
                // Without its trailing slash, "/a/b/" gets the same key as "/a/b", which is also
                // the form the parent paths below have.
                QString path = value.endsWith(QLatin1Char('/')) ? value.chopped(1) : value;
                // Climbs towards the root and stops at the first folder already listed, since its
                // ancestors were listed along with it. For "/a/b/c" with "/a" listed, this creates
                // "/a/b/c" and "/a/b" and stops at "/a".
                while (!path.isEmpty() && path != QLatin1String("/")) {
                    if (folderItems.count(path))
                        break;
                    const QString parent = QFileInfo(path).dir().path();
                    folderItems.emplace(
                        path, std::make_pair(newFacetItem(QFileInfo(path).fileName(), path, true), parent));
                    added.push_back(path);
                    path = parent;
                }
            }
            // Attaching waits until all new items exist, because children were collected before
            // their parents. In the example, "/a/b/c" goes under "/a/b", then "/a/b" under "/a". A
            // folder whose parent has no item, such as "/a" below "/", becomes a top-level row.
            for (const QString& path : added) {
                const auto& [item, parent] = folderItems.at(path);
                const auto above = folderItems.find(parent);
                if (above != folderItems.end()) {
                    above->second.first->appendRow(item);
                    above->second.first->sortChildren(0, Qt::AscendingOrder);
                } else {
                    folders->appendRow(item);
                    folders->sort(0, Qt::AscendingOrder);
                }
            }
        }
        if (usages) {
            bool grown = false;
            for (const QString& value : usageTags) {
                // A kind without keyword tags its resources with an empty one: no choice to offer.
                if (value.isEmpty() || excludedUsages.count(value) || usageItems.count(value))
                    continue;
                QStandardItem* item = newFacetItem(value, value, false);
                usages->appendRow(item);
                usageItems.emplace(value, item);
                grown = true;
            }
            // One sort serves the whole batch, and a record that brings no new usage causes none.
            if (grown)
                usages->sort(0, Qt::AscendingOrder);
        }
    }

    ResourceListModel* q;
    boost::container::small_vector<LiveQuery, 2> stages;
    QString baseQuery;
    QString nameFilter;
    bool displayLabels = true;
    IconSize iconSize { QSize(32, 32), QSize(36, 36) };
    // Becomes null if the model is deleted from outside; addFacets() and rebuildFacets() then skip
    // the folders and leave folderItems alone.
    QPointer<QStandardItemModel> folders;
    // The key is the path without a trailing slash; the value is the item and the path of its
    // parent. The items belong to the folder model.
    std::map<QString, std::pair<QStandardItem*, QString>> folderItems;
    QPointer<QStandardItemModel> usages;
    std::map<QString, QStandardItem*> usageItems;
    std::set<QString> excludedUsages;
    std::set<QString> excludedFolders;

private slots:
    void onPreviewGenerated(const Qvx::PreviewsKey& key)
    {
        // The search runs in the last stage, so a preview of a resource hidden by the name filter
        // ends here. The key must also match the resource now held by the row.
        const int row = last().rowOf(key.resource);
        if (row < 0 || !key.matches(resourceOf(last().at(row))))
            return;
        const QModelIndex at = q->index(row);
        // A range of one row that includes the tool-tip role is what
        // ResourceListView::dataChanged() needs to refresh an open tool tip.
        emit q->dataChanged(at, at, { Qt::ToolTipRole, Qt::DisplayRole, Qt::DecorationRole, Qt::SizeHintRole });
    }
};

ResourceListModel::ResourceListModel(QObject* parent, const QString& baseQuery)
    : QAbstractListModel(parent)
{
    impl_ = std::make_unique<Impl_>(this, baseQuery);
}

ResourceListModel::~ResourceListModel()
{
    // The stages' callbacks reach this model: they go before anything else.
    impl_.reset();
}

AbstractResource* ResourceListModel::resourceAt(const QModelIndex& index) const
{
    return resourceOf(impl_->last().at(index.row()));
}

QModelIndex ResourceListModel::indexOf(const AbstractResource* resource) const
{
    if (!resource)
        return QModelIndex();
    const int row = impl_->last().rowOf(resource);
    return row < 0 ? QModelIndex() : index(row, 0);
}

QStandardItemModel* ResourceListModel::folderModel() const
{
    return impl_->folders;
}

QStandardItemModel* ResourceListModel::usageModel() const
{
    return impl_->usages;
}

QString ResourceListModel::baseQuery() const
{
    return impl_->baseQuery;
}

QString ResourceListModel::nameFilter() const
{
    return impl_->nameFilter;
}

IconSize ResourceListModel::sizeHint() const
{
    return impl_->iconSize;
}

int ResourceListModel::rowCount(const QModelIndex& parent) const
{
    // Qt passes a valid parent to ask for the children of a row, and rows of a list have none.
    return parent.isValid() ? 0 : impl_->last().count();
}

QVariant ResourceListModel::data(const QModelIndex& index, int role) const
{
    // An index of another model, such as a proxy, would carry a row number that means something
    // else here.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    AbstractResource* resource = nullptr;
    switch (role) {
    case Qt::DisplayRole:
        if (!impl_->displayLabels)
            return QString();
        resource = resourceAt(index);
        return resource ? resource->label() : QString();
    case Qt::DecorationRole:
        return ResourcesIcons::instance().icon(resourceAt(index), impl_->iconSize.icon);
    case Qt::ToolTipRole:
        return ResourcesIcons::instance().toolTip(resourceAt(index));
    case Qt::SizeHintRole:
        // An invalid value makes QStyledItemDelegate work out the size from the cell's contents.
        return impl_->iconSize.cell.isEmpty() ? QVariant() : QVariant(impl_->iconSize.cell);
    default:
        return QVariant();
    }
}

QStringList ResourceListModel::mimeTypes() const
{
    return { QStringLiteral("text/uri-list") };
}

QMimeData* ResourceListModel::mimeData(const QModelIndexList& indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid())
            continue;
        // Rows whose resource is gone are left out of the drag instead of stopping it.
        if (const AbstractResource* resource = resourceAt(index))
            urls << resource->resourceUrl().absolute();
    }
    // QAbstractItemView starts no drag when it gets null.
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::ItemFlags ResourceListModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    return index.isValid() ? base | Qt::ItemIsDragEnabled : base;
}

void ResourceListModel::setSizeHint(IconSize size)
{
    if (size.icon == impl_->iconSize.icon)
        return;
    impl_->iconSize = size;
    // Without rows, index(n - 1) would be index(-1), which cannot end a range.
    const int n = rowCount();
    if (n > 0)
        emit dataChanged(index(0), index(n - 1), { Qt::SizeHintRole });
    emit layoutChanged();
}

void ResourceListModel::setDisplayLabels(bool value)
{
    if (value == impl_->displayLabels)
        return;
    impl_->displayLabels = value;
    emit layoutChanged();
}

void ResourceListModel::setNameFilter(const QString& text)
{
    if (text == impl_->nameFilter)
        return;
    impl_->nameFilter = text;
    const ResourcesDB::RecordPredicate predicate = ResourcesDB::queryPredicate(text);
    beginResetModel();
    auto& stages = impl_->stages;
    if (!text.isEmpty()) {
        // Stage 1 is derived from stage 0 again, not from its old self: going from "ab" to "a" may
        // bring back resources that the old text had rejected.
        if (stages.size() == 2) {
            stages[1] = stages[0].refined(predicate);
        } else {
            // The callbacks of the one-stage arrangement announce rows of the model. They are
            // taken off before stage 0 is refined and stop being right once a second stage exists.
            impl_->clearCallbacks(stages[0]);
            stages.push_back(stages[0].refined(predicate));
        }
    } else if (stages.size() == 2) {
        // Stage 0 is the last stage again and supplies the rows.
        stages.pop_back();
    }
    endResetModel();
    impl_->installCallbacks();
}

void ResourceListModel::setBaseQuery(const QString& base_query)
{
    if (base_query == impl_->baseQuery)
        return;
    // Stored first, because rebuildFacets() below parses this member for the exclusions.
    impl_->baseQuery = base_query;
    beginResetModel();
    auto& stages = impl_->stages;
    stages.clear();
    stages.emplace_back(ResourcesDB::sharedDatabase().query(0, ResourcesDB::queryPredicate(base_query)));
    // The name filter survives a new base query, so its stage is built again on the new stage 0.
    if (!impl_->nameFilter.isEmpty())
        stages.push_back(stages[0].refined(ResourcesDB::queryPredicate(impl_->nameFilter)));
    endResetModel();
    impl_->installCallbacks();
    impl_->rebuildFacets();
}

QString ResourceListModel::nameFilterManual()
{
    return ResourcesDB::queryHelpText();
}

} // namespace Qvx

#include "ResourceListModel.moc"
