/*
 * Builds the row widgets, works out their order on screen and keeps the set of selected rows. A
 * row's event filter turns mouse events on its wrapped widget into selection and drag requests;
 * Selection::request applies a mode, row and options of that kind, asking ItemTree for paths and
 * subtrees. Siblings are stored in model order, and the tree's reversed flag changes how they are
 * read. Selection holds plain row pointers, so forgetRow has to run before a row is destroyed.
 */
#include "k7widgets/src/ListViewParts.h"

#include "k7widgets/src/DragAndDropWidget.h"
#include "k7widgets/src/StyleProperties.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace Qvx {

namespace {

// Returns its argument so that a layout can be created and stripped in one expression; the style's
// default margins would otherwise add gaps at every nesting level.
QBoxLayout* bareLayout(QBoxLayout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// Child rows go into childrenContainer, a sibling of selectionZone, so the "selected" property set
// on that zone stays off the children. Adding the wrapped widget to the zone's layout reparents it
// into this row, which then owns it.
ListWidget::ListWidget(
    QObject* view, QWidget* wrapped, const std::map<std::string, QVariant>& buttonProperties, QWidget* parent)
    : QFrame(parent)
    , wrappedWidget(wrapped)
{
    selectionZone = new DragAndDropWidget(wrapped, view);
    selectionZone->setObjectName(QStringLiteral("wrappedWidget_selectionZone"));
    childrenContainer = new QWidget(this);
    childrenLayout = new QVBoxLayout(childrenContainer);
    bareLayout(childrenLayout);
    auto* rowLayout = bareLayout(new QVBoxLayout(this));
    rowLayout->addWidget(selectionZone);
    rowLayout->addWidget(childrenContainer);

    auto* wrappedZone = new QFrame(selectionZone);
    wrappedZone->setObjectName(QStringLiteral("wrappedWidget_wrappedZone"));
    // The zones keep their own width; the wrapped widget takes the rest of the row.
    wrappedZone->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* zoneLayout = bareLayout(new QHBoxLayout(selectionZone));
    zoneLayout->addWidget(wrappedZone);
    zoneLayout->addWidget(wrapped);

    enabledZone = new QFrame(wrappedZone);
    enabledZone->setObjectName(QStringLiteral("wrappedWidget_enabledZone"));
    enabledZone->setAttribute(Qt::WA_Hover);
    enabledButton = new QToolButton(enabledZone);
    enabledButton->setObjectName(QStringLiteral("wrappedWidget_enabledButton"));
    enabledButton->setCheckable(true);
    enabledButton->setChecked(true);
    auto* enabledLayout = bareLayout(new QVBoxLayout(enabledZone));
    enabledLayout->addWidget(enabledButton);
    // The stretch keeps the button at the top when the wrapped widget makes the row tall.
    enabledLayout->addStretch(1);

    indentZone = new QFrame(wrappedZone);
    indentZone->setObjectName(QStringLiteral("wrappedWidget_indentZone"));
    // Hidden widgets take no room in a layout, so a new row starts without indentation or collapse
    // button.
    indentZone->hide();
    collapseButton = new QToolButton(wrappedZone);
    collapseButton->setObjectName(QStringLiteral("wrappedWidget_collapsableButton"));
    collapseButton->setCheckable(true);
    collapseButton->setChecked(true);
    collapseButton->hide();
    auto* wrappedLayout = bareLayout(new QHBoxLayout(wrappedZone));
    wrappedLayout->addWidget(enabledZone);
    wrappedLayout->addWidget(indentZone);
    auto* collapseLayout = bareLayout(new QVBoxLayout());
    collapseLayout->addWidget(collapseButton);
    collapseLayout->addStretch(1);
    wrappedLayout->addLayout(collapseLayout);

    // The filter also sees mouse events that children of the wrapped widget ignore and pass up; a
    // click that a child accepts selects nothing.
    wrapped->installEventFilter(this);
    QMap<QByteArray, QVariant> properties;
    for (const auto& [name, value] : buttonProperties)
        properties.insert(QByteArray::fromStdString(name), value);
    setStyleProperties(enabledButton, properties);
    setStyleProperties(collapseButton, properties);
}

ListWidget::~ListWidget() = default;

// The press decides the mode and the release carries it out, so letting go of Ctrl before the
// mouse button changes nothing, and a press dragged off the widget selects nothing. The result is
// false throughout, so the wrapped widget still gets its events.
bool ListWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != wrappedWidget || !isEnabled())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pendingOptions = 0;
        // The comparison is exact: pressing left while right is held reports both buttons and
        // takes the other branch.
        if (mouse->buttons() == Qt::LeftButton) {
            // Ctrl wins over Shift.
            pendingMode = mouse->modifiers() & Qt::ControlModifier ? Toggle
                : mouse->modifiers() & Qt::ShiftModifier           ? Extend
                                                                   : Replace;
            pressPosition = mouse->pos();
        } else {
            // A right press selects at once, so the row is already selected where context menus
            // open on press. Its release sends a second request, which KeepSelected turns into a
            // no-op once the row is selected.
            pendingMode = Replace;
            pendingOptions = KeepSelected;
            if (mouse->buttons() == Qt::RightButton)
                emit requestItemSelection(Replace, this, KeepSelected, mouse);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (wrappedWidget->rect().contains(mouse->pos()))
            emit requestItemSelection(pendingMode, this, pendingOptions, mouse);
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Distance is horizontal plus vertical: with a start distance of 10, a move by 6 and 4
        // qualifies. Each later move beyond it emits again.
        if (mouse->buttons() == Qt::LeftButton
            && (mouse->pos() - pressPosition).manhattanLength() >= QApplication::startDragDistance())
            emit requestItemDrag(this);
        break;
    }
    default:
        break;
    }
    return false;
}

RowNode* ItemTree::nodeOf(const ListWidget* row) const
{
    const auto it = nodes.find(row);
    return it == nodes.end() ? nullptr : it->second;
}

// The path lists child indexes from the root down, in model order. An unknown row gives an empty
// path, the same as the root's.
RowPath ItemTree::pathOf(const ListWidget* row) const
{
    const RowNode* node = nodeOf(row);
    return node ? RowTree::pathOf(node) : RowPath();
}

std::vector<int> ItemTree::displayOrder(const RowNode* node) const
{
    const int n = static_cast<int>(node->children.size());
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = reversed ? n - 1 - i : i;
    return order;
}

// Appends the node and its descendants in display order. Children are pushed last to first, so the
// first one is popped next and its whole subtree comes out before its sibling. The root has no row
// and adds nothing itself.
void ItemTree::collectSubtree(const RowNode* node, std::vector<ListWidget*>& out) const
{
    std::vector<const RowNode*> stack { node };
    while (!stack.empty()) {
        const RowNode* current = stack.back();
        stack.pop_back();
        if (current->value)
            out.push_back(current->value.get());
        const std::vector<int> order = displayOrder(current);
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            stack.push_back(current->children[*it].get());
    }
}

// The first differing level decides: when reversed, {1} comes before {0, 2}. Equal paths give
// false, as std::sort requires.
bool ItemTree::displayedBefore(const RowPath& a, const RowPath& b) const
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return reversed ? a[i] > b[i] : a[i] < b[i];
    return a.size() < b.size(); // an ancestor comes first
}

// Walks down the row's path and keeps the deepest sibling shown below it; a sibling above counts
// only while nothing has been found. For path {0, 1}, where row 0 has two children and row 1
// exists, the result is row 1, not child {0, 0}. Null when the row is unknown or has no sibling at
// any level.
ListWidget* ItemTree::neighbourOf(const ListWidget* row) const
{
    const RowPath path = pathOf(row);
    const RowNode* node = tree.root();
    ListWidget* candidate = nullptr;
    for (int i : path) {
        const int n = static_cast<int>(node->children.size());
        const int below = reversed ? i - 1 : i + 1;
        const int above = reversed ? i + 1 : i - 1;
        if (below >= 0 && below < n)
            candidate = node->children[below]->value.get();
        else if (!candidate && above >= 0 && above < n)
            candidate = node->children[above]->value.get();
        node = node->children[i].get();
    }
    return candidate;
}

Selection::Selection(ItemTree* tree, QObject* parent)
    : QObject(parent)
    , tree_(tree)
{
    selectAllAction = new QAction(tr("Select All Layers"), this);
    selectAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Limits Ctrl+A to focus in the widget holding the action or in its children.
    selectAllAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(selectAllAction, &QAction::triggered, this, &Selection::selectAll);
}

namespace {

// Tests the row's own hidden state only; a row inside a hidden container still counts as shown.
bool shownInParent(const QWidget* row)
{
    return row->isVisibleTo(row->parentWidget());
}

} // namespace

// The set answers membership and the vector keeps order; both must change together, and duplicates
// are dropped here.
void Selection::append(ListWidget* row)
{
    if (selectedSet_.insert(row).second)
        selected_.push_back(row);
}

void Selection::remove(const ListWidget* row)
{
    if (selectedSet_.erase(row) == 0)
        return;
    selected_.erase(std::find(selected_.begin(), selected_.end(), row));
}

// Leaves styledSelected_ alone, since refreshStyle needs it to find the rows to unmark.
void Selection::clear()
{
    selected_.clear();
    selectedSet_.clear();
}

// Order and duplicates in the argument do not matter.
bool Selection::equals(const std::vector<ListWidget*>& rows) const
{
    std::unordered_set<const ListWidget*> other(rows.begin(), rows.end());
    return other == selectedSet_;
}

// Uses the pointer only as a key and announces nothing. A row left in styledSelected_ would be
// dereferenced by the next refreshStyle.
void Selection::forgetRow(const ListWidget* row)
{
    remove(row);
    styledSelected_.erase(const_cast<ListWidget*>(row));
    if (anchor == row)
        anchor = nullptr; // a new row at the same address is never taken for it
}

// Changes the selection for one row and announces only real changes. Hidden rows are ignored, and
// in single selection every mode acts as Replace, so a Ctrl click cannot empty the selection.
void Selection::request(int mode, ListWidget* row, int options)
{
    if (!shownInParent(row))
        return;
    if ((options & KeepSelected) && contains(row))
        return; // a right click keeps a multiple selection
    if (singleSelection)
        mode = Replace;
    switch (mode) {
    case Toggle:
        anchor = row;
        if (contains(row))
            remove(row);
        else
            append(row);
        announce();
        break;
    case Extend: {
        const std::vector<ListWidget*> range = rangeBetween(anchor, row);
        bool changed = false;
        // The anchor's state picks the direction. With row 1 selected as anchor, Shift on row 4
        // adds 2 to 4; a Ctrl click that deselects row 3 makes it the anchor, and Shift on row 4
        // then removes 4. Rows outside the range keep their state.
        if (!anchor || !contains(anchor)) {
            for (ListWidget* r : range)
                if (contains(r)) {
                    remove(r);
                    changed = true;
                }
        } else {
            for (ListWidget* r : range)
                if (shownInParent(r) && !contains(r)) {
                    append(r);
                    changed = true;
                }
        }
        // Moves even when nothing changed, so the next Shift request starts from this row.
        anchor = row;
        if (changed)
            announce();
        break;
    }
    default:
        anchor = row;
        // With several rows selected the size test fails, and a plain click on one of them drops
        // the others.
        if (selected_.size() == 1 && selected_.front() == row)
            return;
        clear();
        append(row);
        announce();
        break;
    }
}

// Lists the rows from one end to the other in display order, both included, whichever end was
// clicked first; hidden rows are in it too. Example, not reversed: from {0, 1} to {2, 0}, where
// row 0 has three children, it gives {0, 1}, {0, 2}, {1}, {2}, {2, 0}. The shared start of both
// paths is stripped first, leaving common as their deepest shared node.
std::vector<ListWidget*> Selection::rangeBetween(const ListWidget* from, ListWidget* row) const
{
    RowPath a = from ? tree_->pathOf(from) : RowPath();
    RowPath b = tree_->pathOf(row);
    const RowNode* common = tree_->tree.root();
    while (!a.empty() && !b.empty() && a.front() == b.front()) {
        common = common->children[a.front()].get();
        a.pop_front();
        b.pop_front();
    }
    std::vector<ListWidget*> range;
    if (a.empty() && b.empty()) {
        range.push_back(row);
        return range;
    }
    const bool reversed = tree_->reversed;
    auto shownAbove = [reversed](int sibling, int index) { return reversed ? sibling > index : sibling < index; };
    // Down a path from `node`: at each level the siblings shown above the path's node with their
    // descendants, then the node itself.
    auto downTo = [&](const RowNode* node, const RowPath& path, bool includeFirstLevelAbove) {
        bool first = true;
        for (int index : path) {
            if (!first || includeFirstLevelAbove)
                for (int sibling : tree_->displayOrder(node))
                    if (shownAbove(sibling, index))
                        tree_->collectSubtree(node->children[sibling].get(), range);
            node = node->children[index].get();
            range.push_back(node->value.get());
            first = false;
        }
    };
    // One end is an ancestor of the other. The range runs from it down to the descendant,
    // including the first-level siblings above the path, which nothing else has collected.
    if (a.empty() || b.empty()) {
        if (common->value)
            range.push_back(common->value.get());
        downTo(common, a.empty() ? b : a, true);
        return range;
    }
    // The front indexes differ here, because the loop above strips equal ones.
    const bool aUpper = reversed ? a.front() > b.front() : a.front() < b.front();
    const RowPath& upper = aUpper ? a : b;
    const RowPath& lower = aUpper ? b : a;
    // The upper path: its last node with its descendants, then, from the deepest level up, the siblings
    // shown below the path's node.
    std::vector<const RowNode*> upperNodes;
    const RowNode* node = common;
    for (int index : upper) {
        upperNodes.push_back(node);
        node = node->children[index].get();
    }
    tree_->collectSubtree(node, range);
    // Stops before level 0, whose siblings are bounded by the lower path as well and are collected
    // next. A path of three indexes visits levels 2 and 1.
    for (std::size_t level = upper.size(); level-- > 1;) {
        const RowNode* parent = upperNodes[level];
        for (int sibling : tree_->displayOrder(parent))
            if (shownAbove(upper[level], sibling))
                tree_->collectSubtree(parent->children[sibling].get(), range);
    }
    for (int sibling : tree_->displayOrder(common))
        if (shownAbove(upper.front(), sibling) && shownAbove(sibling, lower.front()))
            tree_->collectSubtree(common->children[sibling].get(), range);
    // False, because the siblings between the two branches are already in the range; the lower
    // row's ancestors below common are added on the way down.
    downTo(common, lower, false);
    return range;
}

// Replaces the selection with every row not hidden itself, at all depths, and leaves the anchor
// where it was.
void Selection::selectAll()
{
    if (singleSelection)
        return;
    std::vector<ListWidget*> candidates;
    RowTree::forEachDescendant(tree_->tree.root(), [&](RowNode* node, int) {
        if (shownInParent(node->value.get()))
            candidates.push_back(node->value.get());
    });
    if (equals(candidates))
        return;
    clear();
    for (ListWidget* row : candidates)
        append(row);
    announce();
}

// Reorders selected_ in place and returns a reference to it, so later selection changes alter what
// the caller sees. Each path is computed once, before sorting, rather than in every comparison.
const std::vector<ListWidget*>& Selection::sorted()
{
    std::vector<std::pair<RowPath, ListWidget*>> keyed;
    keyed.reserve(selected_.size());
    for (ListWidget* row : selected_)
        keyed.emplace_back(tree_->pathOf(row), row);
    std::sort(keyed.begin(), keyed.end(),
        [this](const auto& x, const auto& y) { return tree_->displayedBefore(x.first, y.first); });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        selected_[i] = keyed[i].second;
    return selected_;
}

// Compares the selection with the rows already marked: going from rows 1 and 2 to rows 2 and 3
// unmarks 1, marks 3 and leaves 2 untouched.
void Selection::refreshStyle()
{
    // Only rows whose state changed are touched, so a click costs the same in a long list.
    for (auto it = styledSelected_.begin(); it != styledSelected_.end();) {
        if (!contains(*it)) {
            setStyleProperty((*it)->selectionZone, "selected", false);
            it = styledSelected_.erase(it);
        } else {
            ++it;
        }
    }
    for (ListWidget* row : selected_)
        if (styledSelected_.insert(row).second)
            setStyleProperty(row->selectionZone, "selected", true);
}

ResizeEventFilter::ResizeEventFilter(QWidget* target, QObject* parent)
    : QObject(parent)
    , target_(target)
{
}

// Copies the watched widget's height to the target. Qt delivers the resize event after the
// geometry changed, so height() is already the new one. Install it on widgets only, because the
// cast is unchecked.
bool ResizeEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        target_->setFixedHeight(static_cast<QWidget*>(watched)->height());
    return false;
}

} // namespace Qvx
