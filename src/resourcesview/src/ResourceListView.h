#pragma once

#include <QListView>
#include <memory>

namespace Qvx {

class ResourceItemDelegate;

// The thumbnail grid of a resource list model. An open tool tip follows its row: when that one row reports
// a change of its tool tip (its preview arrived), the tool tip is shown again at the same place; leaving the
// view ends that. Clicks and keys always select the current item alone, whatever the modifiers, and a mouse
// release never changes the selection. View mode, sizes and drag are the owner's. GUI thread only.
class ResourceListView : public QListView
{
    Q_OBJECT

public:
    explicit ResourceListView(QWidget* parent = nullptr);
    ~ResourceListView() override;

    ResourceItemDelegate* resourceDelegate() const;

protected:
    void leaveEvent(QEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
        const QVector<int>& roles = QVector<int>()) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;

private:
    std::unique_ptr<ResourceItemDelegate> delegate_;
};

} // namespace Qvx
