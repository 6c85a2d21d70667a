/*
 * Keeps the log lines in one vector in order of arrival and announces every append and reset to
 * the attached views.
 */
#include "k7paint/src/LogModel.h"

namespace Qvx {

LogModel::LogModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

LogModel::~LogModel() = default;

int LogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : entries_.size();
}

QVariant LogModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= entries_.size())
        return QVariant();
    return entries_.at(index.row()).text;
}

QModelIndex LogModel::addMessage(const Entry& entry)
{
    const int row = entries_.size();
    beginInsertRows(QModelIndex(), row, row);
    entries_.append(entry);
    endInsertRows();
    return index(row, 0);
}

void LogModel::addMessages(const QVector<Entry>& entries)
{
    // An empty block must stop here: with five stored lines it would announce rows 5 to 4.
    if (entries.isEmpty())
        return;
    const int first = entries_.size();
    // The last row is inclusive: three entries added to five are rows 5 to 7.
    beginInsertRows(QModelIndex(), first, first + entries.size() - 1);
    entries_ += entries;
    endInsertRows();
}

const LogModel::Entry& LogModel::entry(const QModelIndex& index) const
{
    // The index must be valid and in range.
    return entries_.at(index.row());
}

void LogModel::clear()
{
    beginResetModel();
    entries_.clear();
    endResetModel();
}

} // namespace Qvx
