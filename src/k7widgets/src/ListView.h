#pragma once

#include <QModelIndex>
#include <QScrollArea>
#include <functional>
#include <vector>

class QAbstractItemModel;

namespace Qvx {

class DragAndDropDelegate;
class ListViewItemDelegate;

// A scroll area showing one real widget per row of an item model, nested for tree models. Each row wraps the
// delegate's widget and adds an enabled (visibility) button, an indentation and a collapse button at its
// left; rows are selected by plain, Ctrl and Shift clicks, Ctrl+A and callers; the enabled buttons flip by a
// drag down their column. Call setItemDelegate before setModel. GUI thread only.
class ListView : public QScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int indentLength READ indentLength WRITE setIndentLength)

public:
    enum Option
    {
        FitToContents = 1, // no vertical scroll bar: the height follows the rows
        ReversedOrder = 2, // rows inserted afterwards show model row 0 at the bottom of its level
        HideEnabledZones = 4,
        SingleSelection = 8,
    };

    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    void setItemDelegate(ListViewItemDelegate* delegate);
    void setDragAndDropDelegate(DragAndDropDelegate* delegate);
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;

    void setOptions(int options);
    int options() const;
    int indentLength() const;
    void setIndentLength(int length);

    // The scroll area's own widget (the root frame holding the rows) stays reachable.
    using QScrollArea::widget;
    // The wrapped widget of the row of `index`; null when no row has that index.
    QWidget* widget(const QModelIndex& index) const;
    // The model index of the row holding `widget`; invalid outside every row.
    QModelIndex indexOf(QWidget* widget) const;
    // Every row's wrapped widget, each row before its child rows, siblings in model row order.
    void forEachWidget(const std::function<void(QWidget*)>& function) const;

    // The wrapped widgets of the selected rows, in display order.
    std::vector<QWidget*> selection() const;
    // Select the rows of the indexes or widgets; false, and nothing announced, when the selection stays.
    bool setSelection(const std::vector<QModelIndex>& indexes);
    bool setSelection(const std::vector<QWidget*>& widgets);

signals:
    void selectionChanged(std::vector<QWidget*> selection);

private:
    class Impl_;
    Impl_* impl_ = nullptr;
};

} // namespace Qvx

Q_DECLARE_METATYPE(std::vector<QWidget*>)
