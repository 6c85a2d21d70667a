/*
 * Shows the family of instances around one layer as a tree and explains the shown instance's error
 * below it. updateFromData passes the layer to rebuild, which climbs to the family's root, fills
 * the item model downwards from there and records every item in indexOfUid; that map also stops
 * loops, finds the current row and tells which label changes matter. Once watchData has attached
 * the listener, onNotification condenses document changes into dirty flags and asks the view to
 * reload when no batch is open. Clicks go the other way: jump waits for the event loop, then sets
 * the edited stack and the edition target in the application state.
 */
#include "views/src/LayerInstanceView.h"

#include "data/src/BaseListener.h"
#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/InstancesInfo.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ViewsLogChannels.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <unordered_map>
#include <unordered_set>

namespace Qvx {

namespace {

using PaintData::InstancesInfo;

bool isA(const Object& object, const char* className)
{
    return object.isValid() && object.type() && object.type()->inherits(className);
}

// Instances in error answer the foreground role with the error colour.
class CustomStandardItemModel : public QStandardItemModel
{
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        // index.data comes back into this override with ErrorRole, which falls through to the base
        // class, so the recursion ends after one level.
        if (role == Qt::ForegroundRole && index.data(LayerInstanceView::ErrorRole).toBool())
            return errorColor_;
        return QStandardItemModel::data(index, role);
    }

    void setErrorColor(const QColor& color)
    {
        // An unchanged colour must not reach the reset below, since a reset makes the attached
        // tree drop its selection and its expanded rows.
        if (color == errorColor_)
            return;
        // The colour is not stored in the items, so the views are told through a reset that what
        // they have drawn is out of date.
        beginResetModel();
        errorColor_ = color;
        endResetModel();
    }

private:
    QColor errorColor_ = Qt::red;
};

// A selected row keeps its own text colour, an error row a lighter shade of it.
class CustomStyledItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        // makeItem sets no foreground, so only rows in error answer with a colour; for the others
        // the variant is invalid and the else branch runs.
        if (foreground.canConvert<QColor>() && foreground.value<QColor>().isValid()) {
            const QColor color = foreground.value<QColor>();
            option->palette.setColor(QPalette::Text, color);
            // lighter(150) multiplies the HSV value by 1.5. Pure red is already at full value, so
            // the excess is taken off its saturation instead, which falls to about half and gives
            // a pink that stands out on the highlight.
            option->palette.setColor(QPalette::HighlightedText, color.lighter(150));
        } else {
            option->palette.setBrush(QPalette::HighlightedText, option->palette.brush(QPalette::Text));
        }
    }
};

Object enclosingStack(const Object& layer)
{
    return findAncestor(layer, [](const Object& o) { return isA(o, "DataMaterialStack"); });
}

Object enclosingMaterial(const Object& stack)
{
    return findAncestor(stack, [](const Object& o) { return isA(o, "DataMaterial"); });
}

// "<texture set> / <stack> / <layer>", each enclosing part only when it has a name.
QString layerPath(const Object& layer)
{
    QString path;
    const Object stack = enclosingStack(layer);
    const Object material = enclosingMaterial(stack);
    if (material.isValid()) {
        const QString name = QString::fromStdString(material.getByteArray("sceneMaterialName"));
        if (!name.isEmpty())
            path += name + QStringLiteral(" / ");
    }
    // With texture set "Body", a stack without a label and layer "Base", this part adds nothing
    // and the path reads "Body / Base".
    if (stack.isValid()) {
        const QString label = QString::fromStdString(stack.getByteArray("label"));
        if (!label.isEmpty())
            path += label + QStringLiteral(" / ");
    }
    return path + QString::fromStdString(layer.getByteArray("label"));
}

// Only instances can be in error. Other layers count as Valid without asking the analysis, which
// also keeps the cast below to objects of the right class.
InstancesInfo::InstanceStatus statusOf(const InstancesInfo& info, const Object& layer)
{
    if (!layer.is<PaintData::DataLayerInstance>())
        return InstancesInfo::InstanceStatus::Valid;
    return info.instanceStatus(*layer.as<PaintData::DataLayerInstance>());
}

// The analysis hands out plain data, while the tree works with document objects; the uid links the
// two. Without a context the result is a null Object.
Object objectOf(DataContext* context, const PaintData::DataObjectBase& instance)
{
    return context ? context->findObject(instance.uid) : Object();
}

} // namespace

// Holds the widgets and is at the same time the document listener. graphVersion and rootUid
// describe what the tree was built from, indexOfUid mirrors its items, and the flags with
// batchDepth gather notifications until a reload is due.
class LayerInstanceView::Impl_ : public BaseListener
{
public:
    explicit Impl_(LayerInstanceView* owner)
        : BaseListener(nullptr, 1)
        , view(owner)
    {
    }

    LayerInstanceView* view;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* title = nullptr;
    QTreeView* instances_view = nullptr;
    QTextEdit* error_message = nullptr;
    CustomStandardItemModel model;
    // The item of each shown layer by uid, so a layer has one row at most. The indexes point into
    // the model, so the map is emptied whenever the model is cleared.
    std::unordered_map<uint64_t, QPersistentModelIndex> indexOfUid;
    uint64_t graphVersion = 0;
    uint64_t rootUid = 0;
    int batchDepth = 0;
    bool structureDirty = false;
    bool textsDirty = false;
    // An item whose layer is gone: the next reload rebuilds whatever the analysis says.
    bool stale = false;
    QColor errorColor = Qt::red;
    int rebuilds = 0;

    void setupUi()
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("LayerInstanceView"));
        view->resize(353, 597);
        verticalLayout = new QVBoxLayout(view);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(4);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        title = new QLabel(view);
        title->setObjectName(QStringLiteral("title"));
        verticalLayout->addWidget(title);
        instances_view = new QTreeView(view);
        instances_view->setObjectName(QStringLiteral("instances_view"));
        instances_view->setProperty("showDropIndicator", QVariant(false));
        instances_view->header()->setVisible(false);
        verticalLayout->addWidget(instances_view, 1);
        error_message = new QTextEdit(view);
        error_message->setObjectName(QStringLiteral("error_message"));
        error_message->setUndoRedoEnabled(false);
        error_message->setMaximumHeight(200);
        error_message->setHtml(QString());
        error_message->setReadOnly(true);
        error_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        verticalLayout->addWidget(error_message, 1);
        view->setWindowTitle(tr("Layer properties"));
        title->setText(tr("Layer instance hierarchy"));
    }

    DataContext* documentContext() const { return K7AppState::instance()->document().context(); }

    QStandardItem* makeItem(const Object& layer, const InstancesInfo& info)
    {
        auto* item = new QStandardItem();
        item->setEditable(false);
        item->setData(QVariant::fromValue<quint64>(layer.uid()), UidRole);
        // The error flag is fixed when the item is made. A text refresh does not touch it, so a
        // changed status shows only after a rebuild.
        item->setData(statusOf(info, layer) != InstancesInfo::InstanceStatus::Valid, ErrorRole);
        setTexts(item, layer);
        return item;
    }

    static void setTexts(QStandardItem* item, const Object& layer)
    {
        item->setText(layerPath(layer));
        const MaterialStackPresenter stack(enclosingStack(layer));
        // A layer without a valid stack counts as used. A row of an unused stack is disabled, so
        // the user cannot select it and trigger a jump; the tooltip says why.
        const bool used = !stack.isValid() || stack.isUsed();
        item->setEnabled(used);
        item->setToolTip(
            used ? QString() : tr("The layer is inaccessible as its stack %1 is disabled").arg(stack.displayName("/")));
    }

    // Adds the instances of a layer below its item, depth first. If A has the instances B and C,
    // and B has the instance D, the rows come as A, B, D, C, with D under B. The parent item must
    // already be in the model and its layer in indexOfUid.
    void addChildren(QStandardItem* parent, const Object& layer, const InstancesInfo& info, DataContext* context)
    {
        // The children are gathered before any is added, so that the recursion does not start
        // another walk of the analysis from inside the callback.
        std::vector<Object> children;
        info.forEachInstanceOf(*layer.as<PaintData::DataLayerBase>(),
            [&](const PaintData::DataLayerInstance& instance) { children.push_back(objectOf(context, instance)); });
        for (const Object& child : children) {
            // A loop of instances would come back to a layer already shown.
            if (!child.isValid() || indexOfUid.count(child.uid()))
                continue;
            QStandardItem* item = makeItem(child, info);
            parent->appendRow(item);
            // An item has a valid index only once it is appended, and the uid must be in the map
            // before the recursive call, which relies on it to stop at loops.
            indexOfUid[child.uid()] = item->index();
            addChildren(item, child, info, context);
        }
    }

    // The layer at the top of L's family: follow the sources of sound instances; a loop made only of instances
    // ends at its first repeated layer.
    static Object findRoot(const Object& layer, const InstancesInfo& info, DataContext* context)
    {
        // If C is an instance of B and B of the plain layer A, the walk goes C, B, A and returns
        // A. If X and Y are instances of each other, it goes X, Y, X and returns X; started from Y
        // it returns Y, so the root of such a loop depends on the layer shown. A broken instance
        // is its own root.
        Object current = layer;
        std::unordered_set<uint64_t> visited;
        while (current.is<PaintData::DataLayerInstance>()
            && statusOf(info, current) != InstancesInfo::InstanceStatus::Broken) {
            if (!visited.insert(current.uid()).second)
                break;
            const Object source = context->findObject(current.getPrimitive("model").weakRefValue().uid);
            if (!source.isValid())
                break;
            current = source;
        }
        return current;
    }

    void rebuild(const Object& layer)
    {
        DataContext* context = layer.context();
        InstancesInfo& info = K7AppState::instance()->instancesInfo();
        const Object root = findRoot(layer, info, context);
        const uint64_t version = info.signature();
        // Showing another member of the same family leaves the signature and the root as they
        // were, so the tree stays with its expanded rows and only the current row and the message
        // change.
        if (stale || version != graphVersion || root.uid() != rootUid) {
            stale = false;
            graphVersion = version;
            rootUid = root.uid();
            model.clear();
            indexOfUid.clear();
            QStandardItem* top = makeItem(root, info);
            model.appendRow(top);
            // The root is registered before its children are added; otherwise a loop leading back
            // to it would list it a second time further down.
            indexOfUid[root.uid()] = top->index();
            addChildren(top, root, info, context);
            instances_view->expandAll();
            ++rebuilds;
        } else if (textsDirty) {
            // Painting is held back so that the tree is redrawn once and not after each changed
            // item.
            instances_view->setUpdatesEnabled(false);
            for (const auto& [uid, index] : indexOfUid) {
                const Object shown = context->findObject(uid);
                QStandardItem* item = model.itemFromIndex(index);
                if (!shown.isValid() || !item) {
                    stale = true;
                    continue;
                }
                setTexts(item, shown);
            }
            instances_view->setUpdatesEnabled(true);
        }
        textsDirty = false;
        const auto found = indexOfUid.find(layer.uid());
        if (found != indexOfUid.end()) {
            // Without the blocker this selection would arrive in jump like a click and change the
            // edited stack and the edition target merely because a layer was shown.
            const SignalsBlocker blocker(instances_view->selectionModel());
            instances_view->selectionModel()->setCurrentIndex(found->second, QItemSelectionModel::ClearAndSelect);
            // The tree does not hear of the new current row while the signals are blocked, so the
            // repaint is requested by hand.
            instances_view->viewport()->update();
        }
        // Set as plain text, so that markup in a layer's name is shown literally. An empty string
        // removes the message of the layer shown before.
        error_message->setPlainText(
            layer.is<PaintData::DataLayerInstance>() ? instanceErrorText(layer, info, context) : QString());
    }

    static QString instanceErrorText(const Object& instance, const InstancesInfo& info, DataContext* context)
    {
        const auto status = statusOf(info, instance);
        if (status == InstancesInfo::InstanceStatus::Broken)
            return tr("This instance is broken because its source no longer exists.");
        if (status != InstancesInfo::InstanceStatus::InCycle)
            return QString();
        QStringList labels;
        QStringList sources;
        // Collects the steps of the cycle in order: labels[k] is the instance of step k and
        // sources[k] the path of the layer it refers to.
        info.forEachInstanceInCycle(*instance.as<PaintData::DataLayerInstance>(),
            [&](const PaintData::DataLayerInstance& step, const PaintData::DataLayerBase& source) {
                labels << QString::fromStdString(step.label);
                sources << layerPath(objectOf(context, source));
            });
        const int n = labels.size();
        if (n == 0)
            return QString();
        // Each instance is paired with the source of the step before it, wrapping at the start.
        // With the steps a (source S) and b (source T), entry 0 is 'a' in source 'T', from (0 + 2
        // - 1) % 2 = 1, and entry 1 is 'b' in source 'S'.
        QStringList entries;
        for (int k = 0; k < n; ++k)
            entries << tr("'%1' in source '%2'").arg(labels[k], sources[(k + n - 1) % n]);
        QString chain = entries[0];
        // Runs up to n inclusive so that the chain closes on its first entry. For two steps the
        // text is entry 0 uses entry 1 which uses entry 0; a single step is shown using itself.
        for (int k = 1; k <= n; ++k) {
            const QString& next = entries[k % n];
            // Both values go into one arg call, which replaces the markers in a single pass. With
            // chained calls, a layer label containing "%2" would be taken for a marker.
            chain = (k == 1 ? tr("%1 uses\n%2") : tr("%1 which uses\n%2")).arg(chain, next);
        }
        return tr("%1\n\n%2").arg(tr("This instance belongs to a cycle and hence can't be rendered properly:"), chain);
    }

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override
    {
        // These announce a change that has not happened yet. Reloading now would read the old
        // state, so only the notification that follows the change counts.
        if (flags
            & (DataChange_MemberAboutToBeSet | DataChange_ElementAboutToBeInserted
                | DataChange_ElementsAboutToBeRemoved))
            return;
        if (object.isValid()) {
            if (member) {
                // A label matters only if its layer has a row. Texture set and stack changes are
                // taken from anywhere, as they can appear in the path or the enabled state of any
                // row.
                if (member->name == "label" && isA(object, "DataLayerBase") && indexOfUid.count(object.uid()))
                    textsDirty = true;
                else if (member->name == "sceneMaterialName" && isA(object, "DataMaterial"))
                    textsDirty = true;
                else if (member->name == "model" && isA(object, "DataLayerInstance"))
                    structureDirty = true;
            }
            // A change to a stack's list of layers may add or remove instances, whatever member it
            // concerns.
            if (isA(object, "DataStackLayers"))
                structureDirty = true;
            if (flags == DataChange_PropertyChanged
                && (isA(object, "DataMaterialStack") || isA(object, "DataMaterial")))
                textsDirty = true;
        }
        // Batches nest and are counted: begin, begin, end, end gives the depths 1, 2, 1, 0, so a
        // change made inside leads to one reload, at the last end.
        if (flags == DataChange_BatchBegin) {
            ++batchDepth;
            return;
        }
        if (flags == DataChange_BatchEnd)
            batchDepth = std::max(0, batchDepth - 1);
        if (batchDepth == 0 && (structureDirty || textsDirty)) {
            // This flag only triggers the reload, as rebuild decides on the structure from the
            // signature and the root. textsDirty stays set because rebuild still has to read it,
            // and clears it itself.
            structureDirty = false;
            view->reloadData();
        }
    }

    // Drops all that was built for the previous document. The remembered signature and root go
    // too, so that equal numbers in the next document are not mistaken for the tree already shown.
    void reset()
    {
        model.clear();
        indexOfUid.clear();
        graphVersion = 0;
        rootUid = 0;
        stale = false;
        error_message->clear();
    }

    // The stack of the clicked layer becomes the edited one and the layer the edition target. Queued: the
    // properties dock may replace this panel when the target changes, and the tree's own slot must not run on.
    void jump(const QItemSelection&)
    {
        const QModelIndexList selected = instances_view->selectionModel()->selectedIndexes();
        if (selected.isEmpty())
            return;
        // Only the uid is carried into the deferred call. The item may be gone by then, so the
        // layer is looked up again in the document that is open at that moment.
        const uint64_t uid = selected.first().data(UidRole).toULongLong();
        // With the view as context object, the call is dropped if the view is destroyed before the
        // timer fires.
        QTimer::singleShot(0, view, [uid] {
            const Object document = K7AppState::instance()->document();
            if (!document.isValid())
                return;
            const Object layer = document.context()->findObject(uid);
            if (!layer.isValid())
                return;
            K7AppState::instance()->setEditedStack(MaterialStackPresenter::findStack(layer));
            K7AppState::instance()->setEditionTarget(layer);
        });
    }
};

LayerInstanceView::LayerInstanceView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    impl_->setupUi();
    impl_->instances_view->setModel(&impl_->model);
    // A view does not own its delegate, so the tree is given as parent to have it deleted along.
    impl_->instances_view->setItemDelegate(new CustomStyledItemDelegate(impl_->instances_view));
    // setModel has to come first: it gives the tree a new selection model, and a connection made
    // to the earlier one would never report a click.
    connect(impl_->instances_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection& selected) { impl_->jump(selected); });
    connect(K7AppState::instance(), &K7AppState::documentChanged, this, [this] { impl_->reset(); });
    // The model starts with the same red, so this call causes no reset and only colours the
    // message box.
    setErrorColor(Qt::red);
}

LayerInstanceView::~LayerInstanceView()
{
    // The tree goes with the view's children, after the model member: detach it first.
    impl_->instances_view->setModel(nullptr);
}

QColor LayerInstanceView::errorColor() const
{
    return impl_->errorColor;
}

void LayerInstanceView::setErrorColor(const QColor& color)
{
    impl_->errorColor = color;
    impl_->error_message->setTextColor(color);
    impl_->model.setErrorColor(color);
}

QTreeView* LayerInstanceView::instancesView() const
{
    return impl_->instances_view;
}

QTextEdit* LayerInstanceView::errorMessage() const
{
    return impl_->error_message;
}

int LayerInstanceView::rebuildCount() const
{
    return impl_->rebuilds;
}

void LayerInstanceView::updateFromData(const Object& object)
{
    try {
        // An object that is not a layer, or one outside a paint document, leaves the panel as it
        // is.
        if (!LayerPresenter(object).isValid())
            return;
        if (!findAncestor(object, [](const Object& o) { return o.is<PaintData::DataDocument>(); }).isValid())
            return;
        impl_->rebuild(object);
    } catch (const DataException& error) {
        logCaught(kLayerInstanceViewLog, __FILE__, __LINE__, error);
    }
}

// Keeps the content on purpose of comparison: the next rebuild can reuse the tree if the family is
// the same, and reset empties it when the document changes.
void LayerInstanceView::clearData() { }

int LayerInstanceView::watchMode() const
{
    return 2;
}

// Subscribes to the whole context and not to one layer, so moving between layers of the same
// context changes nothing. The listener leaves its old context before it joins the new one. A null
// object keeps the present subscription.
void LayerInstanceView::watchData(const Object& object)
{
    if (!object.isValid() || object.context() == impl_->context())
        return;
    if (impl_->context())
        impl_->context()->removeListener(impl_.get());
    object.context()->addListener(impl_.get());
}

} // namespace Qvx
