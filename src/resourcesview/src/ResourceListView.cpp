/*
 * Connects the delegate's remembered tool tip to the events of the view: dataChanged() shows it
 * again for its row, and leaveEvent() forgets it.
 */
#include "resourcesview/src/ResourceListView.h"

#include "resourcesview/src/ResourceItemDelegate.h"

#include <QEvent>

namespace Qvx {

ResourceListView::ResourceListView(QWidget* parent)
    : QListView(parent)
    , delegate_(std::make_unique<ResourceItemDelegate>())
{
    // The view does not take ownership of a delegate, so delegate_ keeps it.
    setItemDelegate(delegate_.get());
}

ResourceListView::~ResourceListView()
{
    // The view must not paint with a deleted delegate while it goes.
    setItemDelegate(nullptr);
}

ResourceItemDelegate* ResourceListView::resourceDelegate() const
{
    return delegate_.get();
}

void ResourceListView::leaveEvent(QEvent* event)
{
    delegate_->resetToolTipIndex();
    QWidget::leaveEvent(event);
}

void ResourceListView::dataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // A preview update reports one row with the tool-tip role and passes. A new size hint does
    // not, even in a list of one row, because it reports Qt::SizeHintRole alone.
    const QModelIndex shown = delegate_->toolTipIndex();
    if (topLeft == bottomRight && roles.contains(Qt::ToolTipRole) && shown.isValid() && shown == topLeft)
        delegate_->showToolTip(topLeft);
    QListView::dataChanged(topLeft, bottomRight, roles);
}

QItemSelectionModel::SelectionFlags ResourceListView::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
{
    Q_UNUSED(index)
    if (event && event->type() == QEvent::MouseButtonRelease)
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}

} // namespace Qvx
