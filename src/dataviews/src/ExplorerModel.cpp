/*
 * Presents a tree of Item rows to Qt's views. Each valid index carries its Item in the internal
 * pointer, so itemAt() turns an index back into the item that supplies text, flags and child rows;
 * the invalid index stands for the root item. Edits run the other way: setData() hands the value
 * to the item, which may emit one of the model's request signals.
 */
#include "dataviews/src/ExplorerModel.h"

#include "dataviews/src/DataViewsMetaTypes.h"
#include "dataviews/src/ObjectItem.h"

namespace Qvx {

ExplorerModel::ExplorerModel(const Object& object)
    : QAbstractItemModel(nullptr)
{
    registerDataViewsMetaTypes();
    root_ = std::make_unique<ObjectItem>(object, this, nullptr, nullptr);
}

ExplorerModel::~ExplorerModel() = default;

ObjectItem* ExplorerModel::root() const
{
    return root_.get();
}

Item* ExplorerModel::itemAt(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Item*>(index.internalPointer()) : root_.get();
}

QModelIndex ExplorerModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex() checks row and column against rowCount() and columnCount(), so child() is asked
    // for an existing row; that call makes the item if its slot is still a placeholder.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    Item* child = itemAt(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ExplorerModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    Item* parent = itemAt(index)->parentItem();
    // Top-level rows report an invalid parent, because the root has no index in the views.
    if (!parent || parent == root_.get())
        return QModelIndex();
    return parent->index();
}

int ExplorerModel::rowCount(const QModelIndex& parent) const
{
    // Children hang under column 0 only, where parent() puts them.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return itemAt(parent)->childCount();
}

int ExplorerModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant ExplorerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Item* item = itemAt(index);
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return item->name();
        if (index.column() == 1)
            return item->value();
    } else if (role == Qt::ToolTipRole && index.column() == 0) {
        return item->toolTip();
    }
    return QVariant();
}

bool ExplorerModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.column() == 0)
        return false;
    // The request is applied before the cell repaints.
    if (itemAt(index)->setValue(value))
        emit dataChanged(index, index, {});
    return true;
}

QVariant ExplorerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("Name");
    if (section == 1)
        return QStringLiteral("Value");
    return QVariant();
}

Qt::ItemFlags ExplorerModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    // A value cell is editable only when its item agrees; column 0 keeps the base flags.
    if (index.isValid() && index.column() != 0 && itemAt(index)->isEditable())
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace Qvx
