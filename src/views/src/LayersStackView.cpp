/*
 * Runs a layers panel: it mirrors a document stack as a tree of row widgets and turns clicks,
 * drags, pastes and menu actions back into edits. LayerListModel follows the stack through
 * watchers; Impl_ adds the form, the selection and the drag handling; LayersStackView offers the
 * operations. Adding, removing and moving leave as request signals between start and end macro
 * signals, and the rows follow once the document has changed. The selection is shared through
 * Impl_ and handed to K7AppState as the edition target. For a drag, dropPositions() picks the
 * handler that canDrop() and drop() then use.
 */
#include "views/src/LayersStackView.h"

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/IDataVisitor.h"
#include "data/src/Struct.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/LayerInstance.h"
#include "datautils/src/LayerLabels.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/MeshMapReferences.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "datautils/src/ObjectWatcher.h"
#include "datautils/src/StackActionsPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/src/ToolSourceEdits.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7settings/src/GeneralSettings.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/DragAndDropWidget.h"
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/ListViewModel.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/InstancesInfo.h"
#include "utils/src/SignalConnections.h"
#include "views/src/AnchorReferences.h"
#include "views/src/ILayerResources.h"
#include "views/src/LayerActions.h"
#include "views/src/LayerInstancing.h"
#include "views/src/LayerListItem.h"
#include "views/src/LayerStackHelpers.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackState.h"
#include "views/src/LayersStackViewForm.h"
#include "views/src/LayersStackViewUpdater.h"
#include "views/src/ModalRunner.h"
#include "views/src/ObjectMimeData.h"
#include "views/src/PanelFactories.h"
#include "views/src/ViewsLogChannels.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace Qvx {

namespace {

const QString kItems = QStringLiteral("items");
// Three rows of the application's style: the Layers dock stays short above the Properties dock.
constexpr int kListMinimumHeight = 3 * 44;

// A macro, so that the file and line in the log are those of the place that caught the error.
#define QVX_LOG_CAUGHT(error) logCaught(kLayersStackViewLog, __FILE__, __LINE__, error)

// The presenter decides: an effect or an invalid object is no layer. The selection code uses this
// to tell layers from effects.
bool isLayer(const Object& object)
{
    return LayerPresenter(object).isValid();
}

bool isFolder(const Object& object)
{
    return LayerPresenter(object).layerType() == LayerPresenter::Folder;
}

Object materialStackAbove(const Object& object)
{
    return findAncestor(object, [](const Object& o) { return o.is<PaintData::DataMaterialStack>(); });
}

Object materialAbove(const Object& object)
{
    return findAncestor(object, [](const Object& o) { return o.is<PaintData::DataMaterial>(); });
}

// Invalid when nothing above the object is a document: removeItems() and instantiateLayer() use
// this to tell a placed layer from one that has been taken out.
Object documentAbove(const Object& object)
{
    return findAncestor(object, [](const Object& o) { return o.is<PaintData::DataDocument>(); });
}

// Gives -1 for an invalid stack or an item the stack does not hold; callers skip such an item or
// fall back to the top of the panel's stack.
int32_t indexInStack(const Object& stack, const Object& item)
{
    return stack.isValid() ? stack.indexOfObject("items", item) : -1;
}

// Clears the selection link of a copied effect whose selection lies in another texture set, so that a paste
// does not tie it to a texture set it no longer belongs to; a link that resolves nowhere is kept.
class CleanSelectionWeakRefVisitor : public IDataVisitor
{
public:
    explicit CleanSelectionWeakRefVisitor(const Object& stack)
        : stack(stack)
    {
    }
    ~CleanSelectionWeakRefVisitor() override = default;

    // Acts on effects with a "selection" member that points under another stack; other objects
    // pass unchanged. The answer is true on each path, also after a logged error, so a failing
    // effect does not itself break off the visit.
    bool beginObject(const Object& object) override
    {
        try {
            if (object.isNull() || !object.type()->inherits("DataActionBase") || !object.findMember("selection"))
                return true;
            const Object selection = object.getObject("selection");
            if (selection.isNull())
                return true;
            if (materialStackAbove(selection) == stack)
                return true;
            DataContext* context = object.context();
            // Notifications are off while the link is cleared, so that watchers do not react to
            // the preparation of a copy; the guard turns them on again even when setPrimitive()
            // throws.
            context->setNotificationsBlocked(true);
            auto unblock = qScopeGuard([context] { context->setNotificationsBlocked(false); });
            // Object is a handle: the local one is needed because the parameter is const, and the
            // write reaches the visited object itself.
            Object cleared = object;
            cleared.setPrimitive("selection", Primitive(PaintData::DataWeakRefBase(0)));
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
        return true;
    }
    // Structs are declined, since the links to clear are members of objects.
    bool beginStruct(const Struct&) override { return false; }

    // The stack a selection must lie in to keep its link; the paste methods pass the edited one.
    Object stack;
};

} // namespace

// The item model behind the panel's list: one node per layer of the stack and of every folder inside it, kept
// in step with the document through one watcher per stack (its "items") and one per layer (its row members).
class LayerListModel : public ListViewModel, public ListViewItemDelegate
{
public:
    // The model starts with an empty root node, so that nodeAt() has an answer before the first
    // resetRoot().
    explicit LayerListModel(QObject* panel)
        : panel_(panel)
        , root_(std::make_unique<LayerListItem>())
    {
    }
    ~LayerListModel() override = default;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (!hasIndex(row, column, parent))
            return QModelIndex();
        // The index carries the node's address, which nodeAt() reads back. It is valid as long as
        // the node lives, so nodes may go only between the begin and end calls that make views
        // drop their indexes.
        return createIndex(row, column, nodeAt(parent)->child(row));
    }

    // The root node stands for the invalid index and gets no index of its own, so a top-level row
    // answers with an invalid parent.
    QModelIndex parent(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return QModelIndex();
        LayerListItem* parentNode = nodeAt(index)->parent();
        if (!parentNode || parentNode == root_.get())
            return QModelIndex();
        return createIndex(rowOf(parentNode), 0, parentNode);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Children hang below column 0 alone, as Qt expects of tree models.
        if (parent.column() > 0)
            return 0;
        return nodeAt(parent)->childCount();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const LayerPresenter layer(nodeAt(index)->object());
        if (!layer.isValid())
            return QVariant();
        try {
            switch (role) {
            case EnabledRole:
                return layer.enabled();
            case DefaultColorRole:
                // Tag 0 means no tag of its own, and the nearest tagged folder lends its tag. An
                // untagged layer in an untagged folder inside a folder tagged 3 shows 3, and
                // DimmedColorRole is true for it because the tag is not its own.
                return layer.colorTag() != 0 ? layer.colorTag() : inheritedTag(nodeAt(index));
            case DimmedColorRole:
                return layer.colorTag() == 0;
            case CollapseStateRole:
                if (layer.layerType() != LayerPresenter::Folder)
                    return int(NotCollapsible);
                return int(layer.collapsedState() ? Collapsed : Expanded);
            default:
                return QVariant();
            }
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
        return QVariant();
    }

    // Empties the model and watches `stack`'s items; builds no row.
    void resetRoot(const Object& stack)
    {
        beginResetModel();
        stack_ = stack;
        // Replacing the root destroys the old nodes and the watchers they own, inside the reset so
        // that views have let go of their indexes. The new root carries no layer and no member
        // watcher; its rows come from insertItemRow() or syncRows().
        root_ = std::make_unique<LayerListItem>(LayerListRow { Object(), makeItemsWatcher(stack), nullptr });
        endResetModel();
    }

    const Object& stack() const { return stack_; }

    // Adds the row for item i of a stack and, through rowCreated(), the rows inside it. The stack
    // must be the root or have its folder's row in the model already, and a stack is filled in
    // index order, as i serves both as item index and as row.
    void insertItemRow(const Object& stack, int i)
    {
        try {
            const Object item = stack.getObjectAt("items", i);
            const QModelIndex parentIndex = stackIndex(stack);
            LayerListItem* parentNode = nodeAt(parentIndex);
            beginInsertRows(parentIndex, i, i);
            auto node = makeNode(item);
            LayerListItem* made = node.get();
            parentNode->insertChild(i, std::move(node));
            endInsertRows();
            // Called after endInsertRows(): a folder's content goes in below this row, which views
            // must know by then.
            rowCreated(item, made);
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
    }

    // Follows the row numbers from the root down, making one index per level. Invalid for an
    // effect, an invalid object or a layer that has no row.
    QModelIndex indexOfObject(const Object& object) const
    {
        if (!isLayer(object))
            return QModelIndex();
        LayerItemPath path;
        if (!root_->pathTo(object, path))
            return QModelIndex();
        QModelIndex at;
        for (int32_t row : path)
            at = index(row, 0, at);
        return at;
    }

    // Row numbers from the top level down to `index`; empty for the root.
    QVector<int> rowPath(const QModelIndex& index) const
    {
        QVector<int> path;
        for (QModelIndex at = index; at.isValid(); at = at.parent())
            path.prepend(at.row());
        return path;
    }

    // The counterpart of createIndex(): an invalid index stands for the root, so the caller gets a
    // node for both.
    LayerListItem* nodeAt(const QModelIndex& index) const
    {
        if (!index.isValid())
            return root_.get();
        return static_cast<LayerListItem*>(index.internalPointer());
    }

    // ListViewItemDelegate
    QWidget* createWidget(const QModelIndex&) override { return new LayerView(qobject_cast<LayersStackView*>(panel_)); }
    void initWidget(QWidget* widget, const QModelIndex& index) override { initializeRowWidget(widget, index); }
    std::map<std::string, QVariant> buttonStyleProperties() override { return { { "LayerListModel", true } }; }

    // Starts a show/hide drag: the first row is flipped, and its new value becomes the target for
    // the rows after it. Starting on a visible row hides, so passing over a hidden row changes
    // nothing. The macro stays open in modifier_ until endEnabledToggle(), which keeps the whole
    // drag together for undo.
    void beginEnabledToggle(const QModelIndex& index) override
    {
        modifier_ = std::make_unique<DataModifier>(K7AppState::instance()->undoStack());
        modifier_->startMacro(QCoreApplication::translate("LayersStackView", "Show/Hide layer(s)"));
        try {
            const Object layer = nodeAt(index)->object();
            target_ = !LayerPresenter(layer).enabled();
            modifier_->setPrimitive(layer, QStringLiteral("enabled"), Primitive(target_));
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
    }
    // Sets the row to the target of the drag instead of flipping it, so crossing a row twice has
    // no further effect. Without a started drag there is no modifier and nothing happens.
    void applyEnabledToggle(const QModelIndex& index) override
    {
        if (!modifier_)
            return;
        try {
            const Object layer = nodeAt(index)->object();
            if (LayerPresenter(layer).enabled() != target_)
                modifier_->setPrimitive(layer, QStringLiteral("enabled"), Primitive(target_));
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
    }
    // The middle step of the show/hide drag under its list-view name.
    void continueToggle(const QModelIndex& index) { applyEnabledToggle(index); }
    // Must follow beginEnabledToggle(), or the macro stays open. Dropping the modifier makes a
    // second call do nothing.
    void endEnabledToggle() override
    {
        if (!modifier_)
            return;
        modifier_->endMacro();
        modifier_.reset();
    }
    // The row sees the click first, so that onRowClicked() works from the state the row has after
    // it.
    void itemClicked(QWidget* widget, const QMouseEvent* event, int) override
    {
        if (auto* row = qobject_cast<LayerView*>(widget))
            row->onLayerClicked(event);
        onRowClicked();
    }

protected:
    virtual void initializeRowWidget(QWidget* widget, const QModelIndex& index) = 0;
    // Called once a row is in the model; the panel uses it to build the rows inside a folder.
    virtual void rowCreated(const Object& item, LayerListItem* node) = 0;
    virtual void onRowClicked() = 0;

    // A change of the stack's items syncs the rows of this stack alone, as nested stacks have
    // watchers of their own. The node owns the watcher, so the connection ends with the row. An
    // invalid stack gets none.
    std::unique_ptr<QObject> makeItemsWatcher(const Object& stack)
    {
        if (!stack.isValid())
            return nullptr;
        auto watcher = std::make_unique<ObjectWatcher>(stack, false);
        QObject::connect(watcher.get(), &ObjectWatcher::dataChanged, this, [this, stack] { syncRows(stack); });
        return watcher;
    }

    // Watches the members that a row's look depends on. A folder refreshes the rows inside it as
    // well, since they may borrow its colour tag or be hidden with it; another layer refreshes its
    // own row if it still has one. Whether the item is a folder is settled once, when the watcher
    // is made.
    std::unique_ptr<QObject> makeMemberWatcher(const Object& item)
    {
        auto watcher = std::make_unique<ObjectMemberWatcher>(item,
            QList<std::string> { std::string("enabled"), std::string("colorTag"), std::string("GUIcollapsedState") });
        const bool folder = isFolder(item);
        QObject::connect(watcher.get(), &ObjectMemberWatcher::dataChanged, this, [this, item, folder] {
            if (folder) {
                refreshFolderRows(item);
            } else {
                const QModelIndex at = indexOfObject(item);
                if (at.isValid())
                    emit dataChanged(at, at);
            }
        });
        return watcher;
    }

    // A folder's node also watches its sub stack, so that items added later are followed. The rows
    // for the present content are not made here but in rowCreated(), when this node is in the
    // tree.
    std::unique_ptr<LayerListItem> makeNode(const Object& item)
    {
        std::unique_ptr<QObject> items;
        if (isFolder(item))
            items = makeItemsWatcher(item.getObject("subStack"));
        return std::make_unique<LayerListItem>(LayerListRow { item, std::move(items), makeMemberWatcher(item) });
    }

    // Follows the stack's items: removals from the last row up, then each new item inserted or moved into
    // place from the bottom, so that a reordering moves rows and keeps their widgets.
    void syncRows(const Object& stack)
    {
        try {
            const QModelIndex parentIndex = stackIndex(stack);
            LayerListItem* node = nodeAt(parentIndex);
            // An invalid index means either the root stack or a folder without a row. The second
            // case must stop here, or the folder's items would be synced into the top level.
            if (stack != stack_ && !parentIndex.isValid())
                return;
            std::vector<Object> wanted;
            for (auto range = stack.objects("items"); range.first != range.second; ++range.first)
                wanted.push_back(*range.first);
            // Membership by ordered sets, so that the usual batch (one row added, removed or moved) stays near
            // linear in the stack's size instead of comparing every row with every item.
            const std::set<Object> wantedSet(wanted.begin(), wanted.end());
            // Going down from the last row, a removal does not shift the rows still to be checked.
            for (int i = node->childCount() - 1; i >= 0; --i) {
                if (wantedSet.count(node->child(i)->object()))
                    continue;
                beginRemoveRows(parentIndex, i, i);
                node->takeChild(i);
                endRemoveRows();
            }
            // The objects that have a row by now, so that a new item is recognised without
            // searching the rows.
            std::set<Object> current;
            for (int k = 0; k < node->childCount(); ++k)
                current.insert(node->child(k)->object());
            // Rows before i already match, so the item wanted at i is further down or has no row.
            // With rows A B C and items C A B, C is found at 2 and moved to 0; the rows are then C
            // A B and the other two positions match without a further step.
            for (int i = 0; i < static_cast<int>(wanted.size()); ++i) {
                if (i < node->childCount() && node->child(i)->object() == wanted[i])
                    continue;
                int j = -1;
                if (current.count(wanted[i]))
                    for (int k = i + 1; k < node->childCount(); ++k)
                        if (node->child(k)->object() == wanted[i]) {
                            j = k;
                            break;
                        }
                // No row for this item further down: a new one is made. With rows A C and items A
                // D C, D is inserted at 1 and C then matches at 2.
                if (j < 0) {
                    current.insert(wanted[i]);
                    beginInsertRows(parentIndex, i, i);
                    auto made = makeNode(wanted[i]);
                    LayerListItem* inserted = made.get();
                    node->insertChild(i, std::move(made));
                    endInsertRows();
                    rowCreated(wanted[i], inserted);
                    continue;
                }
                // Here j is greater than i, so the row moves up and i is its final place; Qt's
                // destination, counted before the move, needs no correction.
                beginMoveRows(parentIndex, j, j, parentIndex, i);
                node->moveChild(j, node, i);
                endMoveRows();
            }
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
    }

    // Re-reads every row inside a folder, breadth first, the folder after its items: their colour tags and
    // expansion depend on the enclosing folders.
    void refreshFolderRows(const Object& folder)
    {
        try {
            // The queue grows while it is walked, hence the loop by position: push_back() may
            // relocate the elements, so no iterator or reference into the vector may be kept
            // across it.
            std::vector<Object> queue { folder };
            for (std::size_t next = 0; next < queue.size(); ++next) {
                const Object sub = queue[next].getObject("subStack");
                // An invalid sub stack gives a value-initialised pair whose two ends are equal, so
                // the loop is skipped.
                for (auto range = sub.isValid() ? sub.objects("items") : decltype(sub.objects("items")) {};
                     range.first != range.second; ++range.first) {
                    if (isFolder(*range.first)) {
                        queue.push_back(*range.first);
                        continue;
                    }
                    const QModelIndex at = indexOfObject(*range.first);
                    if (at.isValid())
                        emit dataChanged(at, at);
                }
                const QModelIndex at = indexOfObject(queue[next]);
                if (at.isValid())
                    emit dataChanged(at, at);
            }
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
    }

    // The index whose children are the stack's items: the invalid index for the panel's own stack,
    // else the row of the owning folder. A folder that has no row gives an invalid index too, so a
    // caller that may meet one must tell the two apart, as syncRows() does.
    QModelIndex stackIndex(const Object& stack) const
    {
        if (stack == stack_)
            return QModelIndex();
        return indexOfObject(stack.parent());
    }

    QObject* panel_ = nullptr;

private:
    // A linear search among the siblings. The node must not be the root, which has no parent to
    // search in; parent() rules that out before calling.
    static int rowOf(const LayerListItem* node)
    {
        const LayerListItem* parent = node->parent();
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i) == node)
                return i;
        return -1;
    }

    // Climbs from the enclosing folder outwards and takes the first tag that is not 0. The root
    // carries no layer, so the climb stops before it.
    int inheritedTag(const LayerListItem* node) const
    {
        for (const LayerListItem* up = node->parent(); up && up != root_.get(); up = up->parent()) {
            const int tag = LayerPresenter(up->object()).colorTag();
            if (tag != 0)
                return tag;
        }
        return 0;
    }

    Object stack_;
    std::unique_ptr<LayerListItem> root_;
    // Exists from beginEnabledToggle() to endEnabledToggle(); its presence is what tells that a
    // show/hide drag is running.
    std::unique_ptr<DataModifier> modifier_;
    // The "enabled" value that the running drag gives to the rows it passes.
    bool target_ = false;
};

namespace {

// What a drag over the rows carries decides who handles it, from the drag enter to the drop.
class DDHandler
{
public:
    virtual ~DDHandler() = default;
    // The position bits the row takes; 0 refuses the drag there.
    virtual int acceptedPositions(QWidget* row) = 0;
    virtual bool canDrop(QDropEvent* event, QWidget* row, int position) = 0;
    // Carries out the drop and returns what to select afterwards; an empty result leaves the
    // selection as it is. noTarget tells that the drop fell beside the rows and that the row
    // passed is a substitute.
    virtual QVector<SelectionItem> drop(
        QDropEvent* event, QWidget* row, LayersStackView* panel, int position, bool noTarget)
        = 0;
};

// Invalid when there is no row; the handlers that place layers then use index 0 of the panel's own
// stack.
Object rowLayer(QWidget* row)
{
    auto* view = qobject_cast<LayerView*>(row);
    return view ? view->data() : Object();
}

// The panel's own layers, moved or copied.
class DDObject : public DDHandler
{
public:
    DDObject(const ObjectMimeData* data, LayersStackView* panel)
        : data_(data)
        , panel_(panel)
    {
    }

    // A folder takes one position more than another layer, as dropInsertionPoint() can put
    // something onto a row only if that row has a sub stack.
    int acceptedPositions(QWidget* row) override
    {
        if (!row)
            return 0;
        return isFolder(rowLayer(row)) ? 7 : 6;
    }
    // Refuses a move that would leave the order as it is or put a folder into itself. A copy adds
    // something new wherever it lands, so it is accepted.
    bool canDrop(QDropEvent* event, QWidget* row, int position) override
    {
        if (event->dropAction() != Qt::MoveAction)
            return true;
        return panel_->moveChangesOrder(data_->items(), destination(event, row, position, false));
    }
    // Impl_::drop() sets the event's drop action before this runs, and the destination depends on
    // it, because a move is counted without the moved rows. A move that changes nothing opens no
    // macro and returns no selection.
    QVector<SelectionItem> drop(
        QDropEvent* event, QWidget* row, LayersStackView* panel, int position, bool noTarget) override
    {
        const LayersStackView::InsertionPoint point = destination(event, row, position, noTarget);
        const Object stack = panel->data();
        if (event->dropAction() == Qt::MoveAction && panel->moveChangesOrder(data_->items(), point)) {
            emit panel->startImmediateMacro(
                QCoreApplication::translate("LayersStackView", "Move layer(s)"), stack.context());
            const QVector<SelectionItem> moved = panel->moveItems(data_->items(), point);
            emit panel->endMacro();
            event->setDropAction(event->proposedAction());
            event->accept();
            return moved;
        }
        if (event->dropAction() == Qt::CopyAction)
            return panel->pasteItemsAt(data_->items(), point);
        return {};
    }

private:
    LayersStackView::InsertionPoint destination(QDropEvent* event, QWidget* row, int position, bool noTarget) const
    {
        const Object target = rowLayer(row);
        if (!target.isValid())
            return { panel_->data(), 0 };
        return panel_->dropInsertionPoint(target, position, event->dropAction(), data_->items(), noTarget);
    }

    // Belongs to the running drag, so the handler must not outlive it: dropPositions() replaces
    // the handler and the end of the drop releases it.
    const ObjectMimeData* data_ = nullptr;
    LayersStackView* panel_ = nullptr;
};

// Gives a new layer an empty mask that hides nothing yet.
Object requestNewMask(LayersStackView* panel, const Object& layer)
{
    // The layer need not be in the document yet: createMaskWithColor() masks a layer before adding
    // it. The mask is returned so that the caller can go on filling it.
    Object mask = layer.context()->createObject("DataStackActions");
    emit panel->set_object_requested(layer, QStringLiteral("maskActions"), mask);
    if (layer.getPrimitive("maskInitial").enumValue().value != 0)
        emit panel->set_object_primitive_requested(
            layer, QStringLiteral("maskInitial"), Primitive(PaintData::EnumBase(0)));
    return mask;
}

// A shelf resource dropped on the rows becomes a layer at the drop place.
class DDResource : public DDHandler
{
public:
    DDResource(const AbstractResource* resource, ILayerResources::Kind kind)
        : resource_(resource)
        , kind_(kind)
    {
    }
    int acceptedPositions(QWidget* row) override { return row ? (isFolder(rowLayer(row)) ? 7 : 6) : 0; }
    bool canDrop(QDropEvent*, QWidget*, int) override { return true; }
    QVector<SelectionItem> drop(
        QDropEvent* event, QWidget* row, LayersStackView* panel, int position, bool noTarget) override
    {
        const Object target = rowLayer(row);
        const LayersStackView::InsertionPoint point = target.isValid()
            ? panel->dropInsertionPoint(target, position, event->dropAction(), {}, noTarget)
            : LayersStackView::InsertionPoint { panel->data(), 0 };
        const char* name = kind_ == ILayerResources::LayersPreset                            ? "Drop layer(s) preset"
            : kind_ == ILayerResources::Filter                                               ? "Drop filter"
            : kind_ == ILayerResources::MaterialPreset || kind_ == ILayerResources::Material ? "Drop fill layer"
                                                                                             : "Drop layer";
        // The macro spans the new layer, the opened folder and the mask. The guard ends it on each
        // return below and also when an error is thrown.
        emit panel->startMacro(QCoreApplication::translate("LayersStackView", name));
        auto close = qScopeGuard([panel] { emit panel->endMacro(); });
        const Object layer = panel->createLayerWithResource(materialStackAbove(point.stack), resource_);
        emit panel->add_object_requested(point.stack, kItems, point.index, layer);
        panel->openDestinationFolder(point.stack);
        if (!layer.isValid())
            return {};
        // The modifiers are compared as a whole, so Ctrl held together with another modifier adds
        // no mask.
        const bool masked = event->keyboardModifiers() == Qt::ControlModifier;
        if (masked)
            requestNewMask(panel, layer);
        // For a filter the last effect of the new layer is selected, so that its settings are at
        // hand; without effects the layer itself is selected like the other kinds.
        if (kind_ == ILayerResources::Filter) {
            const Object actions = layer.getObject("actions");
            if (actions.isValid() && actions.arraySize("items") > 0)
                return { SelectionItem(actions.getObjectAt("items", -1), 0) };
        }
        // After a Ctrl drop the mask part is the selected one, otherwise the content.
        return { SelectionItem(layer, masked ? 1 : 0) };
    }

private:
    const AbstractResource* resource_ = nullptr;
    ILayerResources::Kind kind_ = ILayerResources::None;
};

// A smart mask dropped onto a row: applied to that layer's mask, replacing it with Ctrl.
class DDSmartMask : public DDHandler
{
public:
    explicit DDSmartMask(const AbstractResource* resource)
        : resource_(resource)
    {
    }
    // A mask needs a layer to go to, so the drop is taken on a row and not between rows.
    int acceptedPositions(QWidget* row) override { return row ? DragAndDropDelegate::OnItem : 0; }
    bool canDrop(QDropEvent*, QWidget*, int) override { return true; }
    QVector<SelectionItem> drop(QDropEvent* event, QWidget* row, LayersStackView* panel, int, bool) override
    {
        const Object layer = rowLayer(row);
        const std::shared_ptr<ILayerResources> resources = PanelFactories::instance().layerResources;
        if (!layer.isValid() || !resources)
            return {};
        const int mode = event->keyboardModifiers() == Qt::ControlModifier ? 1 : 0;
        emit panel->apply_generic_action(resources->applySmartMask(resource_, layer, mode));
        return { SelectionItem(layer, 1) };
    }

private:
    const AbstractResource* resource_ = nullptr;
};

} // namespace

// Joins model, list, form and selection for one panel. It is the list's model, item delegate and
// drag and drop delegate at once, so the list calls back into this single object, and it sends the
// panel's signals on the panel's behalf.
class LayersStackView::Impl_ : public LayerListModel, public DragAndDropDelegate
{
public:
    explicit Impl_(LayersStackView* view)
        : LayerListModel(view)
        , view(view)
    {
        buildForm();
    }

    // Once the panel holds its private part: the actions read the panel's selection.
    void start()
    {
        layerActions = new LayerActions(view);
        list->setItemDelegate(this);
        list->setDragAndDropDelegate(this);
        list->setModel(this);
        list->setOptions(ListView::ReversedOrder);
        // The path of a selection made in the list: the layers of the selected rows become the
        // selection, and the panel's signal follows even if applying it failed. setSelection()
        // blocks this signal and calls applySelection() itself.
        connect(list, &ListView::selectionChanged, this, [this](const std::vector<QWidget*>& widgets) {
            std::vector<Object> objects;
            for (QWidget* widget : widgets)
                if (auto* row = qobject_cast<LayerView*>(widget))
                    objects.push_back(row->data());
            try {
                applySelection(objects, true);
            } catch (const DataException& error) {
                logCaught(kLayersStackSelectionLog, __FILE__, __LINE__, error);
            }
            emit this->view->selectionChanged();
        });
        connect(addLayerButton, &QToolButton::clicked, layerActions->addLayerAction(), &QAction::trigger);
        connect(addFolderButton, &QToolButton::clicked, layerActions->addGroupAction(), &QAction::trigger);
        connect(addFillLayerButton, &QToolButton::clicked, layerActions->addFillLayerAction(), &QAction::trigger);
        connect(addPresetLayerButton, &QToolButton::clicked, layerActions->addPresetLayerAction(), &QAction::trigger);
        connect(deleteLayerButton, &QToolButton::clicked, layerActions->removeLayersAction(), &QAction::trigger);
        connect(channelSelector, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { onCurrentChannelTypeChanged(index); });
        addMenuButton(QStringLiteral("addEffect"), tr("Add effect"), LayerActions::EffectToolButton);
        addMenuButton(QStringLiteral("addMask"), tr("Add mask"), LayerActions::MaskToolButton);
        K7AppState* state = K7AppState::instance();
        // The channel list and the edition target can change elsewhere in the application. With
        // this object as context, both connections end together with it.
        connect(state, &K7AppState::stackChannelsListChanged, this, [this] { onMaterialChannelsListChanged(); });
        connect(state, &K7AppState::editionTargetChanged, this,
            [this](const Object& target) { onEditionTargetChanged(target); });
    }

    // Hides QObject::tr(), so that texts are looked up under the panel's name and not under that
    // of the private class.
    static QString tr(const char* text) { return QCoreApplication::translate("LayersStackView", text); }

    void buildForm()
    {
        form.setupUi(view);
        channelSelector = form.channelSelector;
        plugins = form.pluginsLayout;
        addLayerButton = form.addLayer;
        addFillLayerButton = form.addFillLayer;
        addPresetLayerButton = form.addPresetLayer;
        addFolderButton = form.addFolder;
        deleteLayerButton = form.deleteLayer;
        list = form.scrollArea;
        // The list keeps room for a few rows wherever the dock is laid out: an empty list at start-up asks for
        // no height at all, and a main window's first layout would leave the rows a sliver.
        list->setMinimumHeight(kListMinimumHeight);
    }

    void addMenuButton(const QString& name, const QString& tip, int role)
    {
        auto* made = new QToolButton(view);
        made->setObjectName(name);
        made->setToolTip(tip);
        made->setCheckable(false);
        made->setPopupMode(QToolButton::InstantPopup);
        // QToolButton::setMenu() takes no ownership, so the menu is made a child of its button.
        auto* menu = new QMenu(made);
        menu->addActions(layerActions->actions(role));
        // The shared actions are brought up to date when the menu opens, as the selection or the
        // document may have changed since it was filled.
        connect(menu, &QMenu::aboutToShow, layerActions, &LayerActions::refresh);
        made->setMenu(menu);
        plugins->addWidget(made);
    }

    // LayerListModel
    void initializeRowWidget(QWidget* widget, const QModelIndex& index) override
    {
        auto* row = qobject_cast<LayerView*>(widget);
        if (!row)
            return;
        row->setData(nodeAt(index)->object());
        connectSignalsByName(row, view);
    }

    // Builds the rows inside a new folder. insertItemRow() calls back here for folders among the
    // items, so the tree is built depth first. The refresh at the end lets the rows read tags and
    // collapse states again once the content is in place.
    void rowCreated(const Object& item, LayerListItem*) override
    {
        try {
            if (!isFolder(item))
                return;
            const Object sub = item.getObject("subStack");
            const int count = sub.isValid() ? static_cast<int>(sub.arraySize("items")) : 0;
            for (int i = 0; i < count; ++i)
                insertItemRow(sub, i);
            refreshFolderRows(item);
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
    }

    // A click on the one selected row may have switched its selected part without changing the
    // selection, so marks and edition target are worked out again. With several rows there is no
    // single target to renew.
    void onRowClicked() override
    {
        if (selection.size() != 1)
            return;
        try {
            applySelection(selection, true);
        } catch (const DataException& error) {
            logCaught(kLayersStackSelectionLog, __FILE__, __LINE__, error);
        }
    }

    // Sends the change through the panel as a request; the member watcher refreshes the rows when
    // the folder has it. A row that is no folder, or a state that is already set, requests
    // nothing.
    void setCollapsed(const QModelIndex& index, bool collapsed) override
    {
        const Object folder = nodeAt(index)->object();
        if (!isFolder(folder) || LayerPresenter(folder).collapsedState() == collapsed)
            return;
        emit view->set_object_primitive_requested(folder, QStringLiteral("GUIcollapsedState"), Primitive(collapsed));
    }

    // DragAndDropDelegate
    int dropPositions(QDropEvent* event, QObject* item) override
    {
        QWidget* row = qobject_cast<QWidget*>(item);
        // A handler left from an earlier position must not survive a refusal below, since
        // canDrop() and drop() work with whatever is left here.
        dropHandler.reset();
        const QMimeData* mime = event->mimeData();
        // An effect dragged from an effect list only copies onto a row.
        if (mime->hasFormat(QStringLiteral("qvx/move_action")) && (!row || event->dropAction() != Qt::CopyAction))
            return NoPosition;
        const auto* objects = qobject_cast<const ObjectMimeData*>(mime);
        // Only the panel's own layers are moved or copied as objects. Data from elsewhere is
        // examined as shelf resources instead.
        if (objects && isOwnDrag(event, objects))
            dropHandler = std::make_unique<DDObject>(objects, view);
        else
            dropHandler = resourceHandler(mime, row);
        if (!dropHandler)
            return NoPosition;
        // Beside the rows one position is reported just to let the drag in; drop() then works out
        // the real place.
        return row ? dropHandler->acceptedPositions(row) : AboveItem;
    }
    bool canDrop(QDropEvent* event, QObject* item, int position) override
    {
        QWidget* row = qobject_cast<QWidget*>(item);
        // Beside the rows there is nothing to compare yet. This is no promise that the drop
        // succeeds: drop() checks the handler again.
        if (!row)
            return true;
        return dropHandler && dropHandler->canDrop(event, row, position);
    }
    void drop(QDropEvent* event, QObject* item, int position) override
    {
        if (!dropHandler)
            return;
        // The row may go while pending events are processed: held weakly.
        QPointer<QWidget> row = qobject_cast<QWidget*>(item);
        bool noTarget = false;
        // The drop fell beside the rows: it is taken as below row 0, the bottom of the top level,
        // and noTarget keeps it from entering that row if it is an open folder. In an empty list
        // the handler gets no row at all.
        if (!row && rowCount() > 0) {
            row = list->widget(index(0, 0));
            position = BelowItem;
            noTarget = true;
        }
        event->setDropAction(event->proposedAction());
        event->accept();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Runs on each way out, including the early return for a lost row. The handler points to
        // data of the drag and must go with it.
        auto restore = qScopeGuard([this] {
            QApplication::restoreOverrideCursor();
            dropHandler.reset();
        });
        const bool hadRow = !row.isNull();
        if (hadRow)
            QCoreApplication::processEvents();
        // The row vanished while events were processed, so the target layer may be gone too and
        // the drop is given up. A drop that had no row from the start goes on.
        if (hadRow && row.isNull())
            return;
        try {
            const QVector<SelectionItem> result = dropHandler->drop(event, row, view, position, noTarget);
            if (!result.isEmpty())
                selectSafely(result, 2);
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
    }

    // Only the first resource of a drag counts.
    static std::unique_ptr<DDHandler> resourceHandler(const QMimeData* mime, QWidget* row)
    {
        const std::shared_ptr<ILayerResources> resources = PanelFactories::instance().layerResources;
        const QList<AbstractResource*> found = resourcesFromMimeData(mime);
        if (!resources || found.isEmpty() || !found.front())
            return nullptr;
        // The kind decides the handler: a smart mask acts on the layer under it and needs a row, a
        // resource of no known kind is refused, and the rest become layers.
        const ILayerResources::Kind kind = resources->kindOf(found.front());
        if (kind == ILayerResources::SmartMask)
            return row ? std::make_unique<DDSmartMask>(found.front()) : nullptr;
        if (kind == ILayerResources::None)
            return nullptr;
        return std::make_unique<DDResource>(found.front(), kind);
    }

    // True for the data that makeDragData() made last, and for data whose source widget is the
    // panel or lies inside it. The caller has checked that the data is not null, so a cleared
    // ownDrag does not match by accident.
    bool isOwnDrag(QDropEvent* event, const ObjectMimeData* data) const
    {
        QWidget* source = qobject_cast<QWidget*>(event->source());
        return data == ownDrag || (source && (source == view || view->isAncestorOf(source)));
    }

    // Drags the selection if the press hit one of its visible rows; otherwise the visible row
    // under the press is selected and dragged alone. A press on no row starts nothing. Selecting
    // must come before makeDragData(), which reads the selection.
    void startDrag()
    {
        std::vector<LayerView*> rows;
        // Collects the selected rows that can be painted and tells whether the press lies in one
        // of them. The rectangles are mapped to the panel, whose coordinates pressPosition uses.
        const auto visibleRowsAt = [this](const QPoint& at, std::vector<LayerView*>& out) {
            bool hit = false;
            for (const Object& object : selection) {
                LayerView* row = isLayer(object) ? layerWidget(object) : nullptr;
                if (!row || !row->isVisible())
                    continue;
                out.push_back(row);
                hit = hit || QRect(row->mapTo(view, QPoint()), row->size()).contains(at);
            }
            return hit;
        };
        if (!selectionFirstIsLayer(selection) || !visibleRowsAt(pressPosition, rows)) {
            // The search above may have collected selected rows although the press was on none of
            // them.
            rows.clear();
            list->forEachWidget([&](QWidget* widget) {
                auto* row = qobject_cast<LayerView*>(widget);
                if (row && row->isVisible() && QRect(row->mapTo(view, QPoint()), row->size()).contains(pressPosition))
                    rows.push_back(row);
            });
            if (rows.empty())
                return;
            // The row's present part is passed along, so that starting a drag does not switch from
            // the mask to the content.
            selectSafely({ SelectionItem(rows.front()->data(), rows.front()->selectedZone()) }, 2);
        }
        // The picture covers the rows' common rectangle. If that starts at (10, 40), a row at (10,
        // 84) is painted at (0, 44), and a press at (30, 90) gives the hot spot (20, 50).
        QRect bounds;
        for (LayerView* row : rows)
            bounds |= QRect(row->mapTo(view, QPoint()), row->size());
        QPixmap pixmap(bounds.size());
        pixmap.fill(QColor(0, 0, 0, 0));
        {
            // The block ends the painter before the pixmap is handed to the drag.
            QPainter painter(&pixmap);
            painter.setOpacity(double(0.65f));
            for (LayerView* row : rows)
                row->render(&painter, row->mapTo(view, QPoint()) - bounds.topLeft(), QRegion(), QWidget::DrawChildren);
        }
        auto* drag = new QDrag(view);
        // The data holds the selected items without nested ones. Layers inside a closed folder
        // travel along even though the picture shows visible rows alone.
        drag->setMimeData(view->makeDragData());
        drag->setPixmap(pixmap);
        drag->setHotSpot(pressPosition - bounds.topLeft());
        drag->exec(Qt::CopyAction | Qt::MoveAction);
    }

    void reload()
    {
        // Leaves an empty model that already watches the new stack; the rows follow below.
        resetPanel();
        const Object stack = view->data();
        // The size is read again before each row: a row's creation may change the stack it is read from.
        try {
            for (int i = 0; stack.isValid() && i < static_cast<int>(stack.arraySize("items")); ++i)
                insertItemRow(stack, i);
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
    }

    // The selection goes first, while the list still has the selected rows, and the nodes go last.
    // It works without data too, since resetRoot() accepts an invalid stack and then sets no
    // watcher.
    void resetPanel()
    {
        clearSelectionQuietly();
        layerActions->refresh();
        resetRoot(view->data());
    }

    // Clears the list's selection, the marks and the edition target without sending the panel's
    // selectionChanged(), for callers that reload or empty the panel. If nothing was selected, the
    // edition target is left as it is.
    void clearSelectionQuietly()
    {
        if (selection.empty())
            return;
        {
            const QSignalBlocker blocker(list);
            list->setSelection(std::vector<QWidget*>());
        }
        applySelection({}, false);
    }

    // Null when the object has no row in the model or the row has no widget.
    LayerView* layerWidget(const Object& object) const
    {
        const QModelIndex at = indexOfObject(object);
        return at.isValid() ? qobject_cast<LayerView*>(list->widget(at)) : nullptr;
    }

    // The selected part is kept by the row widget, so it can be asked for only while the row
    // exists. An effect, or a layer without a widget, answers 0, which callers read as the
    // content.
    int partOf(const Object& object) const
    {
        LayerView* row = isLayer(object) ? layerWidget(object) : nullptr;
        return row ? row->selectedZone() : 0;
    }

    // An entry may have become invalid since it was selected and is then passed over, as there is
    // nothing left to unmark.
    void unmarkSelection()
    {
        for (Object old : selection) {
            if (!old.isValid())
                continue;
            old.setProperty(QStringLiteral("selected"), false, false);
            if (isLayer(old))
                old.setProperty(QStringLiteral("maskSelected"), false, false);
        }
    }

    // Expects valid objects; select() drops invalid items before they get here. The part must be
    // set on the row beforehand, as "maskSelected" is read from it.
    void markSelection()
    {
        for (Object object : selection) {
            object.setProperty(QStringLiteral("selected"), true, false);
            if (isLayer(object))
                object.setProperty(QStringLiteral("maskSelected"), partOf(object) == LayerView::MaskZone, false);
        }
    }

    // What a single selected layer hands to the next stroke: the first separator-derived effect of its selected
    // zone's stack; a mask zone without a mask stack falls back to the content's.
    Object derivedTarget(const Object& layer) const
    {
        const auto firstSeparatorOf = [](const Object& stack) {
            return stack.isValid() ? StackActionsPresenter(stack).firstSeparator() : Object();
        };
        const auto content
            = [&] { return layer.findMember("actions") ? firstSeparatorOf(layer.getObject("actions")) : Object(); };
        switch (partOf(layer)) {
        case LayerView::ContentZone:
            return content();
        case LayerView::MaskZone:
            if (!layer.findMember("maskActions"))
                return Object();
            if (const Object mask = layer.getObject("maskActions"); mask.isValid())
                return firstSeparatorOf(mask);
            return content();
        default:
            return Object();
        }
    }

    // The one place that replaces the selection: old marks go, new ones are set, the actions read
    // it again and the application learns what is edited. The argument may be the selection
    // itself, as from onRowClicked(). Sending selectionChanged() is left to the callers.
    void applySelection(const std::vector<Object>& objects, bool deriveTarget)
    {
        unmarkSelection();
        selection = objects;
        markSelection();
        layerActions->refresh();
        // The application reports a changed target back to onEditionTargetChanged(), which ignores
        // it while the flag is up; otherwise it would select again from within a selection. The
        // former value is restored instead of false, so that a nested call does not lower the flag
        // for the outer one.
        const bool was = selectingFlag;
        selectingFlag = true;
        auto restore = qScopeGuard([this, was] { selectingFlag = was; });
        K7AppState* state = K7AppState::instance();
        // With nothing or several items selected there is no single thing to edit.
        if (selection.size() != 1) {
            state->setEditedActionAndTarget(Object());
            return;
        }
        const Object only = selection.front();
        // A layer passes on an effect of its selected part, unless the caller wants the layer
        // itself as the target. An effect is its own target.
        const Object candidate = isLayer(only) && deriveTarget ? derivedTarget(only) : only;
        const EditionTargetPresenter judged(candidate);
        // A leaf effect becomes both the edited action and the target. A group or a layer can be a
        // target but is no action to edit. Whatever else comes, including a layer without a
        // derived effect, clears both.
        if (judged.isValid() && judged.isLeafAction())
            state->setEditedActionAndTarget(candidate);
        else if (judged.isValid()
            && (judged.isActionGroup() || judged.targetKind() == EditionTargetPresenter::LayerTarget))
            state->setEditionTarget(candidate);
        else
            state->setEditedActionAndTarget(Object());
    }

    // The first object decides the path. Layers are selected as rows and applied even if they were
    // selected already, since the part or the wanted target may differ. Effects have no row here,
    // so the list's selection is emptied, and the same effects again do nothing. An empty list
    // takes the second path.
    void setSelection(const std::vector<Object>& objects, bool deriveTarget)
    {
        const bool differs = objects != selection;
        if (!objects.empty() && isLayer(objects.front())) {
            std::vector<QWidget*> widgets;
            for (const Object& object : objects)
                if (LayerView* row = layerWidget(object))
                    widgets.push_back(row);
            bool changed = false;
            {
                // The list's signal would run the handler set in start(), which derives a target
                // in any case. It is blocked here, and the panel's signal is sent below in its
                // place.
                const QSignalBlocker blocker(list);
                changed = list->setSelection(widgets);
            }
            applySelection(objects, deriveTarget);
            if (changed)
                emit view->selectionChanged();
        } else if (differs) {
            {
                const QSignalBlocker blocker(list);
                list->setSelection(std::vector<QWidget*>());
            }
            applySelection(objects, deriveTarget);
            emit view->selectionChanged();
        }
    }

    // Options are bits: 1 adds to the present selection, 2 opens the folders around the items, 4
    // keeps a layer itself as the edition target. So 2 replaces the selection and reveals it, and
    // 6 does the same without deriving an effect.
    void select(const QVector<SelectionItem>& items, int options)
    {
        std::vector<Object> objects;
        if (options & 1)
            objects = selection;
        for (const SelectionItem& item : items) {
            // An invalid entry would stay selected with nothing to mark or show.
            if (!item.isValid())
                continue;
            objects.push_back(item.object);
            // The part goes to the row before setSelection(), because marking the layer and
            // deriving its target read the part back from there.
            if (LayerView* row = isLayer(item.object) ? layerWidget(item.object) : nullptr)
                row->setSelectedPart(itemZone(item));
            if (options & 2)
                openEnclosingFolders(item.object);
        }
        setSelection(objects, !(options & 4));
    }

    // The selection entry points reached from the event loop: a data error is logged, never thrown into Qt.
    void selectSafely(const QVector<SelectionItem>& items, int options)
    {
        try {
            select(items, options);
        } catch (const DataException& error) {
            logCaught(kLayersStackSelectionLog, __FILE__, __LINE__, error);
        }
    }

    // Opening a folder to show a selected item is not an edit of the document's content: no undo step.
    static void openEnclosingFolders(const Object& object)
    {
        try {
            // The parents are stacks and folders in turn up to the top; closed folders among them
            // are opened, so that an item nested several levels deep comes into view.
            for (Object up = object.parent(); up.isValid(); up = up.parent())
                if (isFolder(up) && LayerPresenter(up).collapsedState())
                    up.setPrimitive("GUIcollapsedState", Primitive(false));
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
    }

    void onMaterialChannelsListChanged()
    {
        {
            // Clearing and refilling would raise currentIndexChanged along the way. With signals
            // blocked, the handler runs once, by the direct call at the end, for the final choice.
            const QSignalBlocker blocker(channelSelector);
            const QVariant remembered = channelSelector->currentData();
            channelSelector->clear();
            try {
                const MaterialStackPresenter edited(K7AppState::instance()->editedStack());
                for (const Object& channel : edited.channels()) {
                    const ChannelPresenter presenter = ChannelPresenter::create(channel);
                    // Type 0 is what currentChannelType() answers for no channel, so such a
                    // channel gets no entry.
                    if (presenter.type() == 0)
                        continue;
                    channelSelector->addItem(presenter.label(), QVariant::fromValue(uint(presenter.type())));
                }
            } catch (const DataException& error) {
                QVX_LOG_CAUGHT(error);
            }
            // The channel type is looked up again, not its position: a type that was at index 2
            // and is now at index 1 is found at 1. If it is gone, the first entry is taken; an
            // empty list stays at -1, which the handler ignores.
            int found
                = remembered.isValid() ? channelSelector->findData(remembered, Qt::UserRole, Qt::MatchExactly) : -1;
            channelSelector->setCurrentIndex(found >= 0 ? found : 0);
        }
        onCurrentChannelTypeChanged(channelSelector->currentIndex());
    }

    void onCurrentChannelTypeChanged(int index)
    {
        if (index < 0)
            return;
        bool ok = false;
        const uint type = channelSelector->itemData(index).toUInt(&ok);
        // Stored before the signal goes out, so that a receiver that reads the preview channel
        // gets the new one.
        PanelFactories::instance().setLayerPreviewChannelType(ok ? type : 0);
        emit view->currentChannelTypeChanged();
    }

    // The way back from the application to the panel: a target set elsewhere is turned into the
    // layer or effect to select here. An invalid target clears the selection.
    void onEditionTargetChanged(const Object& target)
    {
        if (selectingFlag)
            return;
        try {
            const EditionTargetPresenter presenter(target);
            if (!presenter.isValid()) {
                view->clearSelection();
                return;
            }
            if (presenter.location() == 4)
                return;
            const Object layer = presenter.enclosingLayer();
            const Object actions = isLayer(layer) ? layer.getObject("actions") : Object();
            const Object mask = isLayer(layer) ? layer.getObject("maskActions") : Object();
            // The effect at index 0 of a stack, or an invalid object when the stack is missing or
            // empty.
            const auto firstOf = [](const Object& stack) {
                return stack.isValid() && stack.arraySize("items") > 0 ? stack.getObjectAt("items", 0) : Object();
            };
            // The first fill of a fill layer is shown as the layer itself. A fill found elsewhere,
            // in a mask or further up in the stack, is selected as an effect.
            if (target.is<PaintData::DataActionFill>()) {
                if (LayerPresenter(layer).layerType() == LayerPresenter::Fill && firstOf(actions) == target)
                    select({ SelectionItem(layer, 0) }, 2);
                else
                    select({ SelectionItem(target, 0) }, 2);
            } else if (target == firstOf(actions) && target.isValid()) {
                // The first content effect stands for its layer. The validity test beside the
                // comparison keeps an invalid target from matching the invalid object that an
                // empty stack gives.
                select({ SelectionItem(layer, 0) }, 2);
            } else if (target == firstOf(mask) && target.isValid()) {
                // Likewise the first mask effect stands for the layer with its mask part selected.
                select({ SelectionItem(layer, 1) }, 2);
            } else if (isLayer(target)) {
                // 6 includes 4: the layer itself was made the target, and deriving would replace
                // it by one of its effects.
                select({ SelectionItem(target, 0) }, 6);
            } else {
                select({ SelectionItem(target, 0) }, 2);
            }
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
    }

    LayersStackView* view = nullptr;
    LayersStackViewForm form;
    ComboBox* channelSelector = nullptr;
    QHBoxLayout* plugins = nullptr;
    QToolButton* addLayerButton = nullptr;
    QToolButton* addFillLayerButton = nullptr;
    QToolButton* addPresetLayerButton = nullptr;
    QToolButton* addFolderButton = nullptr;
    QToolButton* deleteLayerButton = nullptr;
    ListView* list = nullptr;
    LayerActions* layerActions = nullptr;
    // Layers or effects, in the order they were given. Methods that work on layers look at the
    // first entry to tell which kind it holds.
    std::vector<Object> selection;
    // Up while applySelection() tells the application its new target, so that the report coming
    // back is ignored.
    bool selectingFlag = false;
    std::unique_ptr<LayersStackViewUpdater> updater;
    // In the panel's coordinates, set by a left press; the drag distance, the row to drag and the
    // hot spot are measured from it.
    QPoint pressPosition;
    std::unique_ptr<DDHandler> dropHandler;
    // A guarded pointer, since the data is destroyed with its drag: it then becomes null and a
    // later drag cannot be mistaken for this one.
    mutable QPointer<const ObjectMimeData> ownDrag;
};

LayersStackView::LayersStackView(QWidget* parent)
    : AbstractDataView(parent)
{
    impl_ = std::make_unique<Impl_>(this);
    impl_->start();
    setAttribute(Qt::WA_MouseTracking);
}

LayersStackView::~LayersStackView()
{
    // Done while the private part is still whole: it takes the selection marks off the document's
    // objects, which may outlive the panel, and clears the edition target.
    impl_->resetPanel();
    impl_->updater.reset();
}

LayerView* LayersStackView::layerWidget(const Object& layer) const
{
    return impl_->layerWidget(layer);
}

LayersStackViewUpdater* LayersStackView::updater() const
{
    return impl_->updater.get();
}

ListView* LayersStackView::listView() const
{
    return impl_->list;
}

LayerActions* LayersStackView::layerActions() const
{
    return impl_->layerActions;
}

QVector<int> LayersStackView::rowPath(const QModelIndex& index) const
{
    return impl_->rowPath(index);
}

// 0 when the selector is empty or its entry holds no number.
int LayersStackView::currentChannelType() const
{
    bool ok = false;
    const uint type = impl_->channelSelector->currentData().toUInt(&ok);
    return ok ? static_cast<int>(type) : 0;
}

// A reference to the live list, which the next change of selection overwrites.
const std::vector<Object>& LayersStackView::selectedObjects() const
{
    return impl_->selection;
}

QVector<SelectionItem> LayersStackView::selectedItems() const
{
    return selectionItemsOf(impl_->selection, this);
}

QVector<Object> LayersStackView::selectionObjects(const QVector<SelectionItem>& items)
{
    QVector<Object> objects;
    for (const SelectionItem& item : items)
        objects.push_back(item.object);
    return objects;
}

void LayersStackView::select(const QVector<SelectionItem>& items, int options)
{
    impl_->select(items, options);
}

void LayersStackView::selectItem(const SelectionItem& item, int options)
{
    impl_->select({ item }, options);
}

// An invalid item leaves the selection as it is; the answer is true either way.
bool LayersStackView::selectForContextMenu(const SelectionItem& item)
{
    if (item.object.isValid())
        impl_->selectSafely({ item }, 2);
    return true;
}

// Plain objects name no part, so each layer keeps the part its row shows now, and an effect gets
// 0.
void LayersStackView::select(const std::vector<Object>& objects, int options)
{
    QVector<SelectionItem> items;
    for (const Object& object : objects)
        items.push_back(SelectionItem(object, impl_->partOf(object)));
    impl_->select(items, options);
}

// Sends no signal if nothing was selected, as setSelection() then finds no difference.
void LayersStackView::clearSelection()
{
    impl_->setSelection({}, false);
}

int LayersStackView::selectedZone(const Object& layer) const
{
    return impl_->partOf(layer);
}

// The parts are read from the rows, so this must run while the rows still exist, before a move or
// a removal.
QVector<SelectionItem> selectionItemsOf(const std::vector<Object>& objects, const LayersStackView* panel)
{
    QVector<SelectionItem> items;
    for (const Object& object : objects)
        items.push_back(SelectionItem(object, panel->selectedZone(object)));
    return items;
}

namespace {

// The texture set's number for a new layer's label; numbering starts from 1 when the stack cannot be found.
void nameNewItem(const Object& panelStack, Object item)
{
    try {
        setDefaultLayerLabel(materialStackAbove(panelStack), item);
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
        item.setPrimitive("label", Primitive(defaultLayerLabel(Object(), item).toStdString()));
    }
}

// The General page's UV scale while the page exists; else its stored preference "UV_SCALE" (group "General"
// of the settings store), 1 when absent, and a stored value that is no number or lies outside the
// preference's range 0.01 to 128 is brought back into it.
float defaultUvScale()
{
    if (const GeneralSettings_* page = GeneralSettings_::instance())
        return page->uvScale();
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    bool isNumber = false;
    const double stored = settings.value(QStringLiteral("UV_SCALE"), 1.0).toDouble(&isNumber);
    // Text such as "nan" or "inf" converts to a double as well, and NaN would pass through clamp()
    // unchanged, so both give 1. A stored 500 becomes 128, and a stored 0 becomes 0.01.
    if (!isNumber || !std::isfinite(stored))
        return 1.0f;
    return float(std::clamp(stored, 0.01, 128.0));
}

// A new fill's UV transforms take the preferred scale unless a source reads a mesh map through a bitmap input,
// whose texels must keep their placement.
void applyDefaultUvScale(const Object& layer)
{
    try {
        // The fill is the layer's first effect. An error on the way is logged here, so it costs
        // the preferred scale but not the new layer.
        Object fill = layer.getObject("actions").getObjectAt("items", 0);
        if (usesMeshMapInput(fill))
            return;
        const float scale = defaultUvScale();
        // The fill's transforms are edited in place: the layer is not in the document yet, so no step records it.
        for (const char* name : { "uvTransformation0", "uvTransformation1" })
            fill.getStruct(name).setPrimitive("scale", Primitive(PaintData::Float2 { scale, scale }));
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
}

} // namespace

// Names the new item, then inserts it above the selection inside the named macro, opening the folder that
// receives it.
void LayersStackView::insertNewItem(const Object& item, const QString& macro)
{
    // The item is named while it is outside the document, so the label needs no request of its
    // own. The place is read from the selection before the macro changes anything.
    nameNewItem(data(), item);
    const InsertionPoint point = insertionPoint();
    emit startMacro(macro);
    openDestinationFolder(point.stack);
    emit add_object_requested(point.stack, kItems, point.index, item);
    emit endMacro();
}

Object LayersStackView::addLayer()
{
    const Object stack = data();
    if (!stack.isValid())
        return Object();
    const Object layer = createPaintLayer(*stack.context());
    insertNewItem(layer, Impl_::tr("Add layer"));
    // Comes after the insertion, because select() needs the new row to set the part and to show it
    // as selected.
    select({ SelectionItem(layer, 0) }, 2);
    return layer;
}

// With false the selection is left to the caller, as groupLayers() needs: it moves layers into the
// folder first and selects the folder at the end.
Object LayersStackView::addFolder(bool select)
{
    const Object stack = data();
    if (!stack.isValid())
        return Object();
    const Object folder = createFolder(*stack.context());
    insertNewItem(folder, Impl_::tr("Add folder"));
    if (select)
        this->select({ SelectionItem(folder, 0) }, 2);
    return folder;
}

Object LayersStackView::addFillLayer()
{
    const Object stack = data();
    if (!stack.isValid())
        return Object();
    // The texture set's channels are passed to the new fill. If they cannot be read, the error is
    // logged and the layer is still made, with 0 passed for them.
    unsigned types = 0;
    try {
        types = static_cast<unsigned>(MaterialStackPresenter(materialStackAbove(stack)).channelTypes());
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    const Object layer = createFillLayer(*stack.context(), types, {});
    // Before the insertion, as the scale is written directly into the layer and not requested.
    applyDefaultUvScale(layer);
    insertNewItem(layer, Impl_::tr("Add fill layer"));
    select({ SelectionItem(layer, 0) }, 2);
    return layer;
}

// Makes a layer from a resource without placing it. An invalid result means that there was no
// resource or no data, that the kind makes no layer, or that an error was logged. The stack given
// here leads to the material whose mesh maps the layer is set to use.
Object LayersStackView::createLayerWithResource(const Object& stack, const AbstractResource* resource)
{
    const std::shared_ptr<ILayerResources> resources = PanelFactories::instance().layerResources;
    const Object root = data();
    if (!resources || !resource || !root.isValid())
        return Object();
    try {
        const ILayerResources::Kind kind = resources->kindOf(resource);
        if (kind == ILayerResources::None || kind == ILayerResources::SmartMask)
            return Object();
        const Object layer = resources->createLayer(resource, *root.context(), stack);
        if (!layer.isValid())
            return Object();
        // Layers made from other kinds keep the UV scale they come with.
        if (kind == ILayerResources::MaterialPreset || kind == ILayerResources::Material)
            applyDefaultUvScale(layer);
        updateLayerMeshMaps(layer, materialAbove(stack));
        return layer;
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    return Object();
}

// The new layer goes into the panel's own stack whatever is selected; the stack passed in serves
// to make the layer, not to place it.
Object LayersStackView::addLayerWithResource(const Object& stack, const AbstractResource* resource)
{
    const Object layer = createLayerWithResource(stack, resource);
    emit add_object_requested(data(), kItems, -1, layer);
    openDestinationFolder(data());
    return layer;
}

void LayersStackView::dropResource(const AbstractResource* resource)
{
    // A resource that makes no layer opens no step: the history keeps no empty one.
    const std::shared_ptr<ILayerResources> resources = PanelFactories::instance().layerResources;
    const ILayerResources::Kind kind = resources && resource ? resources->kindOf(resource) : ILayerResources::None;
    if (kind == ILayerResources::None || kind == ILayerResources::SmartMask)
        return;
    try {
        const Object stack = materialStackAbove(data());
        emit startMacro(Impl_::tr("Drag&Drop resource"));
        const Object layer = addLayerWithResource(stack, resource);
        emit endMacro();
        if (layer.isValid())
            select({ SelectionItem(layer, 0) }, 2);
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
}

void LayersStackView::dropResourceWithMask(const AbstractResource* resource, PaintData::Float3 color)
{
    // A resource that makes no layer opens no step: the history keeps no empty one.
    const std::shared_ptr<ILayerResources> resources = PanelFactories::instance().layerResources;
    const ILayerResources::Kind kind = resources && resource ? resources->kindOf(resource) : ILayerResources::None;
    if (kind == ILayerResources::None || kind == ILayerResources::SmartMask)
        return;
    try {
        const Object stack = materialStackAbove(data());
        Object layer;
        emit startMacro(Impl_::tr("Drag&Drop resource with mask"));
        {
            // The guard closes the macro before the layer is selected, and also when making the
            // layer fails.
            auto close = qScopeGuard([this] { emit endMacro(); });
            layer = addLayerAndMaskWithResource(stack, resource, color);
        }
        if (layer.isValid())
            select({ SelectionItem(layer, 0) }, 2);
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
}

// The action may already be part of the document or, as from createMaskWithColor(), still be under
// construction; the entry is sent as a request in both cases.
void LayersStackView::addColorSelection(const Object& action, PaintData::Float3 color)
{
    Struct entry;
    try {
        entry = data().context()->createStruct("DataColor");
        entry.setPrimitive("value", Primitive(color));
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    emit add_struct_requested(action, QStringLiteral("selectedColors"), -1, entry);
}

// The colour goes to the last effect of the layer's mask; a layer without one gives an invalid
// object. addLayerAndMaskWithResource() compares the layer with sameLayerWithColorSelection()
// before calling.
Object LayersStackView::addMaskWithColor(const Object& layer, PaintData::Float3 matId)
{
    const Object last = isLayer(layer) ? lastStackItem(layer, "maskActions") : Object();
    if (!last.isValid())
        return Object();
    addColorSelection(last, matId);
    return layer;
}

// Puts the mask, its colour selection and the source bitmap together first and requests the
// layer's insertion last, so that it enters the panel's stack complete. An invalid layer, as from
// a failed creation, is passed back as nothing.
Object LayersStackView::createMaskWithColor(const Object& layer, PaintData::Float3 matId)
{
    if (!layer.isValid())
        return Object();
    const Object mask = requestNewMask(this, layer);
    Object action = createColorSelectionFilter(*layer.context(), true);
    Object bitmap = layer.context()->createObject("DataBitmap");
    bitmap.setPrimitive("urlToBitmapRes", Primitive(meshMapAliasUrl(MeshMapUsage_ID).toStdString()));
    action.setObject("sourceBitmap", bitmap);
    addColorSelection(action, matId);
    emit add_object_requested(mask, kItems, -1, action);
    emit add_object_requested(data(), kItems, -1, layer);
    openDestinationFolder(data());
    return layer;
}

Object LayersStackView::addLayerAndMaskWithResource(
    const Object& stack, const AbstractResource* resource, PaintData::Float3 matId)
{
    // Runs from the viewers' drop slots: a data error is logged there, not let out into the event loop.
    try {
        // Dropping the same resource for another colour extends the top layer's colour selection
        // instead of stacking a second equal layer; the layer made for the comparison is then not
        // added. The top layer is read before the new one is made.
        const Object top = lastStackItem(stack, "stack");
        const Object layer = createLayerWithResource(stack, resource);
        if (isLayer(top) && sameLayerWithColorSelection(layer, top))
            return addMaskWithColor(top, matId);
        return createMaskWithColor(layer, matId);
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    return Object();
}

// A selection of effects is left alone before the macro starts, so no empty macro is opened.
void LayersStackView::setSelectionColorTag(int tag)
{
    if (!selectionFirstIsLayer(impl_->selection))
        return;
    emit startMacro(Impl_::tr("Add color to selected layer(s)"));
    setLayersColorTag(this, tag, QVector<Object>(impl_->selection.begin(), impl_->selection.end()));
    emit endMacro();
}

// New items go directly above the first selected one: with the layer at index 1 selected they get
// index 2 of its stack, which may be a folder's. A selected effect counts as its layer. With no
// selection, or a layer found in no stack, the place is the top of the panel's stack, where the
// index equals the number of items.
LayersStackView::InsertionPoint LayersStackView::insertionPoint() const
{
    const Object root = data();
    const InsertionPoint top { root, root.isValid() ? static_cast<int32_t>(root.arraySize("items")) : -1 };
    if (impl_->selection.empty())
        return top;
    Object reference = impl_->selection.front();
    if (ToolPresenter(reference).isValid())
        reference = layerOfEffect(reference);
    const Object stack = layerListOf(reference);
    const int32_t index = indexInStack(stack, reference);
    if (index < 0)
        return top;
    return { stack, index + 1 };
}

// Turns a row and a position at it into a stack and an index. Stacks count from the bottom while
// the list shows the top first, so above a row means the next higher index and below it means the
// row's own. For a move the index is counted as if the moved items were already gone. An invalid
// stack in the result means that nothing can be dropped there.
LayersStackView::InsertionPoint LayersStackView::dropInsertionPoint(
    const Object& target, int position, int dropAction, const QVector<SelectionItem>& items, bool leaveFolder) const
{
    InsertionPoint point { layerListOf(target), 0 };
    const Object sub = isFolder(target) ? folderSubStack(target) : Object();
    const int32_t at = indexInStack(point.stack, target);
    switch (position) {
    case DragAndDropDelegate::OnItem:
        if (!sub.isValid())
            return {};
        // Onto a folder means the bottom of its content.
        point = { sub, 0 };
        break;
    case DragAndDropDelegate::AboveItem:
        point.index = at + 1;
        break;
    case DragAndDropDelegate::BelowItem:
        if (!leaveFolder) {
            // Below an open folder the list shows the top of its content, so the item goes in
            // there. Below a closed folder, or another layer, it goes underneath in the same
            // stack.
            if (sub.isValid() && !LayerPresenter(target).collapsedState())
                point = { sub, static_cast<int32_t>(sub.arraySize("items")) };
            else
                point.index = at;
            break;
        }
        point.index = at;
        // A drop beside the rows must leave the folders: below the bottom item of a folder means
        // below the folder itself, level by level. For the item at 0 in a folder at index 2, the
        // place is index 2 of the outer stack. The climb ends at an index other than 0 or at a
        // stack that belongs to no folder.
        while (point.index == 0) {
            const Object folder = layerOfStack(point.stack);
            if (!folder.isValid())
                break;
            point.stack = layerListOf(folder);
            point.index = indexInStack(point.stack, folder);
        }
        break;
    default:
        return {};
    }
    if (dropAction == Qt::MoveAction && point.stack.isValid()) {
        // Moved items that lie lower in the same stack shift the place down when they are taken
        // out. In a b c d, dragging a above c gives 3, lowered to 2; b c d then takes a at 2 and
        // becomes b c a d. The comparison uses the original index, so that one correction does not
        // affect the next.
        const int32_t original = point.index;
        for (const SelectionItem& item : items)
            if (layerListOf(item.object) == point.stack && indexInStack(point.stack, item.object) < original)
                --point.index;
    }
    return point;
}

// Compares the present places with those moveItems() would give, where the last item lands at
// point.index and the ones before it above. Items at 2 and 1 with index 1 would stay as they are,
// so the answer is false. The index must already be lowered as dropInsertionPoint() does it.
bool LayersStackView::moveChangesOrder(const QVector<SelectionItem>& items, const InsertionPoint& point) const
{
    if (!point.stack.isValid())
        return false;
    // A folder cannot move into its own content, however deep the target stack lies.
    for (const SelectionItem& item : items)
        if (item.object == point.stack || item.object.isAncestorOf(point.stack))
            return false;
    int32_t i = point.index;
    for (int k = items.size() - 1; k >= 0; --k, ++i)
        if (layerListOf(items[k].object) != point.stack || indexInStack(point.stack, items[k].object) != i)
            return true;
    return false;
}

// "Layer 1" gives the base "Layer 1 copy", and next to "Layer 1 copy 2" the result is "Layer 1
// copy 3". A label that already ends in "copy" and a number keeps its base, so copies of copies
// count on instead of growing longer. Siblings with other text after the base have no readable
// number and are passed over.
QString LayersStackView::nextCopyLabel(const Object& stack, const QString& label)
{
    const QString word = QStringLiteral("copy");
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("(.* %1) \\d+").arg(word)));
    const QRegularExpressionMatch match = pattern.match(label);
    const QString base = match.hasMatch() ? match.captured(1) : label + QLatin1Char(' ') + word;
    int n = 0;
    try {
        for (auto range = stack.objects("items"); range.first != range.second; ++range.first) {
            const QString sibling = LayerPresenter(*range.first).label();
            if (!sibling.startsWith(base))
                continue;
            bool ok = false;
            const int value = sibling.mid(base.size()).trimmed().toInt(&ok, 10);
            if (ok)
                n = std::max(n, value);
        }
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    return base + QLatin1Char(' ') + QString::number(n + 1);
}

// The panel's own stack belongs to no folder, so nothing is requested for it.
void LayersStackView::openDestinationFolder(const Object& stack)
{
    const Object folder = layerOfStack(stack);
    if (folder.isValid())
        emit set_object_primitive_requested(folder, QStringLiteral("GUIcollapsedState"), Primitive(false));
}

void LayersStackView::groupLayers()
{
    if (!selectionFirstIsLayer(impl_->selection) || !data().isValid())
        return;
    // A layer inside a selected folder moves along with that folder and must not be moved a second
    // time on its own.
    const QVector<SelectionItem> items = removeNestedItems(selectedItems());
    emit startImmediateMacro(Impl_::tr("Group layer(s)"), data().context());
    // The folder is placed above the first selected layer and then filled. The items are read
    // before it, as they must not depend on what the insertion does to the rows.
    const Object folder = addFolder(false);
    const QVector<SelectionItem> moved = moveItems(items, { folder.getObject("subStack"), 0 });
    emit endMacro();
    // The layers reach the folder as copies with new rows, so their selected parts are set again.
    for (const SelectionItem& item : moved)
        if (LayerView* row = impl_->layerWidget(item.object))
            row->setSelectedPart(item.zone);
    if (LayerView* row = impl_->layerWidget(folder))
        impl_->list->setSelection(std::vector<QWidget*> { row });
}

namespace {

// The instance layers of every instanced layer of a tree, and the models of the instance layers inside it.
void collectInstanceLinks(
    const Object& layer, PaintData::InstancesInfo& info, std::set<uint64_t>& instances, std::set<uint64_t>& models)
{
    RemoveLayersWalker walker;
    walker.hook = [&](const Object& visited) {
        // The instances info works on the native layer classes; the cast gives null for a visited
        // object of another type.
        const auto* base = visited.as<PaintData::DataLayerBase>();
        if (base && info.isSource(*base))
            info.forEachInstanceOf(
                *base, [&](const PaintData::DataLayerInstance& instance) { instances.insert(instance.uid); });
    };
    walkLayers(layer, walker);
    models.insert(walker.models.begin(), walker.models.end());
    if (layer.is<PaintData::DataLayerInstance>()) {
        walker.onInstance(layer);
        models.insert(walker.models.begin(), walker.models.end());
    }
}

} // namespace

// Removes the items and adds them at the target. Within one stack the same object returns and
// keeps its uid. From another stack a clone with new uids goes in, so instances get the clone as
// their model and anchor links are restored in a second batch. The result names the layers now in
// place, clones included. point.index must be counted without the items that leave this stack.
QVector<SelectionItem> LayersStackView::moveItems(const QVector<SelectionItem>& items, const InsertionPoint& point)
{
    QVector<SelectionItem> result;
    if (!point.stack.isValid())
        return result;
    DataContext* context = point.stack.context();
    emit startImmediateMacro(QStringLiteral("Move layers"), context);
    auto closeMove = qScopeGuard([this] { emit endMacro(); });
    try {
        emit startMacro(QString());
        auto closeBatch = qScopeGuard([this] { emit endMacro(); });
        // Old uid to new uid for the cloned trees together; an object moved within its stack does
        // not appear.
        std::map<uint64_t, uint64_t> copies;
        PaintData::InstancesInfo* info = updatedInstancesInfo(point.stack);
        std::vector<std::pair<Object, int32_t>> removals;
        std::vector<std::pair<Object, uint64_t>> repointed;
        // The links of the layers that leave their stack as copies with new uids, relinked to the copies after.
        ViewReferenceSink sink(this);
        StackReferencesCache references;
        std::vector<ReferencesBackup> links;
        for (const SelectionItem& item : items) {
            const Object stack = layerListOf(item.object);
            const int32_t index = indexInStack(stack, item.object);
            if (index < 0)
                continue;
            removals.emplace_back(stack, index);
            Object moved = item.object;
            if (stack != point.stack) {
                // Recorded before the removal, while the links can still be read at their old
                // place.
                if (isLayer(item.object))
                    mergeReferencesBackup(links, backupReferences(item.object, sink, references));
                std::map<uint64_t, uint64_t> table;
                moved = item.object.clone(&table, context);
                copies.insert(table.begin(), table.end());
                // Instances elsewhere still name the original as their model. They are looked up
                // now, while the original is in place, and are requested to follow the clone once
                // it has been added.
                if (info && isLayer(item.object)) {
                    MoveLayersWalker walker;
                    walker.hook = [&](const Object& visited) {
                        const auto* base = visited.as<PaintData::DataLayerBase>();
                        const auto found = table.find(visited.uid());
                        if (!base || found == table.end() || !info->isSource(*base))
                            return;
                        info->forEachInstanceOf(*base, [&](const PaintData::DataLayerInstance& instance) {
                            const uint64_t uid = instance.uid;
                            repointed.emplace_back(context->findObject(uid), found->second);
                        });
                    };
                    walkLayers(item.object, walker);
                }
            }
            result.push_back(SelectionItem(moved, item.zone, 0));
        }
        for (ReferencesBackup& backup : links)
            remapReferencesBackup(backup, copies);
        // A removal applies after the ones requested before it: the highest index of a stack goes first, so
        // that no request stales another.
        std::stable_sort(removals.begin(), removals.end(),
            [](const auto& a, const auto& b) { return a.first == b.first ? a.second > b.second : a.first < b.first; });
        for (const auto& [stack, index] : removals)
            emit remove_object_requested(stack, kItems, index);
        // Items added at the same index push the earlier ones up: with A and B at index 2, A goes
        // to 2, then B takes 2 and A is at 3. The first item thus ends on top, which is the order
        // moveChangesOrder() compares with.
        for (const SelectionItem& item : result)
            emit add_object_requested(point.stack, kItems, point.index, item.object);
        // An instance that was itself cloned in this move has been replaced by its clone and is
        // passed over.
        for (const auto& [instance, uid] : repointed)
            if (instance.isValid() && !copies.count(instance.uid()))
                emit set_object_primitive_requested(
                    instance, QStringLiteral("model"), Primitive(PaintData::DataWeakRefBase(uid)));
        // The relinks read the stack as the move left it.
        closeBatch.dismiss();
        // Sent by hand in place of the dismissed guard, so that this macro ends once and before
        // the relinking starts its own.
        emit endMacro();
        if (!links.empty()) {
            emit startMacro(QString());
            auto closeRelink = qScopeGuard([this] { emit endMacro(); });
            // Asked for again, since the move has changed which layers exist; the application's
            // own info serves if there is none.
            const PaintData::InstancesInfo* after = updatedInstancesInfo(point.stack);
            DataGraphHolder holder;
            for (const ReferencesBackup& backup : links)
                restoreReferences(backup, sink, holder, after ? *after : K7AppState::instance()->instancesInfo());
        }
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    // Still inside the outer macro, which its guard closes on return.
    openDestinationFolder(point.stack);
    return result;
}

// A layer inside a selected folder is left out, or it would be copied twice.
QVector<SelectionItem> LayersStackView::duplicateSelection()
{
    return pasteItems(removeNestedItems(selectedItems()));
}

QVector<SelectionItem> LayersStackView::pasteItems(
    const QVector<SelectionItem>& items, const std::vector<ReferenceLink>& followers)
{
    return pasteItemsAt(items, insertionPoint(), followers);
}

// Clones the items, cleans and labels the clones outside the document, then requests them at one
// index, so that the first ends on top as in moveItems(). Links are restored in a second batch,
// when the copies have their place. Mesh maps are updated after the inner macro has ended but
// inside the outer one, which holds the paste together.
QVector<SelectionItem> LayersStackView::pasteItemsAt(
    const QVector<SelectionItem>& items, const InsertionPoint& point, const std::vector<ReferenceLink>& followers)
{
    QVector<SelectionItem> result;
    if (!point.stack.isValid() || items.isEmpty())
        return result;
    DataContext* context = point.stack.context();
    emit startImmediateMacro(Impl_::tr("Copy layer(s)"), context);
    {
        emit startImmediateMacro(QStringLiteral("Paste layers"), context);
        auto closePaste = qScopeGuard([this] { emit endMacro(); });
        std::map<uint64_t, uint64_t> copies;
        std::vector<ReferenceLink> between;
        try {
            emit startMacro(QString());
            auto closeBatch = qScopeGuard([this] { emit endMacro(); });
            CleanSelectionWeakRefVisitor cleaner(K7AppState::instance()->editedStack());
            std::vector<Object> made;
            for (const SelectionItem& item : items) {
                if (!item.isValid())
                    continue;
                std::map<uint64_t, uint64_t> table;
                Object copy = item.object.clone(&table, context);
                copies.insert(table.begin(), table.end());
                copy.accept(cleaner);
                made.push_back(copy);
                result.push_back(SelectionItem(copy, item.zone, 0));
                // Pasted beside its original, the copy gets a numbered label; in another stack it
                // keeps the one it has. A failure here is logged, and the copy is still pasted.
                if (layerListOf(item.object) == point.stack) {
                    try {
                        copy.setPrimitive("label",
                            Primitive(nextCopyLabel(point.stack, LayerPresenter(item.object).label()).toStdString()));
                    } catch (const DataException& error) {
                        QVX_LOG_CAUGHT(error);
                    }
                }
            }
            // The links among the copies are collected here, before insertion, and go to
            // relinkPasted() in the second batch.
            between = breakCopiedReferences(made, copies);
            for (const SelectionItem& item : result)
                emit add_object_requested(point.stack, kItems, point.index, item.object);
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
        // The copies read each other's anchors, and what followed a cut layer's anchors follows its copy, where
        // the stack's order allows it.
        if (!between.empty() || (!followers.empty() && !result.isEmpty())) {
            try {
                emit startMacro(QString());
                auto closeRelink = qScopeGuard([this] { emit endMacro(); });
                ViewReferenceSink sink(this);
                const PaintData::InstancesInfo* info = updatedInstancesInfo(point.stack);
                relinkPasted(between, followers, copies, materialStackAbove(point.stack),
                    info ? *info : K7AppState::instance()->instancesInfo(), sink);
            } catch (const DataException& error) {
                QVX_LOG_CAUGHT(error);
            }
        }
        openDestinationFolder(point.stack);
    }
    const Object material = materialAbove(data());
    for (const SelectionItem& item : result)
        emit update_mesh_maps_requested(material, item.object);
    emit endMacro();
    return result;
}

// Removes the layers and also the instances of layers found inside them, which may lie outside the
// selection. The links that pointed into the removed layers go to `followers` if it is given, so
// that a cut can pass them on to a later paste.
void LayersStackView::removeItems(
    const std::vector<Object>& objects, const QString& name, std::vector<ReferenceLink>* followers)
{
    const Object root = data();
    if (!root.isValid())
        return;
    DataContext* context = root.context();
    emit startImmediateMacro(name, context);
    auto close = qScopeGuard([this] { emit endMacro(); });
    try {
        // What followed an anchor of a removed layer keeps that anchor's label, as for a removed effect.
        {
            emit startMacro(QString());
            auto closeBatch = qScopeGuard([this] { emit endMacro(); });
            ViewReferenceSink sink(this);
            StackReferencesCache references;
            // A pass of its own before the removals, so that the links of a layer are read while
            // the other layers are still in place.
            for (const Object& object : removeNestedObjects(objects)) {
                if (!isLayer(object))
                    continue;
                ReferencesBackup backup = backupReferences(object, sink, references);
                if (followers)
                    followers->insert(followers->end(), backup.inward.begin(), backup.inward.end());
            }
        }
        // Uids in a set: an instance that is also selected is removed once.
        std::set<uint64_t> removed;
        std::set<uint64_t> models;
        std::set<uint64_t> instances;
        PaintData::InstancesInfo* info = updatedInstancesInfo(root);
        for (const Object& object : removeNestedObjects(objects)) {
            if (!isLayer(object))
                continue;
            removed.insert(object.uid());
            if (info)
                collectInstanceLinks(object, *info, instances, models);
        }
        removed.insert(instances.begin(), instances.end());
        // A uid can be gone with a folder removed before it: it is skipped, never removed at a guessed index.
        for (uint64_t uid : removed) {
            // Object, stack and index are read again for each uid, because the removals before it
            // may have taken the object away or shifted its index.
            const Object object = context->findObject(uid);
            const Object stack = layerListOf(object);
            // A stack that lies neither in a document nor in the panel's own tree is left alone.
            if (!documentAbove(stack).isValid() && stack != root && !root.isAncestorOf(stack))
                continue;
            const int32_t index = indexInStack(stack, object);
            if (index < 0)
                continue;
            emit remove_object_requested(stack, kItems, index);
        }
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
}

void LayersStackView::removeLayers()
{
    if (!selectionFirstIsLayer(impl_->selection))
        return;
    removeItems(impl_->selection, Impl_::tr("Remove layer(s)"));
}

namespace {

// The copy belongs to no stack, so it does not go away with the original in a cut. A failure with
// the mesh maps is logged and the copy is still returned. The origin's uid travels along, as
// instantiateLayer() finds the model by it.
SelectionItem detachedCopy(const SelectionItem& item, const Object& material, quint64 originUid,
    std::map<uint64_t, uint64_t>* uidMap = nullptr)
{
    const Object copy = item.object.clone(uidMap, item.object.context());
    try {
        if (material.isValid())
            aliasLayerMeshMaps(copy, material);
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    return SelectionItem(copy, item.zone, originUid);
}

// Copies of the items for the clipboard; links between them follow the copies. `uidMap` gets every copied uid.
QVector<SelectionItem> detachedCopies(
    const QVector<SelectionItem>& items, const Object& material, std::map<uint64_t, uint64_t>& uidMap)
{
    QVector<SelectionItem> copies;
    std::vector<Object> made;
    for (const SelectionItem& item : items) {
        if (!item.isValid())
            continue;
        std::map<uint64_t, uint64_t> table;
        copies.push_back(detachedCopy(item, material, item.object.uid(), &table));
        uidMap.insert(table.begin(), table.end());
        made.push_back(copies.back().object);
    }
    // After the loop, as a link may point to a layer that is copied later than the one holding it.
    redirectCopiedReferences(made, uidMap);
    return copies;
}

// Zone 1 is the mask; another value counts as the content.
const char* partMember(int zone)
{
    return zone == 1 ? "maskActions" : "actions";
}

} // namespace

QVector<SelectionItem> LayersStackView::copySelection() const
{
    QVector<SelectionItem> items = selectedItems();
    // The reduction to outermost items applies to layers; selected effects are copied as they are.
    if (selectionFirstIsLayer(items))
        items = removeNestedItems(items);
    QVector<SelectionItem> copies;
    try {
        std::map<uint64_t, uint64_t> uidMap;
        copies = detachedCopies(items, materialAbove(data()), uidMap);
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    return copies;
}

// The copies are made before anything is removed, and the list of objects to remove is filled
// after them, so a failed copy leaves the layers in place.
QVector<SelectionItem> LayersStackView::cutSelection(std::vector<ReferenceLink>* followers)
{
    const QVector<SelectionItem> items = removeNestedItems(selectedItems());
    QVector<SelectionItem> copies;
    std::map<uint64_t, uint64_t> uidMap;
    std::vector<Object> objects;
    try {
        copies = detachedCopies(items, materialAbove(data()), uidMap);
        for (const SelectionItem& item : items)
            if (item.isValid())
                objects.push_back(item.object);
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    std::vector<ReferenceLink> inward;
    removeItems(objects, Impl_::tr("Cut layer(s)"), &inward);
    // The links are worked over with the uids of the copies; pasteItems() takes the result, so
    // that what followed a cut layer can follow its pasted copy.
    if (followers)
        *followers = followersOutside(inward, uidMap);
    return copies;
}

// The copy carries origin uid 0: it is meant for pasteLayerPart(), and instantiateLayer() makes
// nothing from it. An item that is no layer gives an empty one.
SelectionItem LayersStackView::copyLayerPart(const SelectionItem& item) const
{
    try {
        if (isLayer(item.object))
            return detachedCopy(item, materialAbove(data()), 0);
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    return SelectionItem();
}

// Replaces one part of the target layer by a copy of one part of the source. The zones are
// independent, so a mask can become content and the other way round. The target is returned in
// each case, also when nothing was pasted.
SelectionItem LayersStackView::pasteLayerPart(const SelectionItem& target, const SelectionItem& source)
{
    const Object root = data();
    if (!root.isValid() || !isLayer(target.object) || !isLayer(source.object))
        return target;
    DataContext* context = root.context();
    emit startImmediateMacro(Impl_::tr("Paste layer content"), context);
    auto close = qScopeGuard([this] { emit endMacro(); });
    try {
        // Cloned before the target changes, so that source and target may be the same layer.
        const Object part = source.object.getObject(partMember(source.zone));
        const Object copy = part.isValid() ? part.clone(context) : Object();
        emit startMacro(QString());
        auto closeBatch = qScopeGuard([this] { emit endMacro(); });
        if (copy.isValid()) {
            CleanSelectionWeakRefVisitor cleaner(K7AppState::instance()->editedStack());
            copy.accept(cleaner);
        }
        // What followed an anchor of the replaced stack keeps that anchor's label.
        const Object replaced = target.object.getObject(partMember(target.zone));
        // Must come before the request below, while the stack to be replaced is still in place and
        // its links can be read.
        if (replaced.isValid())
            detachStackLinks(replaced, this);
        emit set_object_requested(target.object, QString::fromLatin1(partMember(target.zone)), copy);
        if (copy.isValid())
            emit update_mesh_maps_requested(materialAbove(root), copy);
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
    return target;
}

// An instance needs its model in the document, found by the uid that the copied item carries.
// After a cut, or for a copy without an origin, none is made and the result is invalid. The mesh
// maps are updated once the inner macro has ended, inside the outer one.
SelectionItem LayersStackView::instantiateLayer(const SelectionItem& source)
{
    const InsertionPoint point = insertionPoint();
    if (!point.stack.isValid())
        return SelectionItem();
    DataContext* context = point.stack.context();
    SelectionItem result;
    emit startImmediateMacro(Impl_::tr("Instantiate layer"), context);
    {
        emit startImmediateMacro(QStringLiteral("Instantiate layer"), context);
        auto close = qScopeGuard([this] { emit endMacro(); });
        try {
            const Object model = source.originUid ? context->findObject(source.originUid) : Object();
            if (isLayer(model) && documentAbove(model).isValid()) {
                emit startMacro(QString());
                auto closeBatch = qScopeGuard([this] { emit endMacro(); });
                const Object instance = createInstanceLayer(model);
                if (instance.isValid()) {
                    emit add_object_requested(point.stack, kItems, point.index, instance);
                    result = SelectionItem(instance, 0, 0);
                }
            }
        } catch (const DataException& error) {
            QVX_LOG_CAUGHT(error);
        }
        if (result.isValid())
            openDestinationFolder(point.stack);
    }
    if (result.isValid())
        emit update_mesh_maps_requested(materialAbove(data()), result.object);
    emit endMacro();
    return result;
}

void LayersStackView::saveState(Object state)
{
    saveLayersState(this, std::move(state));
}

void LayersStackView::restoreState(const Object& state)
{
    restoreLayersState(this, state);
}

void LayersStackView::onContextMenuRequested(QPoint pos, MenuRole wantedRole)
{
    // The wanted role applies to a single item; with none or several selected, the menu for
    // multiple selection is shown.
    const int role = impl_->selection.size() == 1 ? int(wantedRole) : int(LayerActions::MultipleSelection);
    // The document may have changed since the selection did: the entries show its state now.
    impl_->layerActions->refresh();
    QMenu menu(this);
    menu.addActions(impl_->layerActions->actions(role));
    ModalRunner::instance().execMenu(menu, pos);
}

// A new stack is read from scratch. Later changes inside it reach the rows through the model's
// watchers, without a reload.
void LayersStackView::updateFromData(const Object&)
{
    try {
        impl_->reload();
    } catch (const DataException& error) {
        QVX_LOG_CAUGHT(error);
    }
}

void LayersStackView::clearData()
{
    impl_->resetPanel();
}

int LayersStackView::watchMode() const
{
    return 2;
}

void LayersStackView::watchData(const Object& object)
{
    // The former updater goes before the new one is made, so that the two do not overlap. Without
    // a valid object the panel has none.
    impl_->updater.reset();
    if (object.isValid())
        impl_->updater = std::make_unique<LayersStackViewUpdater>(object);
}

void LayersStackView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        impl_->pressPosition = event->pos();
    AbstractDataView::mousePressEvent(event);
}

void LayersStackView::mouseMoveEvent(QMouseEvent* event)
{
    AbstractDataView::mouseMoveEvent(event);
    // The left button alone must be down, and the way is counted as horizontal plus vertical
    // distance: with a start distance of 10, a move by (6, 3) is still a click and one by (6, 4)
    // starts the drag.
    if (event->buttons() != Qt::LeftButton
        || (event->pos() - impl_->pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    impl_->startDrag();
}

// The caller takes ownership; startDrag() passes the data on to its QDrag. It is remembered here
// so that isOwnDrag() recognises it when it comes back over the rows.
ObjectMimeData* LayersStackView::makeDragData() const
{
    auto* data = new ObjectMimeData(removeNestedItems(selectedItems()), ObjectMimeData::Copied);
    impl_->ownDrag = data;
    return data;
}

void LayersStackView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu belongs to the list and the widgets inside it; a click on the buttons or the
    // channel selector opens none here.
    QWidget* under = childAt(event->pos());
    if (!under || (under != impl_->list && !impl_->list->isAncestorOf(under)))
        return;
    event->accept();
    onContextMenuRequested(
        event->globalPos(), impl_->selection.size() == 1 ? LayerActions::Generic : LayerActions::MultipleSelection);
}

// Moving the mouse in gives the list the keyboard without a click. This happens only while the
// application has an active window, so that it does not take the focus from another program. A
// line edit keeps the focus, as the user may be typing there, and so does a widget already inside
// the list.
void LayersStackView::enterEvent(QEvent* event)
{
    AbstractDataView::enterEvent(event);
    if (!QApplication::activeWindow())
        return;
    impl_->list->window()->activateWindow();
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || (focus && impl_->list->isAncestorOf(focus)))
        return;
    impl_->list->setFocus(Qt::OtherFocusReason);
    impl_->list->update();
}

} // namespace Qvx
