#pragma once

#include "resourcesview/src/IconSize.h"

#include <QAbstractListModel>
#include <QString>
#include <memory>

class QStandardItemModel;

namespace Qvx {

class AbstractResource;

// The list behind every grid of resource thumbnails: one row per resource of the shared resources database
// that satisfies the base query and, when one is set, the name filter, sorted by label. It follows the
// database live: a resource registered, removed or changed moves single rows, and only a new base query or
// name filter resets the model. Rows answer the label, the composed icon (ResourcesIcons), an HTML tool tip
// and the cell size; a preview recomputed by the previews manager makes its row report a change. Dragged
// rows travel as "text/uri-list" of absolute resource URLs. Two facet models describe the base query's
// results whatever the name filter: the tree of their shelf folders (role Qt::UserRole + 1: the path) and
// the list of their usages; both only grow until the next base query.
//
// GUI thread only; no locks.
class ResourceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ResourceListModel(QObject* parent = nullptr, const QString& baseQuery = QString());
    ~ResourceListModel() override;

    // Null once the resource of the row is gone.
    AbstractResource* resourceAt(const QModelIndex& index) const;
    // Invalid for null and for a resource that is not listed.
    QModelIndex indexOf(const AbstractResource* resource) const;
    // Owned by this model; null once deleted.
    QStandardItemModel* folderModel() const;
    QStandardItemModel* usageModel() const;

    QString baseQuery() const;
    QString nameFilter() const;
    IconSize sizeHint() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    // A change of the cell size alone is ignored: only the icon size is compared.
    void setSizeHint(Qvx::IconSize size);
    void setDisplayLabels(bool value);
    void setNameFilter(const QString& text);
    void setBaseQuery(const QString& base_query);
    QString nameFilterManual();

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
