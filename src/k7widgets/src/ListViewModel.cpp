/*
 * Gives derived models and delegates neutral defaults: an empty, flat tree in which no index has a
 * parent, and two notification hooks that do nothing.
 */
#include "k7widgets/src/ListViewModel.h"

namespace Qvx {

ListViewModel::ListViewModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

QModelIndex ListViewModel::index(int row, int column, const QModelIndex&) const
{
    // The row passes unchecked, so callers keep it below rowCount; column 1 or higher yields an
    // invalid index.
    return column <= 0 ? createIndex(row, column) : QModelIndex();
}

QModelIndex ListViewModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int ListViewModel::rowCount(const QModelIndex&) const
{
    return 0;
}

int ListViewModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ListViewModel::data(const QModelIndex&, int) const
{
    return QVariant();
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const
{
    // Qt's models give the root no flags; views and the model tester rely on that.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void ListViewItemDelegate::setCollapsed(const QModelIndex&, bool) { }

void ListViewItemDelegate::itemClicked(QWidget*, const QMouseEvent*, int) { }

} // namespace Qvx
