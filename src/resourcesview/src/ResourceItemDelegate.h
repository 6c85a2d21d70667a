#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStyledItemDelegate>

namespace Qvx {

// The delegate of a resource list view: it remembers where the last tool tip was opened, so that the view
// can show the row's tool tip again, at the same place, when the row's data change (a preview that arrives
// after the tool tip opened). Painting is QStyledItemDelegate's. GUI thread only.
class ResourceItemDelegate : public QStyledItemDelegate
{
public:
    explicit ResourceItemDelegate(QObject* parent = nullptr);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    // The index's tool tip at the last tool-tip position; an empty text hides the tool tip.
    void showToolTip(const QModelIndex& index);

    // Valid from a tool-tip event on the view until the pointer leaves it.
    QModelIndex toolTipIndex() const { return toolTipIndex_; }
    void resetToolTipIndex() { toolTipIndex_ = QPersistentModelIndex(); }

private:
    QPersistentModelIndex toolTipIndex_;
    QPoint toolTipPos_;
    QPointer<QWidget> toolTipView_;
};

} // namespace Qvx
