/*
 * Shows an item model as real widgets: each model row becomes a ListWidget, held in a tree of the
 * model's shape and placed in its parent row's layout. Model signals drive the private class,
 * which finds nodes by their path of row numbers and inserts, moves or erases rows to match. The
 * item delegate creates the inner widgets and hears about clicks, collapsing and enabled toggles,
 * while Selection keeps the chosen rows. The delegate has to be set before the model, because rows
 * are built only when both are present.
 */
#include "k7widgets/src/ListView.h"

#include "k7widgets/src/DragAndDropWidget.h"
#include "k7widgets/src/ListViewModel.h"
#include "k7widgets/src/ListViewParts.h"
#include "k7widgets/src/ScrollAreaTarget.h"
#include "k7widgets/src/Style.h"
#include "k7widgets/src/StyleProperties.h"
#include "k7widgets/src/WidgetResources.h"
#include "log/src/LogManager.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Widgets");
    return name;
}

// Walks up to the root, adding each row number in front: child 1 of top-level row 3 gives {3, 1}.
// An invalid index gives the empty path, which stands for the tree's root.
RowPath pathOfIndex(QModelIndex index)
{
    RowPath path;
    for (; index.isValid(); index = index.parent())
        path.push_front(index.row());
    return path;
}

} // namespace

// Also serves as the context object of the model and row connections, so they end when it is
// deleted.
class ListView::Impl_ : public QObject
{
public:
    explicit Impl_(ListView* owner)
        : view(owner)
        , indentLength(Style::layoutSpacing())
        , selection(new Selection(&items, this))
    {
    }

    ListView* view;
    QVBoxLayout* contentLayout = nullptr;
    // Declared before `selection`, which is given its address during construction.
    ItemTree items;
    // Not deleted by the view. While it is null no rows are built and clicks are not reported.
    ListViewItemDelegate* delegate = nullptr;
    // Not owned; the guarded pointer turns null when the model is destroyed elsewhere.
    QPointer<QAbstractItemModel> model;
    // True from a left press on an enabled zone or button until the release; meanwhile moves carry
    // the toggle to other rows.
    bool toggleActive = false;
    // The press hit a zone rather than a button: nothing is toggled until the mouse moves.
    bool armedOnZone = false;
    int indentLength;
    ResizeEventFilter* resizeFilter = nullptr;
    int options = 0;
    Selection* selection;
    DragAndDropDelegate* dropDelegate = nullptr;
    DragAndDropWidget* bottomDropZone = nullptr;
    QWidget* filler = nullptr;
    QFrame* contentWidget = nullptr;
    ScrollAreaTarget* scrollTarget = nullptr;

    // The row of `index`, or null (with a warning) when the tree holds no row at its path.
    ListWidget* rowAt(const QModelIndex& index, const char* what) const
    {
        // An invalid index finds the root node, which carries no row, so the answer is null
        // without a warning.
        RowNode* node = nodeAt(index, what);
        return node ? node->value.get() : nullptr;
    }
    RowNode* nodeAt(const QModelIndex& index, const char* what) const
    {
        // Casts the const away so that const lookups can hand out nodes that callers may change.
        RowNode* node = const_cast<ItemTree&>(items).tree.nodeAt(pathOfIndex(index));
        if (!node)
            logWarning(channel(), QStringLiteral("List view: %1 names a row the view does not hold").arg(what));
        return node;
    }
    QVBoxLayout* layoutOf(RowNode* node) const
    {
        // The root is the one node without a row; its children go into the view's own top-level
        // layout.
        return node->value ? node->value->childrenLayout : items.topLevelLayout;
    }
    int layoutPosition(RowNode* parent, int treeIndex) const
    {
        // Call it before the new node enters the tree, since it counts the existing children.
        // Reversed with 3 children, tree index 0 goes to layout position 3, the bottom, and index
        // 3 to position 0.
        return items.reversed ? static_cast<int>(parent->children.size()) - treeIndex : treeIndex;
    }
    QModelIndex modelIndex(const QModelIndex& parent, int row) const { return model->index(row, 0, parent); }

    void clearRows()
    {
        // Noted up front because the rows are deselected first, while the announcement has to wait
        // until they are gone.
        const bool hadSelection = !selection->isEmpty();
        selection->clear();
        selection->refreshStyle();
        // The anchor points at a row that is about to be deleted.
        selection->anchor = nullptr;
        RowNode* root = items.tree.root();
        // Erasing from the end avoids shifting the remaining siblings each time.
        while (!root->children.empty())
            eraseNode(root, static_cast<int>(root->children.size()) - 1);
        if (hadSelection)
            selection->announce();
    }

    // The descendants and the node itself are dropped from the selection and the lookup table
    // first, because erasing the child deletes their widgets. forEachDescendant leaves out the
    // node it starts from, hence the separate call.
    void eraseNode(RowNode* parent, int index)
    {
        RowTree::forEachDescendant(parent->children[index].get(), [this](RowNode* node, int) { forget(node); });
        forget(parent->children[index].get());
        items.tree.eraseChild(parent, index);
    }
    void forget(RowNode* node)
    {
        selection->forgetRow(node->value.get());
        items.nodes.erase(node->value.get());
    }

    // Expects an empty tree, so clearRows has to run before it.
    void rebuild()
    {
        if (!model || !delegate)
            return;
        // A work list instead of recursion. A parent's rows are all inserted before any of them is
        // taken from the stack, so a row always exists by the time its children are added.
        std::vector<QModelIndex> stack { QModelIndex() };
        while (!stack.empty()) {
            const QModelIndex parent = stack.back();
            stack.pop_back();
            const int count = model->rowCount(parent);
            for (int r = 0; r < count; ++r) {
                const QModelIndex index = modelIndex(parent, r);
                stack.push_back(index);
                if (insertRow(parent, r))
                    applyRoles(index, {});
            }
            // Has to follow the insertion of the children: it sets their visibility and enables
            // the collapse button only if there are any.
            refreshCollapseState(parent);
        }
    }

    // Returns false, changing nothing, when the parent has no node or `r` lies outside 0 to the
    // child count; `r` equal to the count appends.
    bool insertRow(const QModelIndex& parent, int r)
    {
        RowNode* parentNode = nodeAt(parent, "an inserted row's parent");
        if (!parentNode || r < 0 || r > static_cast<int>(parentNode->children.size()))
            return false;
        const QModelIndex index = modelIndex(parent, r);
        QWidget* wrapped = delegate->createWidget(index);
        auto row = std::make_unique<ListWidget>(this, wrapped, delegate->buttonStyleProperties());
        ListWidget* raw = row.get();
        raw->selectionZone->setDelegate(dropDelegate);
        connect(raw, &ListWidget::requestItemSelection, selection,
            [this](int mode, ListWidget* w, int opts, const QMouseEvent*) { selection->request(mode, w, opts); });
        connect(raw->selectionZone, &DragAndDropWidget::onAcceptedDrag, this, &Impl_::onAcceptedDrag);
        // Connected after the selection's handler and therefore called after it: the delegate is
        // told the state the click has led to.
        connect(raw, &ListWidget::requestItemSelection, this,
            [this](int mode, ListWidget* w, int, const QMouseEvent* event) { notifyClicked(mode, w, event); });
        // The layout goes first because layoutPosition relies on the child count before the
        // insertion.
        layoutOf(parentNode)->insertWidget(layoutPosition(parentNode, r), raw, 0);
        RowNode* node = items.tree.insertChild(parentNode, r, std::move(row));
        items.nodes[raw] = node;
        // Runs once the row is in the tree and the table, so lookups by this index already find
        // it.
        delegate->initWidget(wrapped, index);
        // Checked means expanded, hence the negation. The index is worked out at each toggle,
        // since the row may have moved since it was created. Setting the button from the model
        // also arrives here and hands the delegate the state the model just gave.
        connect(raw->collapseButton, &QToolButton::toggled, this, [this, raw](bool checked) {
            const QModelIndex at = indexOf(raw);
            if (at.isValid())
                delegate->setCollapsed(at, !checked);
        });
        // Both are watched because eventFilter treats a press on the zone differently from one on
        // the button.
        raw->enabledZone->installEventFilter(this);
        raw->enabledButton->installEventFilter(this);
        raw->enabledZone->setVisible(!(options & HideEnabledZones));
        updateIndentation(node);
        updateParentDisabled(node);
        raw->show();
        return true;
    }

    void updateIndentation(RowNode* node)
    {
        // A node with depthOf 1 gets no indent zone; with depthOf 3 and an indent length of 8 the
        // zone is 2 * 8 = 16 wide.
        const int depth = RowTree::depthOf(node) - 1;
        QFrame* zone = node->value->indentZone;
        zone->setVisible(depth > 0);
        if (depth > 0)
            zone->setFixedWidth(depth * indentLength);
    }

    static bool anyAncestorDisabled(const RowNode* node)
    {
        // Starts at the parent, so the row's own button does not count, and stops at the root,
        // which has no row.
        for (const RowNode* a = node->parent; a && a->value; a = a->parent)
            if (!a->value->enabledButton->isChecked())
                return true;
        return false;
    }
    static void updateParentDisabled(RowNode* node)
    {
        setStyleProperty(node->value->enabledButton, "parentDisabled", anyAncestorDisabled(node));
    }
    void refreshParentDisabled(const QModelIndex& index)
    {
        // Only the descendants are updated; a row's own button does not affect its own mark.
        if (RowNode* node = nodeAt(index, "a parent-disabled refresh"))
            RowTree::forEachDescendant(node, [](RowNode* d, int) { updateParentDisabled(d); });
    }

    void applyRoles(const QModelIndex& index, const QVector<int>& roles)
    {
        // In Qt an empty role list means that anything may have changed, so the whole range of
        // view roles is read again.
        if (roles.isEmpty()) {
            for (int role = ListViewModel::EnabledRole; role <= ListViewModel::CollapseStateRole; ++role)
                applyRole(index, role);
        } else {
            for (int role : roles)
                applyRole(index, role);
        }
    }

    void applyRole(const QModelIndex& index, int role)
    {
        // Roles outside the view's own range, such as Qt's display role, have no effect here.
        if (role < ListViewModel::EnabledRole || role > ListViewModel::CollapseStateRole)
            return;
        RowNode* node = nodeAt(index, "a data change");
        if (!node || !node->value)
            return;
        ListWidget* row = node->value.get();
        const QVariant value = model->data(index, role);
        // A role the model does not answer leaves the widget as it is. The dimmed mark is the
        // exception: an invalid value reads as false and clears it.
        if (!value.isValid() && role != ListViewModel::DimmedColorRole)
            return;
        switch (role) {
        case ListViewModel::EnabledRole:
            row->enabledButton->setChecked(value.toBool());
            // Enabling or disabling a row changes the mark of everything below it.
            RowTree::forEachDescendant(node, [](RowNode* d, int) { updateParentDisabled(d); });
            break;
        case ListViewModel::RowEnabledRole:
            row->setEnabled(value.toBool());
            break;
        case ListViewModel::HighlightedRole:
            setStyleProperty(row->selectionZone, "highlighted", value.toBool());
            break;
        case ListViewModel::DefaultColorRole:
            setStyleProperty(row->enabledZone, "defaultColor", value.toInt());
            break;
        case ListViewModel::DimmedColorRole:
            setStyleProperty(row->enabledZone, "dimmedColor", value.toBool());
            break;
        // The collapse state is handled here. A row that is not collapsible loses its button, and
        // the visibility of its children is left alone.
        default: {
            const int state = value.toInt();
            row->collapseButton->setVisible(state != ListViewModel::NotCollapsible);
            if (state == ListViewModel::NotCollapsible)
                break;
            row->collapseButton->setChecked(state == ListViewModel::Expanded);
            // Without children there is nothing to fold, so the button stays visible but cannot be
            // pressed.
            row->collapseButton->setEnabled(!node->children.empty());
            for (auto& child : node->children)
                child->value->setVisible(state != ListViewModel::Collapsed);
            break;
        }
        }
    }

    // Run after each change to a parent's children, since the button and the children's visibility
    // depend on them. The root has no collapse state and is skipped.
    void refreshCollapseState(const QModelIndex& index)
    {
        if (index.isValid())
            applyRole(index, ListViewModel::CollapseStateRole);
    }

    QModelIndex indexOf(QWidget* widget) const
    {
        ListWidget* row = nullptr;
        // Climbs from any inner widget to the nearest enclosing row.
        for (QWidget* w = widget; w && !row; w = w->parentWidget())
            row = qobject_cast<ListWidget*>(w);
        // The table check rejects a row that belongs to another list view.
        if (!row || !model || !items.nodeOf(row))
            return QModelIndex();
        QModelIndex index;
        // Goes down from the root, turning each row number of the path into a model index.
        for (int r : items.pathOf(row))
            index = model->index(r, 0, index);
        return index;
    }

    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
    {
        for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
            applyRoles(model->index(r, 0, topLeft.parent()), roles);
    }

    // Rows go in by ascending number, so each position exists when it is needed. insertRow shows
    // every new row; the final refresh hides them again when the parent is collapsed.
    void onRowsInserted(const QModelIndex& parent, int first, int last)
    {
        for (int r = first; r <= last; ++r)
            if (insertRow(parent, r))
                applyRoles(modelIndex(parent, r), {});
        refreshCollapseState(parent);
    }

    void onRowsRemoved(const QModelIndex& parent, int first, int last)
    {
        RowNode* parentNode = nodeAt(parent, "a removal");
        if (!parentNode)
            return;
        for (int i = first; i <= last; ++i) {
            // The index stays at `first`, because each erase moves the next sibling into its
            // place: removing 2 to 4 erases index 2 three times.
            if (first >= static_cast<int>(parentNode->children.size())) {
                logWarning(channel(), QStringLiteral("List view: a removal names rows the view does not hold"));
                break;
            }
            ListWidget* row = parentNode->children[first]->value.get();
            std::vector<ListWidget*> going;
            items.collectSubtree(parentNode->children[first].get(), going);
            for (ListWidget* g : going)
                selection->remove(g);
            // If nothing is selected once the subtree's rows have left the selection, a neighbour
            // takes over. It is looked up before the erase, as the search starts from the leaving
            // row. Should that neighbour be removed next, the next pass repeats the step.
            if (selection->isEmpty())
                if (ListWidget* neighbour = items.neighbourOf(row))
                    selection->append(neighbour);
            eraseNode(parentNode, first);
        }
        // Comes after the loop, so listeners do not see the selections passed through on the way.
        selection->announce();
        refreshCollapseState(parent);
    }

    // Qt reports a finished move with indexes of the moved model, in which the source and destination parents
    // may have other rows than in the tree; their nodes are therefore taken before the move.
    struct PendingMove
    {
        RowNode* from = nullptr;
        RowNode* to = nullptr;
        int start = 0;
        int end = -1;
        int row = 0;
    } pendingMove;

    void onRowsAboutToBeMoved(const QModelIndex& parent, int start, int end, const QModelIndex& destination, int row)
    {
        pendingMove
            = { nodeAt(parent, "a move's source"), nodeAt(destination, "a move's destination"), start, end, row };
    }

    void onRowsMoved(const QModelIndex& parent, const QModelIndex& destination)
    {
        // Takes the stored move and resets it, so its node pointers are not used a second time.
        const PendingMove move = std::exchange(pendingMove, PendingMove());
        RowNode* from = move.from;
        RowNode* to = move.to;
        const int count = move.end - move.start + 1;
        if (!from || !to || move.start < 0 || move.end >= static_cast<int>(from->children.size()) || count <= 0)
            return;
        // The destination row counts before the removal: within one parent, rows below the moved ones move up.
        int target = move.row;
        // Moving rows 1 and 2 to before row 5 gives 5 - 2 = 3: A B C D E F becomes A D E B C F,
        // with B at index 3.
        if (from == to && move.row > move.end)
            target -= count;
        std::vector<std::unique_ptr<RowNode>> moving;
        for (int i = 0; i < count; ++i) {
            // Always at `start`, since taking a node moves the following ones up. The nodes are
            // carried over whole, so the widgets and the selection's pointers to them survive the
            // move.
            layoutOf(from)->removeWidget(from->children[move.start]->value.get());
            moving.push_back(items.tree.takeChild(from, move.start));
        }
        if (target < 0 || target > static_cast<int>(to->children.size()))
            target = static_cast<int>(to->children.size());
        for (int k = 0; k < count; ++k) {
            ListWidget* w = moving[k]->value.get();
            // The layout is again served before the tree, as layoutPosition requires.
            layoutOf(to)->insertWidget(layoutPosition(to, target + k), w, 0);
            RowNode* node = items.tree.insertNode(to, target + k, std::move(moving[k]));
            w->show();
            // The depth may change with the parent: the moved rows and their descendants follow.
            updateIndentation(node);
            updateParentDisabled(node);
            RowTree::forEachDescendant(node, [this](RowNode* d, int) {
                updateIndentation(d);
                updateParentDisabled(d);
            });
        }
        // The tree now matches the moved model, so indexes taken after the move resolve again.
        // Both parents are refreshed, because either may have gained its first child or lost its
        // last.
        refreshCollapseState(parent);
        if (destination != parent)
            refreshCollapseState(destination);
    }

    void onAcceptedDrag(bool accepted)
    {
        if (accepted)
            scrollTarget->dragMoved();
        else
            scrollTarget->stopAutoScroll();
    }

    void notifyClicked(int mode, ListWidget* row, const QMouseEvent* event)
    {
        if (!delegate)
            return;
        int state = 0;
        // 0 means the clicked row is not selected, 1 that it was chosen alone, 2 that it is part
        // of a larger selection.
        if (selection->contains(row))
            state = mode == Replace || selection->size() == 1 ? 1 : 2;
        delegate->itemClicked(row->wrappedWidget, event, state);
    }

    // The enabled-toggle gesture on the enabled zones and buttons.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Only the left button on its own starts the gesture; with others held down the event
            // passes on.
            if (static_cast<QMouseEvent*>(event)->buttons() != Qt::LeftButton)
                break;
            toggleActive = true;
            armedOnZone = watched->objectName() == QLatin1String("wrappedWidget_enabledZone");
            // A button toggles on the press itself, a zone only on the first move. A plain click
            // on a zone therefore toggles nothing.
            if (!armedOnZone)
                toggleEnabled(indexOf(widget));
            event->accept();
            return true;
        case QEvent::MouseButtonRelease:
            if (toggleActive) {
                toggleActive = false;
                // The delegate hears of the end only if a toggle was begun; a press that stayed
                // armed never started one.
                if (!armedOnZone && delegate)
                    delegate->endEnabledToggle();
            }
            armedOnZone = false;
            event->accept();
            return true;
        case QEvent::HoverMove:
            if (toggleActive) {
                const QModelIndex source = indexOf(widget);
                if (armedOnZone)
                    toggleEnabled(source);
                // The widget that took the press keeps getting the events, so `source` is the row
                // where the gesture began, and the row under the cursor has to be looked up by
                // position.
                propagateEnabled(indexOf(QApplication::widgetAt(QCursor::pos())), source);
            }
            break;
        default:
            break;
        }
        // During the gesture all other events of the watched widgets are swallowed except
        // painting, without which the changed buttons would not be redrawn.
        return toggleActive && event->type() != QEvent::Paint;
    }

    QToolButton* enabledButtonOf(const QModelIndex& index) const
    {
        ListWidget* row = rowAt(index, "the enabled toggle");
        return row ? row->enabledButton : nullptr;
    }

    void toggleEnabled(const QModelIndex& index)
    {
        // Clearing the armed flag makes later moves only spread the state and not flip the source
        // again.
        toggleActive = true;
        armedOnZone = false;
        QToolButton* button = enabledButtonOf(index);
        if (!button || !delegate)
            return;
        // Flipped before the delegate is told, so it finds the button in its new state.
        button->setChecked(!button->isChecked());
        refreshParentDisabled(index);
        delegate->beginEnabledToggle(index);
        // An enabled row needs an enabled parent, so switching on spreads upwards; switching off
        // stays with the row.
        if (button->isChecked())
            propagateEnabled(index.parent(), index);
    }

    void propagateEnabled(const QModelIndex& target, const QModelIndex& source)
    {
        if (!target.isValid() || !source.isValid())
            return;
        QToolButton* sourceButton = enabledButtonOf(source);
        QToolButton* targetButton = enabledButtonOf(target);
        if (!sourceButton || !targetButton)
            return;
        const bool wanted = sourceButton->isChecked();
        if (targetButton->isChecked() == wanted)
            return;
        // Enabling continues from the target through its ancestors: for target {3, 1} it sets {3,
        // 1} and then {3}. It stops at the source, which already has the state. Disabling ends
        // after the target alone. The delegate is told only of rows that really change.
        for (QModelIndex t = target; t.isValid() && t != source;) {
            QToolButton* button = enabledButtonOf(t);
            if (!button)
                return;
            if (button->isChecked() != wanted) {
                button->setChecked(wanted);
                refreshParentDisabled(t);
                delegate->applyEnabledToggle(t);
            }
            if (!wanted)
                break;
            t = t.parent();
        }
    }

    void announceSelection()
    {
        // Restyled before the signal, so that listeners find the rows already drawn as selected or
        // not.
        selection->refreshStyle();
        emit view->selectionChanged(view->selection());
    }
};

ListView::ListView(QWidget* parent)
    : QScrollArea(parent)
    , impl_(new Impl_(this))
{
    // Lets the signal's argument type travel through queued connections.
    qRegisterMetaType<std::vector<QWidget*>>();
    initWidgetResources(); // the rows' button images
    connect(impl_->selection, &Selection::selectionChanged, impl_, [this] { impl_->announceSelection(); });
    impl_->scrollTarget = new ScrollAreaTarget(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);

    auto* root = new QFrame();
    root->setObjectName(QStringLiteral("listView_rootWidget"));
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    // The root never gets less height than its rows need, and gets it when its layout activates: the scroll
    // area itself grows the root only when its own, later, layout request arrives, and a short list laid out
    // before that (rows inserted while shown, a row's height growing) would squeeze every row to a sliver.
    rootLayout->setSizeConstraint(QLayout::SetMinimumSize);
    impl_->contentWidget = new QFrame(root);
    impl_->contentWidget->setObjectName(QStringLiteral("listView_contentWidget"));
    // Fit-to-contents mode copies this height, so it starts at 0 instead of Qt's default widget
    // size.
    impl_->contentWidget->resize(0, 0);
    impl_->contentLayout = new QVBoxLayout(impl_->contentWidget);
    impl_->contentLayout->setContentsMargins(0, 0, 0, 0);
    impl_->contentLayout->setSpacing(0);
    rootLayout->addWidget(impl_->contentWidget, 0);
    impl_->bottomDropZone = new DragAndDropWidget(nullptr, this, root);
    // Keeps a strip below the last row to drop on, even when the rows fill the view; its stretch
    // gives it whatever height is left over.
    impl_->bottomDropZone->setMinimumHeight(10);
    rootLayout->addWidget(impl_->bottomDropZone, 1);
    connect(impl_->bottomDropZone, &DragAndDropWidget::onAcceptedDrag, impl_,
        [this](bool accepted) { impl_->onAcceptedDrag(accepted); });
    impl_->filler = new QWidget(root);
    impl_->filler->hide();
    rootLayout->addWidget(impl_->filler, 1);
    setWidget(root);
    impl_->resizeFilter = new ResizeEventFilter(this, impl_);
    // Needs the scroll target, the content widget, both bottom widgets and the resize filter, so
    // it follows their creation.
    setOptions(0);
    addAction(impl_->selection->selectAllAction);
}

ListView::~ListView()
{
    // The rows go before the scroll area's widgets that hold them.
    delete impl_;
}

// Builds no rows by itself. It also supplies the top-level layout, without which the root's rows
// have no place to go.
void ListView::setItemDelegate(ListViewItemDelegate* delegate)
{
    impl_->delegate = delegate;
    impl_->items.topLevelLayout = impl_->contentLayout;
}

void ListView::setDragAndDropDelegate(DragAndDropDelegate* delegate)
{
    impl_->dropDelegate = delegate;
    impl_->bottomDropZone->setDelegate(delegate);
    // Covers the rows that exist already; insertRow hands the delegate to later ones.
    for (const auto& [row, node] : impl_->items.nodes)
        row->selectionZone->setDelegate(delegate);
}

void ListView::setModel(QAbstractItemModel* model)
{
    // Cuts the old model's signals to this view; other listeners of that model keep theirs.
    if (impl_->model)
        impl_->model->disconnect(impl_);
    impl_->model = model;
    if (model) {
        Impl_* d = impl_;
        connect(model, &QAbstractItemModel::dataChanged, d,
            [d](auto tl, auto br, auto roles) { d->onDataChanged(tl, br, roles); });
        // A reset comes in two halves: the rows go while the old data still stands and are built
        // again from the new data.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, d, [d] { d->clearRows(); });
        connect(model, &QAbstractItemModel::modelReset, d, [d] { d->rebuild(); });
        connect(model, &QAbstractItemModel::rowsInserted, d,
            [d](const QModelIndex& p, int first, int last) { d->onRowsInserted(p, first, last); });
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, d,
            [d](const QModelIndex& p, int s, int e, const QModelIndex& dest, int r) {
                d->onRowsAboutToBeMoved(p, s, e, dest, r);
            });
        connect(model, &QAbstractItemModel::rowsMoved, d,
            [d](const QModelIndex& p, int, int, const QModelIndex& dest, int) { d->onRowsMoved(p, dest); });
        connect(model, &QAbstractItemModel::rowsRemoved, d,
            [d](const QModelIndex& p, int first, int last) { d->onRowsRemoved(p, first, last); });
    }
    // The old rows go even when `model` is null; rebuild then returns at once and the view stays
    // empty.
    impl_->clearRows();
    impl_->rebuild();
}

QAbstractItemModel* ListView::model() const
{
    return impl_->model;
}

void ListView::setOptions(int options)
{
    impl_->options = options;
    for (const auto& [row, node] : impl_->items.nodes)
        const_cast<ListWidget*>(row)->enabledZone->setVisible(!(options & HideEnabledZones));
    // Read only when a row is placed. Rows already in a layout keep their order, so choose this
    // option before filling the view.
    impl_->items.reversed = options & ReversedOrder;
    impl_->selection->singleSelection = options & SingleSelection;
    // A view as tall as its contents has nothing to scroll, so dragging does not scroll it either.
    impl_->scrollTarget->setAutoScrollEnabled(!(options & FitToContents));
    if (options & FitToContents) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        impl_->bottomDropZone->hide();
        impl_->filler->show();
        setFixedHeight(impl_->contentWidget->height());
        impl_->contentWidget->installEventFilter(impl_->resizeFilter);
        setStyleProperty(impl_->contentWidget, "type", 1);
    } else {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        impl_->bottomDropZone->show();
        impl_->filler->hide();
        impl_->contentWidget->removeEventFilter(impl_->resizeFilter);
        setStyleProperty(impl_->contentWidget, "type", 0);
    }
}

int ListView::options() const
{
    return impl_->options;
}

int ListView::indentLength() const
{
    return impl_->indentLength;
}

void ListView::setIndentLength(int length)
{
    impl_->indentLength = length;
    // Existing rows are given the new width at once; rows added later read the stored value.
    RowTree::forEachDescendant(
        impl_->items.tree.root(), [this](RowNode* node, int) { impl_->updateIndentation(node); });
}

QWidget* ListView::widget(const QModelIndex& index) const
{
    ListWidget* row = impl_->rowAt(index, "a widget lookup");
    return row ? row->wrappedWidget : nullptr;
}

QModelIndex ListView::indexOf(QWidget* widget) const
{
    return impl_->indexOf(widget);
}

void ListView::forEachWidget(const std::function<void(QWidget*)>& function) const
{
    // Walks the live tree, so the function must not cause rows to be added or removed.
    RowTree::forEachDescendant(
        impl_->items.tree.root(), [&function](RowNode* node, int) { function(node->value->wrappedWidget); });
}

std::vector<QWidget*> ListView::selection() const
{
    std::vector<QWidget*> widgets;
    for (ListWidget* row : impl_->selection->sorted())
        widgets.push_back(row->wrappedWidget);
    return widgets;
}

bool ListView::setSelection(const std::vector<QModelIndex>& indexes)
{
    std::vector<QWidget*> widgets;
    // An index without a row is logged by the lookup and left out.
    for (const QModelIndex& index : indexes)
        if (QWidget* w = widget(index))
            widgets.push_back(w);
    return setSelection(widgets);
}

// Returns false, without any signal, when the given rows are already the selection, so callers can
// echo a selection back without looping.
bool ListView::setSelection(const std::vector<QWidget*>& widgets)
{
    std::vector<ListWidget*> rows;
    for (QWidget* w : widgets) {
        ListWidget* row = nullptr;
        for (QWidget* p = w; p && !row; p = p->parentWidget())
            row = qobject_cast<ListWidget*>(p);
        // Widgets outside every row of this view are left out.
        if (row && impl_->items.nodeOf(row))
            rows.push_back(row);
    }
    Selection* selection = impl_->selection;
    if (selection->equals(rows))
        return false;
    {
        // Holds back the signals of the single steps. The block ends before announce(), whose
        // signal has to get through.
        const QSignalBlocker blocker(selection);
        selection->clear();
        for (ListWidget* row : rows) {
            // Rows hidden inside a collapsed parent are not selected.
            if (!row->isVisibleTo(row->parentWidget()))
                continue;
            selection->anchor = row;
            // The selection was cleared above, so Toggle adds each row. In single-selection mode
            // each Replace pushes out the one before, and the last visible row remains.
            selection->request(selection->singleSelection ? Replace : Toggle, row, 0);
        }
    }
    selection->announce();
    return true;
}

} // namespace Qvx
