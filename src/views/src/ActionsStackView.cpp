/*
 * Keeps a list of effect rows equal to the effects of one stack and turns drops, removals and
 * visibility toggles into edits. One object, Impl_, serves the list widget as model, row factory
 * and drop handler. On new data, updateFromData() has syncActions() apply the differences row by
 * row, then restores the selection. Selection runs both ways: a row picked here is passed to the
 * layers panel, and the panel's selection is copied back with the list's signals blocked, which
 * keeps the two from answering each other. When the selected effect leaves the stack, the view
 * asks for the stack to be selected instead.
 */
#include "views/src/ActionsStackView.h"

#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DetachWatcher.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "datautils/src/StackActionsPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/DragAndDropWidget.h"
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/ListViewModel.h"
#include "utils/src/SignalConnections.h"
#include "views/src/ActionView.h"
#include "views/src/EffectOperations.h"
#include "views/src/LayersStackView.h"
#include "views/src/ViewsLogChannels.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace Qvx {

namespace {

#define QVX_STACK_ACTIONS_LOG(error) logCaught(kStackActionsViewLog, __FILE__, __LINE__, error)

// Shared by the watcher and the writes, so that the rows watch the very member the toggle sets.
const QString kEnabled = QStringLiteral("enabled");

// A flat list, one row per effect in stack order, that makes the rows and toggles their visibility.
class ActionListModel : public ListViewModel, public ListViewItemDelegate
{
public:
    // The watcher travels with its effect when rows move; its address stays the same, so its
    // connection survives.
    struct Entry
    {
        Object effect;
        std::unique_ptr<ObjectMemberWatcher> watcher;
    };

    explicit ActionListModel(ActionsStackView* view)
        : ListViewModel(view)
        , view_(view)
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Visibility is the one thing the model answers for; the rows read the rest from their own
        // effect.
        if (!index.isValid() || role != EnabledRole || index.row() >= rowCount())
            return QVariant();
        return isEnabled(entries_[index.row()].effect);
    }

    // True when the flag cannot be read, as a row that cannot say otherwise shows its effect.
    static bool isEnabled(const Object& effect)
    {
        try {
            return ToolPresenter(effect).enabled();
        } catch (const DataException& error) {
            QVX_STACK_ACTIONS_LOG(error);
        }
        return true;
    }

    // A row out of range raises std::out_of_range, which is not a DataException; the toggles
    // therefore catch std::exception.
    const Object& effectAt(int row) const { return entries_.at(row).effect; }
    int rowOf(const Object& effect) const
    {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].effect == effect)
                return static_cast<int>(i);
        return -1;
    }

    // Removes, inserts and moves single rows until the entries equal `effects`.
    void syncActions(const QList<Object>& effects)
    {
        // Runs from the end so that a removal does not shift the rows still to be looked at.
        for (int i = rowCount() - 1; i >= 0; --i) {
            if (effects.contains(entries_[i].effect))
                continue;
            beginRemoveRows(QModelIndex(), i, i);
            entries_.erase(entries_.begin() + i);
            endRemoveRows();
        }
        // Rows before `j` are already final, so an effect found elsewhere lies further down. Going
        // from A B C to C A D: B is removed, C moves from 1 to 0, A is in place, D is inserted at
        // 2. This relies on `effects` naming no effect twice.
        for (int j = 0; j < effects.size(); ++j) {
            const int at = rowOf(effects[j]);
            if (at == j)
                continue;
            if (at < 0) {
                insertAction(effects[j], j);
                continue;
            }
            // The move is always towards the front, so `j` is both the destination Qt expects and
            // the insertion index after the erase; a move towards the end would need two different
            // numbers.
            beginMoveRows(QModelIndex(), at, at, QModelIndex(), j);
            Entry moved = std::move(entries_[at]);
            entries_.erase(entries_.begin() + at);
            entries_.insert(entries_.begin() + j, std::move(moved));
            endMoveRows();
        }
    }

    // ListViewItemDelegate
    QWidget* createWidget(const QModelIndex&) override { return new ActionView(view_, nullptr); }
    // Left to the derived class, which knows the panel and handles the rows' signals.
    void initWidget(QWidget* widget, const QModelIndex& index) override { initItemWidget(widget, index); }
    // Opens one undo macro for a whole toggle gesture; applyEnabledToggle() extends it to further
    // rows and endEnabledToggle() must close it. The first row sets the value for the others: if
    // it was visible, value_ is false and the rows that follow are hidden too, not flipped one by
    // one.
    void beginEnabledToggle(const QModelIndex& index) override
    {
        toggle_ = std::make_unique<DataModifier>(K7AppState::instance()->undoStack());
        toggle_->startMacro(QCoreApplication::translate("QAbstractItemModel", "Show/Hide action(s)"));
        try {
            const Object effect = effectAt(index.row());
            value_ = !isEnabled(effect);
            toggle_->setPrimitive(effect, kEnabled, Primitive(value_));
        } catch (const std::exception& error) {
            QVX_STACK_ACTIONS_LOG(error);
        }
    }
    void applyEnabledToggle(const QModelIndex& index) override
    {
        if (!toggle_)
            return;
        try {
            const Object effect = effectAt(index.row());
            // A row that already has the value gets no write.
            if (isEnabled(effect) != value_)
                toggle_->setPrimitive(effect, kEnabled, Primitive(value_));
        } catch (const std::exception& error) {
            QVX_STACK_ACTIONS_LOG(error);
        }
    }
    void endEnabledToggle() override
    {
        if (!toggle_)
            return;
        // The macro is closed before the modifier goes; the null pointer then marks that no toggle
        // is running.
        toggle_->endMacro();
        toggle_.reset();
    }

protected:
    virtual void initItemWidget(QWidget* row, const QModelIndex& index) = 0;

private:
    void insertAction(const Object& effect, int j)
    {
        beginInsertRows(QModelIndex(), j, j);
        auto watcher = std::make_unique<ObjectMemberWatcher>(effect, kEnabled.toStdString());
        // The effect is captured, not its row number, since later insertions and moves change the
        // number. The row is looked up when the flag changes.
        connect(watcher.get(), &ObjectMemberWatcher::dataChanged, this, [this, effect] {
            const int row = rowOf(effect);
            if (row >= 0)
                emit dataChanged(index(row, 0), index(row, 0), { EnabledRole });
        });
        entries_.insert(entries_.begin() + j, Entry { effect, std::move(watcher) });
        endInsertRows();
    }

    ActionsStackView* view_;
    // In stack order: the index here is the model's row number.
    std::vector<Entry> entries_;
    // Set between beginEnabledToggle() and endEnabledToggle(), null otherwise.
    std::unique_ptr<DataModifier> toggle_;
    bool value_ = false;
};

} // namespace

class ActionsStackView::Impl_ : public ActionListModel, public DragAndDropDelegate
{
public:
    Impl_(ActionsStackView* view, LayersStackView* panel)
        : ActionListModel(view)
        , view(view)
        , panel(panel)
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("ActionsStackView"));
        view->setWindowTitle(QCoreApplication::translate("ActionsStackView", "Form"));
        view->resize(518, 166);
        view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        auto* layout = new QVBoxLayout(view);
        layout->setObjectName(QStringLiteral("verticalLayout_3"));
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new ListView(view);
        list->setObjectName(QStringLiteral("listView"));
        layout->addWidget(list);
    }

    void initItemWidget(QWidget* widget, const QModelIndex& index) override
    {
        auto* row = qobject_cast<ActionView*>(widget);
        if (!row)
            return;
        connect(row, &ActionView::removeRequested, this, [this, row] { onRemoveRequested(row); });
        // Passes the row's request signals on under the same names, so that a rename made in the
        // row leaves through this view.
        connectSignalsByName(row, view);
        // Comes after the connections, so that a signal raised while the row fills is not lost.
        row->setData(effectAt(index.row()));
    }

    // DragAndDropDelegate
    int dropPositions(QDropEvent* event, QObject*) override
    {
        const QMimeData* mime = event->mimeData();
        auto* source = qobject_cast<QWidget*>(event->source());
        // The source must be a widget inside this view, which keeps an effect from being dropped
        // into another stack's list. A drag from another application has no source and is refused
        // as well.
        if (!mime || !mime->hasFormat(kMoveActionMimeType) || event->dropAction() != Qt::MoveAction || !source
            || !view->isAncestorOf(source))
            return NoPosition;
        return AboveItem | BelowItem;
    }
    // dropPositions() has already turned away what does not belong here.
    bool canDrop(QDropEvent*, QObject*, int) override { return true; }
    void drop(QDropEvent* event, QObject* target, int position) override
    {
        event->acceptProposedAction();
        if (event->dropAction() == Qt::MoveAction)
            dropRow(qobject_cast<ActionView*>(event->source()), target, position);
    }
    void dropRow(ActionView* source, QObject* target, int position)
    {
        auto* targetWidget = qobject_cast<QWidget*>(target);
        if (!source || !targetWidget || !view->isAncestorOf(source))
            return;
        int row = -1;
        // The target may be a row, a child of it such as the label, or a widget around it, so
        // kinship is tested in both directions. A target that encloses several rows yields the
        // lowest row number.
        for (int i = 0; i < rowCount() && row < 0; ++i) {
            QWidget* widget = list->widget(index(i, 0));
            if (widget
                && (widget == targetWidget || widget->isAncestorOf(targetWidget) || targetWidget->isAncestorOf(widget)))
                row = i;
        }
        if (row < 0)
            return;
        // The row the effect lands directly below; none above the top row.
        Object destination = effectAt(row);
        // The list shows its rows in reverse, so the row displayed above has the next higher
        // number. With A, B, C as rows 0 to 2, C is on top: a drop below B gives B, one above B
        // gives C, and one above C gives a null object.
        if (position != BelowItem)
            destination = row + 1 < rowCount() ? effectAt(row + 1) : Object();
        try {
            if (panel)
                dropEffect(view->data(), panel, source->data(), destination);
        } catch (const DataException& error) {
            QVX_STACK_ACTIONS_LOG(error);
        }
    }

    // Removing the effect can lead syncActions() to drop this very row, so `row` is not used after
    // the call.
    void onRemoveRequested(ActionView* row)
    {
        try {
            if (panel)
                removeEffect(view->data(), panel, row->data());
        } catch (const DataException& error) {
            QVX_STACK_ACTIONS_LOG(error);
        }
    }

    void onSelectionChanged()
    {
        const std::vector<QWidget*> selected = list->selection();
        // The list allows a single selection, so the first entry is enough. An empty selection
        // changes nothing in the panel.
        auto* row = selected.empty() ? nullptr : qobject_cast<ActionView*>(selected.front());
        if (!row || !panel)
            return;
        panel->selectForContextMenu(SelectionItem(row->data(), 0));
    }

    // Uses `panel` without a test: both callers make sure there is one.
    void onLayerStackSelectionChanged()
    {
        const QVector<SelectionItem> items = panel->selectedItems();
        // Without this, setting the selection would call onSelectionChanged() and select the
        // effect in the panel once more.
        const QSignalBlocker blocker(list);
        // The panel may have a layer, several items or another stack's effect selected; such
        // selections clear the list. The row test also covers an effect that is in the stack but
        // not yet in the list.
        if (items.size() == 1 && ToolPresenter(items.front().object).isValid()
            && items.front().object.parent() == view->data() && rowOf(items.front().object) >= 0) {
            const Object effect = items.front().object;
            // Selecting the same effect again keeps its watcher.
            if (effect != selectedEffect || !selectionWatcher) {
                selectedEffect = effect;
                selectionWatcher = std::make_unique<DetachWatcher>(effect);
                connect(
                    selectionWatcher.get(), &DetachWatcher::detached, this, [this] { onSelectedSeparatorRemoved(); });
            }
            list->setSelection(std::vector<QModelIndex> { index(rowOf(effect), 0) });
            return;
        }
        // Dropped along with the selection, so that removing an effect that is no longer selected
        // does not request the stack.
        selectionWatcher.reset();
        selectedEffect = Object();
        list->setSelection(std::vector<QModelIndex>());
    }

    // Once per selected effect that leaves this list, whether its watcher or the list's synchronisation sees it
    // first.
    void onSelectedSeparatorRemoved()
    {
        // The second caller finds the effect already cleared and stops here.
        if (!selectedEffect.isValid())
            return;
        // Both are cleared before the signal goes out, as its receivers may change the selection
        // and come back into this object.
        selectionWatcher.reset();
        selectedEffect = Object();
        emit view->selectStackRequested();
    }

    ActionsStackView* view = nullptr;
    // Null when the list is used outside a panel; drops, removals and selection then have no
    // effect on the data.
    LayersStackView* panel = nullptr;
    ListView* list = nullptr;
    std::unique_ptr<DetachWatcher> selectionWatcher;
    // Null when no row of this list mirrors the panel's selection; set and cleared together with
    // its watcher.
    Object selectedEffect;
};

ActionsStackView::ActionsStackView(LayersStackView* panel, QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this, panel))
{
    QMetaObject::connectSlotsByName(this);
    impl_->list->setItemDelegate(impl_.get());
    impl_->list->setDragAndDropDelegate(impl_.get());
    impl_->list->setModel(impl_.get());
    // dropRow() depends on the reversed order, and onSelectionChanged() on the single selection.
    impl_->list->setOptions(ListView::FitToContents | ListView::ReversedOrder | ListView::SingleSelection);
    if (panel)
        connect(
            panel, &LayersStackView::selectionChanged, impl_.get(), [this] { impl_->onLayerStackSelectionChanged(); });
    connect(impl_->list, &ListView::selectionChanged, impl_.get(), [this] { impl_->onSelectionChanged(); });
    // Qt sends drag and drop events to a widget only if it accepts drops.
    setAcceptDrops(true);
}

ActionsStackView::~ActionsStackView()
{
    // The list is a child widget and outlives `impl_`, which is its model, so it lets go of the
    // model while that still exists.
    impl_->list->setModel(nullptr);
}

// The rows go through this to find the current channel and to select their effect; null outside a
// panel.
LayersStackView* ActionsStackView::layersStackView() const
{
    return impl_->panel;
}

ListView* ActionsStackView::listView() const
{
    return impl_->list;
}

int ActionsStackView::dropPositions(QDropEvent* event, QObject* target)
{
    return impl_->dropPositions(event, target);
}

void ActionsStackView::drop(QDropEvent* event, QObject* target, int position)
{
    impl_->drop(event, target, position);
}

void ActionsStackView::dropRow(ActionView* source, QObject* target, int position)
{
    impl_->dropRow(source, target, position);
}

void ActionsStackView::updateFromData(const Object& object)
{
    // Rows coming and going can change the list's selection; blocked, those changes do not reach
    // the panel as if the user had made them.
    const QSignalBlocker blocker(impl_->list);
    try {
        // Inside a panel the list mirrors the panel's selection: cleared first, so that a removed selected row
        // hands no selection to a neighbour, then taken again from the panel.
        if (impl_->panel)
            impl_->list->setSelection(std::vector<QModelIndex>());
        // Without the stack's base action, which has no row.
        impl_->syncActions(StackActionsPresenter(object).separators());
        // If the selected effect has lost its row, the stack is requested instead; otherwise the
        // panel's selection is mirrored again, as it was cleared above.
        if (impl_->selectedEffect.isValid() && impl_->rowOf(impl_->selectedEffect) < 0)
            impl_->onSelectedSeparatorRemoved();
        else if (impl_->panel)
            impl_->onLayerStackSelectionChanged();
    } catch (const DataException& error) {
        QVX_STACK_ACTIONS_LOG(error);
    }
}

void ActionsStackView::clearData()
{
    // Emptying the list must not pass a selection on to the panel either.
    const QSignalBlocker blocker(impl_->list);
    impl_->syncActions({});
}

int ActionsStackView::watchMode() const
{
    return 1;
}

} // namespace Qvx
