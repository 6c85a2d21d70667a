/*
 * Keeps the index, global position and view of the last tool-tip event, so that a row's current
 * text can be shown again at that place without a new event.
 */
#include "resourcesview/src/ResourceItemDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace Qvx {

ResourceItemDelegate::ResourceItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

bool ResourceItemDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!event || event->type() != QEvent::ToolTip)
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    // Stored before the call below, which reads the position and the view.
    toolTipIndex_ = index;
    toolTipPos_ = event->globalPos();
    toolTipView_ = view;
    showToolTip(index);
    return true;
}

void ResourceItemDelegate::showToolTip(const QModelIndex& index)
{
    const QString text = index.data(Qt::ToolTipRole).toString();
    QToolTip::showText(toolTipPos_, text, toolTipView_.data());
}

} // namespace Qvx
