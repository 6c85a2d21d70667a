#pragma once

// The inner pieces of ListView: the row widget, the item tree around it and the selection. Only ListView.cpp
// and the tests use them.

#include "k7widgets/src/Tree.h"

#include <QFrame>
#include <QModelIndex>
#include <QPoint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

class QAction;
class QMouseEvent;
class QToolButton;
class QVBoxLayout;

namespace Qvx {

class DragAndDropWidget;

enum SelectionMode
{
    Replace = 0,
    Toggle = 1,
    Extend = 2
};
enum SelectionOption
{
    KeepSelected = 1
};

// One row: the delegate's widget with, to its left, the enabled zone and button, the indentation and the
// collapse button; the child rows sit in a container below.
class ListWidget : public QFrame
{
    Q_OBJECT

public:
    ListWidget(QObject* view, QWidget* wrapped, const std::map<std::string, QVariant>& buttonProperties,
        QWidget* parent = nullptr);
    ~ListWidget() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QVBoxLayout* childrenLayout = nullptr;
    QWidget* childrenContainer = nullptr;
    DragAndDropWidget* selectionZone = nullptr;
    QFrame* enabledZone = nullptr;
    QToolButton* enabledButton = nullptr;
    QFrame* indentZone = nullptr;
    QToolButton* collapseButton = nullptr;
    QWidget* wrappedWidget = nullptr;
    int pendingMode = Replace;
    int pendingOptions = 0;
    QPoint pressPosition;

signals:
    void requestItemSelection(int mode, Qvx::ListWidget* row, int options, const QMouseEvent* event);
    void requestItemDrag(Qvx::ListWidget* row);
};

using RowTree = Tree<std::unique_ptr<ListWidget>>;
using RowNode = RowTree::Node;
using RowPath = RowTree::Path;

// The tree of rows with what the view keeps around its root, and a map from each row to its node, so that
// a click finds its row's place without walking the tree.
struct ItemTree
{
    RowTree tree;
    bool reversed = false;
    QVBoxLayout* topLevelLayout = nullptr;
    std::unordered_map<const ListWidget*, RowNode*> nodes;

    RowNode* nodeOf(const ListWidget* row) const;
    RowPath pathOf(const ListWidget* row) const;
    // The child indexes of `node` in display order.
    std::vector<int> displayOrder(const RowNode* node) const;
    // `node`'s row (unless the root) and all its descendants, in display order.
    void collectSubtree(const RowNode* node, std::vector<ListWidget*>& out) const;
    // Whether `a` is shown before `b`.
    bool displayedBefore(const RowPath& a, const RowPath& b) const;
    // The row that takes over the selection when `row` goes; null when none.
    ListWidget* neighbourOf(const ListWidget* row) const;
};

// The selected rows, the anchor of Shift clicks and the select-all action.
class Selection : public QObject
{
    Q_OBJECT

public:
    Selection(ItemTree* tree, QObject* parent);

    void request(int mode, ListWidget* row, int options);
    // Every row from `anchor` to `row`, both included, in display order, hidden rows too.
    std::vector<ListWidget*> rangeBetween(const ListWidget* anchor, ListWidget* row) const;
    void selectAll();
    // Sorts the stored rows into display order and returns them.
    const std::vector<ListWidget*>& sorted();
    bool contains(const ListWidget* row) const { return selectedSet_.count(row) != 0; }
    bool isEmpty() const { return selected_.empty(); }
    std::size_t size() const { return selected_.size(); }
    void append(ListWidget* row);
    void remove(const ListWidget* row);
    void clear();
    // Same rows in any order.
    bool equals(const std::vector<ListWidget*>& rows) const;
    void announce() { emit selectionChanged(); }
    // Sets "selected" on the rows whose state changed since the last call.
    void refreshStyle();
    // A row is going: it leaves the selection, the style bookkeeping and the anchor.
    void forgetRow(const ListWidget* row);
    const ItemTree& tree() const { return *tree_; }

    const ListWidget* anchor = nullptr; // compared by address only
    bool singleSelection = false;
    QAction* selectAllAction = nullptr;

signals:
    void selectionChanged();

private:
    ItemTree* tree_;
    std::vector<ListWidget*> selected_;
    std::unordered_set<const ListWidget*> selectedSet_;
    std::unordered_set<ListWidget*> styledSelected_; // rows whose "selected" property is true
};

// Keeps the target's fixed height equal to the watched widget's height.
class ResizeEventFilter : public QObject
{
    Q_OBJECT

public:
    ResizeEventFilter(QWidget* target, QObject* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* target_;
};

} // namespace Qvx
