/*
 * Supplies a small in-memory tree that feeds a list view and also acts as its row delegate. Tests
 * change the tree through methods that wrap each edit in Qt's begin and end calls, so an attached
 * view and the optional model tester see a consistent sequence. An index carries its parent's
 * node, and the row number picks the child from there. Calls made by the view in the other
 * direction are appended to public lists, which tests compare with the expected order.
 */
#pragma once

#include "k7widgets/src/DragAndDropWidget.h"
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/ListViewModel.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace Qvx::test {

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << list.join(QStringLiteral(", ")).toStdString();
}
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << text.toStdString();
}

// A tree model that is its own row delegate, as the application's list models are. Every row shows a
// label with its name; the delegate calls are recorded.
class TreeModel : public ListViewModel, public ListViewItemDelegate
{
public:
    // One row of the tree. A parent owns its children, and the back pointer is null in the root
    // alone. A QVariant left unset is returned as invalid by data(), which is how a test leaves a
    // role missing.
    struct Node
    {
        QString name;
        QVariant enabled;
        QVariant rowEnabled;
        QVariant highlighted;
        QVariant defaultColor;
        QVariant dimmed;
        QVariant collapse;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;

        // A linear search among the siblings, so it stays right after any insertion or move. It
        // must not be called on the root, which has no parent to search.
        int row() const
        {
            for (std::size_t i = 0; i < parent->children.size(); ++i)
                if (parent->children[i].get() == this)
                    return static_cast<int>(i);
            return -1;
        }
    };

    TreeModel()
        : tester_(nullptr)
    {
        root_.name = QStringLiteral("root");
    }
    // Checks the model's consistency from now on.
    void startTester()
    {
        // In Fatal mode the first inconsistency ends the test program, so a test that sends bad
        // indexes has to call stopTester() first.
        tester_
            = std::make_unique<QAbstractItemModelTester>(this, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void stopTester() { tester_.reset(); }
    // A top-level index whatever the model holds.
    QModelIndex topLevelIndex(int row) const { return createIndex(row, 0, const_cast<Node*>(&root_)); }

    // The internal pointer is the parent's node, not the row's own: for A1 it is A, and row 1
    // selects A->children[1]. An invalid index stands for the root. The row is not range-checked
    // here.
    Node* nodeOf(const QModelIndex& index) const
    {
        if (!index.isValid())
            return const_cast<Node*>(&root_);
        return static_cast<Node*>(index.internalPointer())->children[index.row()].get();
    }
    QModelIndex indexOf(const Node* node) const
    {
        return node == &root_ ? QModelIndex() : createIndex(node->row(), 0, node->parent);
    }
    // Descends one level per number: {0, 1, 0} goes through A and A1 to A10. An empty path gives
    // the invalid root index, and so does a last step that is out of range.
    QModelIndex at(std::initializer_list<int> path) const
    {
        QModelIndex index;
        for (int r : path)
            index = this->index(r, 0, index);
        return index;
    }

    // Rows named "<prefix>0" ... under `parent`, at `row`.
    void insert(const QModelIndex& parent, int row, const QStringList& names)
    {
        Node* p = nodeOf(parent);
        // The last row is inclusive: two names at row 0 announce rows 0 to 1. An empty list would
        // announce a range that ends before it starts, so at least one name is needed.
        beginInsertRows(parent, row, row + names.size() - 1);
        for (int i = 0; i < names.size(); ++i) {
            auto node = std::make_unique<Node>();
            node->name = names[i];
            node->parent = p;
            p->children.insert(p->children.begin() + row + i, std::move(node));
        }
        endInsertRows();
    }
    void remove(const QModelIndex& parent, int first, int last)
    {
        Node* p = nodeOf(parent);
        beginRemoveRows(parent, first, last);
        p->children.erase(p->children.begin() + first, p->children.begin() + last + 1);
        endRemoveRows();
    }
    // Qt's convention: `destinationRow` counts before the removal.
    void move(const QModelIndex& parent, int first, int last, const QModelIndex& destination, int destinationRow)
    {
        Node* from = nodeOf(parent);
        Node* to = nodeOf(destination);
        // Qt refuses a move into the moved range itself or below it. Nothing has changed by then,
        // and endMoveRows() must not follow a refused begin.
        if (!beginMoveRows(parent, first, last, destination, destinationRow))
            return;
        std::vector<std::unique_ptr<Node>> moving;
        for (int i = first; i <= last; ++i)
            moving.push_back(std::move(from->children[i]));
        from->children.erase(from->children.begin() + first, from->children.begin() + last + 1);
        int target = destinationRow;
        // The erase has shifted the rows behind the gap. Moving row 0 to destination 3 inserts at
        // 3 - 1 = 2, while a move up or to another parent needs no correction.
        if (from == to && destinationRow > last)
            target -= last - first + 1;
        for (std::size_t k = 0; k < moving.size(); ++k) {
            // Must precede the insertion, which empties moving[k].
            moving[k]->parent = to;
            to->children.insert(to->children.begin() + target + static_cast<int>(k), std::move(moving[k]));
        }
        endMoveRows();
    }
    // With `announce` false the value is stored silently, so a test can emit dataChanged itself
    // with a role list of its choice.
    void setRole(const QModelIndex& index, int role, const QVariant& value, bool announce = true)
    {
        Node* node = nodeOf(index);
        field(node, role) = value;
        if (announce)
            emit dataChanged(index, index, { role });
    }
    void reset(const std::function<void(Node*)>& build)
    {
        beginResetModel();
        root_.children.clear();
        // The builder should use add(), which sends no signals; insert() would nest its own
        // announcements inside the reset.
        build(&root_);
        endResetModel();
    }
    static Node* add(Node* parent, const QString& name)
    {
        auto node = std::make_unique<Node>();
        node->name = name;
        node->parent = parent;
        parent->children.push_back(std::move(node));
        return parent->children.back().get();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (column != 0 || row < 0 || row >= rowCount(parent))
            return QModelIndex();
        return createIndex(row, 0, nodeOf(parent));
    }
    QModelIndex parent(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return QModelIndex();
        // The stored pointer already is the parent's node, so it just needs turning into an index.
        return indexOf(static_cast<Node*>(index.internalPointer()));
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.column() > 0)
            return 0;
        return static_cast<int>(nodeOf(parent)->children.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        Node* node = nodeOf(index);
        if (role == Qt::DisplayRole)
            return node->name;
        // Depends on the view's roles being numbered without gaps between these two ends.
        if (role >= EnabledRole && role <= CollapseStateRole)
            return field(node, role);
        return QVariant();
    }

    QWidget* createWidget(const QModelIndex& index) override
    {
        auto* label = new QLabel(nodeOf(index)->name);
        label->setFixedHeight(rowHeight);
        label->setObjectName(nodeOf(index)->name);
        return label;
    }
    void initWidget(QWidget* widget, const QModelIndex&) override { initialised.push_back(widget); }
    std::map<std::string, QVariant> buttonStyleProperties() override
    {
        return { { "rowKind", QStringLiteral("test") } };
    }
    void setCollapsed(const QModelIndex& index, bool collapsed) override
    {
        collapses.emplace_back(nodeOf(index)->name, collapsed);
        // The view learns of the new state through dataChanged, so a click on the collapse button
        // makes the full round trip through the model.
        setRole(index, CollapseStateRole, collapsed ? Collapsed : Expanded);
    }
    void beginEnabledToggle(const QModelIndex& index) override { toggles.push_back("begin " + nodeOf(index)->name); }
    void applyEnabledToggle(const QModelIndex& index) override { toggles.push_back("apply " + nodeOf(index)->name); }
    void endEnabledToggle() override { toggles.push_back(QStringLiteral("end")); }
    void itemClicked(QWidget* widget, const QMouseEvent*, int state) override
    {
        clicks.emplace_back(widget->objectName(), state);
    }

    int rowHeight = 24;
    std::vector<QWidget*> initialised;
    std::vector<std::pair<QString, bool>> collapses;
    QStringList toggles;
    std::vector<std::pair<QString, int>> clicks;

private:
    // Returns a reference so that data() can read and setRole() can write through one mapping. A
    // role not listed lands on the collapse state.
    static QVariant& field(Node* node, int role)
    {
        switch (role) {
        case EnabledRole:
            return node->enabled;
        case RowEnabledRole:
            return node->rowEnabled;
        case HighlightedRole:
            return node->highlighted;
        case DefaultColorRole:
            return node->defaultColor;
        case DimmedColorRole:
            return node->dimmed;
        default:
            return node->collapse;
        }
    }

    Node root_;
    // Declared after the root so that it is destroyed first, while the nodes still exist.
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

// The names of the rows' wrapped widgets.
inline QStringList names(const std::vector<QWidget*>& widgets)
{
    QStringList out;
    for (QWidget* w : widgets)
        out << w->objectName();
    return out;
}

} // namespace Qvx::test
