/*
 * Shows a procedural's attributes, dynamic strokes, parameters, presets and image inputs in
 * groups, and sends a chosen preset out as edit requests. load does the work for a shown object:
 * it finds the graph resource, swaps in a new watcher and tweaks delegate, copies the graph
 * description under a read lock, and fills the presets and input views from the copy. The
 * watcher's handler goes on using that copy and the delegate after the lock is released. Sub-views
 * come from PanelFactories and are tested for null before use. clearData deletes the input views,
 * and a later load makes them again.
 */
#include "views/src/ProceduralView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/ObjectWatcher.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7settings/src/PackageText.h"
#include "k7widgets/src/GroupWidget.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/PackageDesc.h"
#include "utils/src/SignalConnections.h"
#include "views/src/IDynamicStrokeView.h"
#include "views/src/IProceduralInputView.h"
#include "views/src/ITavrelTweaksDelegate.h"
#include "views/src/ITweaksView.h"
#include "views/src/PanelFactories.h"
#include "views/src/ProceduralGraph.h"
#include "views/src/ViewsLogChannels.h"

#include <QAbstractListModel>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace Qvx {

namespace {

constexpr int kPanelSpacing = 10;

QString utf8(const TavrelAir::string& text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// A copy of the graph's presets, reset only when the list really changed, so that an open menu survives the
// reloads of the same graph.
class PresetsListModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // The list is flat: by Qt's model convention a valid parent, meaning one of the rows, has
        // no children.
        return parent.isValid() ? 0 : int(presets_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
            return QVariant();
        const TavrelAir::Preset& preset = presets_[size_t(index.row())];
        if (role == Qt::DisplayRole)
            return utf8(preset.label);
        // A preset without a description shows its label as the tool tip.
        if (role == Qt::ToolTipRole)
            return utf8(preset.description.empty() ? preset.label : preset.description);
        return QVariant();
    }

    // False, and nothing reset, when the count is the same and both lists are empty or end with a preset of the
    // same package URL and label.
    bool setPresets(const TavrelAir::vector<TavrelAir::Preset>& presets)
    {
        // The sizes are compared first, so once `presets` is known not to be empty, presets_ isn't
        // either and back() may be read on both.
        if (presets.size() == presets_.size()
            && (presets.empty()
                || (presets.back().packageUrl == presets_.back().packageUrl
                    && presets.back().label == presets_.back().label)))
            return false;
        beginResetModel();
        presets_ = presets;
        endResetModel();
        return true;
    }

    const TavrelAir::vector<TavrelAir::Preset>& presets() const { return presets_; }

private:
    TavrelAir::vector<TavrelAir::Preset> presets_;
};

// The presets button's menu: one action per preset, in the graph's order, whose data is its row.
class MenuView : public QMenu
{
public:
    // The menu fills itself on modelReset alone, so it has to be connected while the model is
    // still empty, as buildPresetsArea does; presets set earlier would not appear until the next
    // reset.
    MenuView(PresetsListModel* model, QWidget* parent)
        : QMenu(parent)
        , model_(model)
    {
        connect(model_, &QAbstractItemModel::modelReset, this, [this] { refresh(); });
        connect(this, &QMenu::aboutToShow, this, [this] {
            // The parent is the presets button, so the menu opens at least as wide as the button,
            // whatever its width is by then.
            if (parentWidget())
                setMinimumWidth(parentWidget()->width());
        });
    }

private:
    void refresh()
    {
        // Takes the old actions out of the menu before actions_ destroys them. They are made
        // without a parent, so the unique_ptrs own them and not the menu.
        clear();
        actions_.clear();
        for (int i = 0; i < model_->rowCount(); ++i) {
            auto action = std::make_unique<QAction>(model_->data(model_->index(i), Qt::DisplayRole).toString());
            // applyPreset reads this row back to find the preset, so the actions must follow the
            // model's order.
            action->setData(i);
            addAction(action.get());
            actions_.push_back(std::move(action));
        }
    }

    PresetsListModel* model_;
    std::vector<std::unique_ptr<QAction>> actions_;
};

// Keep these cases the same as those of presetValuePrimitive. applyPreset asks here first, so that
// the null Primitive of an unlisted type, such as 5 or 7, is not requested as a tweak's value.
bool isWrittenPresetType(int type)
{
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 8:
    case 9:
    case 10:
        return true;
    default:
        return false;
    }
}

// A preset value's text as the primitive of its input type; null for a type that is not written. Parts are split
// on "," keeping empty ones; a part that is missing or does not parse reads 0.
Primitive presetValuePrimitive(int type, const QString& text)
{
    // For type 2, "0.5,,1" gives (0.5, 0, 1), because the empty middle part keeps its place. For
    // type 8, "512" gives (512, 0), the second part being absent.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    const auto part = [&](int i) { return i < parts.size() ? parts[i] : QString(); };
    const auto f = [&](int i) { return part(i).toFloat(); };
    const auto n = [&](int i) { return part(i).toInt(nullptr, 10); };
    switch (type) {
    case 0:
        return Primitive(f(0));
    case 1:
        return Primitive(PaintData::Float2(f(0), f(1)));
    case 2:
        return Primitive(PaintData::Float3(f(0), f(1), f(2)));
    case 3:
        return Primitive(PaintData::Float4(f(0), f(1), f(2), f(3)));
    case 4:
        return Primitive(int32_t(n(0)));
    case 6:
        // Takes the text whole, so commas in a string value survive.
        return Primitive(PaintData::ByteArray(text.toStdString()));
    case 8:
        return Primitive(PaintData::Int2(n(0), n(1)));
    case 9:
        return Primitive(PaintData::Int3(n(0), n(1), n(2)));
    case 10:
        return Primitive(PaintData::Int4(n(0), n(1), n(2), n(3)));
    default:
        return Primitive();
    }
}

} // namespace

struct ProceduralView::Impl_
{
    ProceduralView* view;
    // Entry i shows element i of "sourcesInputs". deleteInputViews deletes the views and removes
    // their pointers together, so no dangling entry is left.
    std::vector<IProceduralInputView*> inputViews;
    QVBoxLayout* verticalLayout = nullptr;
    GroupWidget* infoGroup = nullptr;
    GroupWidget* dynamicStrokeGroup = nullptr;
    GroupWidget* tweaksGroup = nullptr;
    GroupWidget* inputsGroup = nullptr;
    ITweaksView* tweaksView = nullptr;
    // Used through plain or guarded pointers by the tweaks view, the input views and the watcher's
    // handler; load replaces it in an order that respects them.
    std::unique_ptr<ITavrelTweaksDelegate> delegate;
    std::unique_ptr<ObjectWatcher> watcher;
    std::unique_ptr<PresetsListModel> presetsModel;
    QPointer<QWidget> presetsArea;
    AbstractDataView* attributesView = nullptr;
    std::vector<QWidget*> insertedWidgets;
    IDynamicStrokeView* dynamicStrokeView = nullptr;
    bool embedded = false;

    explicit Impl_(ProceduralView* owner)
        : view(owner)
    {
    }

    void setupUi()
    {
        // A name given before construction of the layout is kept; only an empty one gets the
        // default.
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("ProceduralView"));
        view->resize(428, 212);
        view->setWindowTitle(QString());
        verticalLayout = new QVBoxLayout(view);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        // Groups appear from top to bottom in the order of these calls, and insertWidget relies on
        // infoGroup already being in the layout.
        const auto group = [&](const char* name) {
            auto* made = new GroupWidget(view);
            made->setObjectName(QLatin1String(name));
            verticalLayout->addWidget(made);
            return made;
        };
        infoGroup = group("infoGroup");
        dynamicStrokeGroup = group("dynamicStrokeGroup");
        tweaksGroup = group("tweaksGroup");
        inputsGroup = group("inputsGroup");
        QMetaObject::connectSlotsByName(view);
    }

    void buildPresetsArea()
    {
        presetsArea = new QWidget(view);
        presetsArea->setObjectName(QStringLiteral("presetsArea"));
        auto* areaLayout = new QVBoxLayout(presetsArea);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        areaLayout->setSpacing(kPanelSpacing);
        auto* presetsWidget = new QWidget(presetsArea);
        presetsWidget->setObjectName(QStringLiteral("presetsWidget"));
        auto* row = new QHBoxLayout(presetsWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kPanelSpacing);
        auto* label = new QLabel(ProceduralView::tr("Preset"), presetsWidget);
        label->setObjectName(QStringLiteral("presetsLabel"));
        auto* button = new QPushButton(ProceduralView::tr("Select and Apply"), presetsWidget);
        button->setObjectName(QStringLiteral("presets"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(label);
        row->addWidget(button);
        areaLayout->addWidget(presetsWidget);
        auto* separator = new QFrame(presetsArea);
        separator->setObjectName(QStringLiteral("horizontal_separator"));
        separator->setFrameShape(QFrame::HLine);
        separator->setFrameShadow(QFrame::Sunken);
        areaLayout->addWidget(separator);

        // The model has to exist before the menu, which connects to it in its constructor.
        presetsModel = std::make_unique<PresetsListModel>();
        auto* menu = new MenuView(presetsModel.get(), button);
        button->setMenu(menu);
        QObject::connect(menu, &QMenu::triggered, view, [this](QAction* action) { applyPreset(action); });
        // The constructor calls this before it adds the tweaks view, which places the presets
        // above the parameters.
        tweaksGroup->contentLayout()->addWidget(presetsArea);
    }

    void applyPreset(QAction* action)
    {
        bool ok = false;
        const int row = action->data().toInt(&ok);
        const auto& presets = presetsModel->presets();
        // The menu may outlive a reset of the model: a row that no longer exists does nothing.
        if (!ok || row < 0 || size_t(row) >= presets.size())
            return;
        // A copy, not a reference: the requests below may lead to a reload, and setPresets would
        // then replace the vector while its values are still being read.
        const TavrelAir::Preset preset = presets[size_t(row)];
        emit view->startMacro(ProceduralView::tr("Preset changed"));
        try {
            const Object procedural = view->data();
            const int tweakCount = int(procedural.arraySize("tweaks"));
            // Each value goes to the first tweak with the same identifier. Values of an unwritten
            // type, and those with no matching tweak, are passed over without stopping the rest.
            for (const TavrelAir::PresetInput& value : preset.inputValues) {
                if (!isWrittenPresetType(value.type))
                    continue;
                for (int t = 0; t < tweakCount; ++t) {
                    const Object tweak = procedural.getObjectAt("tweaks", t);
                    if (tweak.getByteArray("identifier") != value.identifier.c_str())
                        continue;
                    emit view->set_object_primitive_requested(
                        tweak, QStringLiteral("value"), presetValuePrimitive(value.type, utf8(value.value)));
                    break;
                }
            }
        } catch (const DataException&) {
            logError(kProceduralViewLog, ProceduralView::tr("Loading of the Material Preset failed"));
        }
        emit view->endMacro();
    }

    void updateDynamicStrokeGroup()
    {
        // Three things are needed: a stroke view set by the owner, dynamic inputs in it, and valid
        // data.
        dynamicStrokeGroup->setVisible(
            dynamicStrokeView && dynamicStrokeView->hasDynamicInputs() && dynamicStrokeView->data().isValid());
    }

    void deleteInputViews(size_t count)
    {
        // Views are removed from the front and the rest move up. Going from five inputs to three
        // deletes the first two, and the former third becomes entry 0; updateInputs then gives
        // each remaining view its new element.
        for (size_t i = 0; i < count && !inputViews.empty(); ++i) {
            delete inputViews.front();
            inputViews.erase(inputViews.begin());
        }
    }

    void onInputVisibilityChanged(bool visible)
    {
        // isVisible is false for the inputs while their group is hidden, so the signal's argument
        // is what can bring the group back. Otherwise one visible input is enough to keep it.
        bool shown = visible;
        for (IProceduralInputView* input : inputViews)
            shown = shown || input->isVisible();
        inputsGroup->setVisible(shown);
    }

    void reconcileInputViews(size_t wanted)
    {
        // Existing views are reused, and only the difference is deleted or made.
        if (wanted <= inputViews.size()) {
            deleteInputViews(inputViews.size() - wanted);
            return;
        }
        while (inputViews.size() < wanted) {
            IProceduralInputView* input = PanelFactories::instance().makeProceduralInputView(nullptr);
            // A factory that gives no view ends the loop, so there may be fewer views than
            // elements; for that reason updateInputs counts the views and not the array.
            if (!input)
                return;
            connectSignalsByName(input, view);
            inputsGroup->contentLayout()->addWidget(input);
            QObject::connect(input, &IProceduralInputView::visibilityChanged, view,
                [this](bool visible) { onInputVisibilityChanged(visible); });
            inputViews.push_back(input);
        }
    }

    void updateInputs(const Object& object, const TavrelAir::GraphDesc& graph)
    {
        reconcileInputViews(object.arraySize("sourcesInputs"));
        // Set before the loop, because setData can make an input emit visibilityChanged, and that
        // later answer has to prevail over this first guess.
        inputsGroup->setVisible(!inputViews.empty());
        for (size_t j = 0; j < inputViews.size(); ++j) {
            IProceduralInputView* input = inputViews[j];
            const Object element = object.getObjectAt("sourcesInputs", int32_t(j));
            const std::string identifier = element.getStructAt("inputs", 0).getPrimitive("identifier").stringValue();
            const TavrelAir::InputDescBase* found = nullptr;
            // Links the element to its description by identifier, not by position, since the
            // graph's list may also hold inputs that aren't images. Null entries are skipped.
            for (const auto& candidate : graph.inputs)
                if (candidate && identifier == candidate->identifier.c_str()) {
                    found = candidate.get();
                    break;
                }
            // The delegate and the label, colour flag and default colour go in before setData,
            // which uses them to set the visibility and build the editor.
            input->setTweaksDelegate(delegate.get());
            if (found)
                input->setToolTip(translatePackageText(utf8(found->guiDescription)));
            if (found && found->isImage()) {
                // The cast relies on the isImage() test just above.
                const bool colour = static_cast<const TavrelAir::InputDescImage*>(found)->isColor;
                input->setInput(translatePackageText(utf8(found->label)), colour, parseDefaultColor(*found));
                input->setData(element);
            } else {
                // An element with no description, or one that isn't an image, keeps its view, so
                // that positions still match the array, but shows nothing.
                input->setData(Object());
            }
        }
    }

    void load(const Object& object)
    {
        if (attributesView)
            attributesView->setData(object);
        updateDynamicStrokeGroup();

        ResourceTavrel* resource = proceduralGraph(object);
        if (!resource)
            return;

        // Replacing the watcher destroys the former one and with it the connection whose handler
        // used the former graph copy.
        watcher = std::make_unique<ObjectWatcher>(object, true);
        // The new delegate is held in `next` until the tweaks view has switched to it. Assigning
        // it to `delegate` first would destroy the old one while the tweaks view still pointed to
        // it.
        std::unique_ptr<ITavrelTweaksDelegate> next
            = PanelFactories::instance().makeTavrelTweaksDelegate(*resource, object);
        if (tweaksView) {
            tweaksView->setDelegate(next.get());
            tweaksView->setData(object);
        }
        delegate = std::move(next);

        // Held until load returns, so the graph description and the package are both read under
        // the same lock. If it can't be taken, the steps that need them are skipped.
        const ResourceLockGuard guard(ResourceLockGuard::Read, resource);
        if (!guard.isLocked())
            return;
        // A shared copy, because the handler below runs later, when the lock is gone and the
        // resource's own description may no longer be read.
        auto graph = std::make_shared<const TavrelAir::GraphDesc>(resource->graphDesc());
        presetsModel->setPresets(graph->presets);
        if (presetsArea)
            presetsArea->setVisible(presetsModel->rowCount() > 0);

        // The handler can't own the delegate, so it holds a pointer that becomes null when the
        // delegate is destroyed.
        QPointer<ITavrelTweaksDelegate> guarded(delegate.get());
        QObject::connect(watcher.get(), &ObjectWatcher::dataChanged, view, [graph, guarded](const Object& changed) {
            if (!guarded)
                return;
            // The delegate takes in the change first; the visibility of the inputs is then worked
            // out from the refreshed state.
            guarded->refresh(changed);
            for (const auto& input : graph->inputs)
                if (input)
                    guarded->updateInputVisibility(*input);
        });

        const ResourceTavrelPackage* package = resource->package();
        // Either the package or its description may be null. Input views are updated only for a
        // package with at least one graph.
        const TavrelAir::PackageDesc* packageDesc = package ? package->packageDesc() : nullptr;
        if (packageDesc && !packageDesc->graphs.empty())
            updateInputs(object, *graph);

        infoGroup->show();
        // The presets area lies inside this group, so without parameters it is hidden as well,
        // whatever the presets model holds.
        tweaksGroup->setVisible(tweaksView && !tweaksView->isEmpty());
    }
};

ProceduralView::ProceduralView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    Impl_& d = *impl_;
    d.setupUi();
    d.tweaksGroup->contentLayout()->setSpacing(kPanelSpacing);
    d.buildPresetsArea();
    d.verticalLayout->setSpacing(kPanelSpacing);
    d.infoGroup->setTitle(tr("Attributes"));
    d.infoGroup->setCollapsed(true);
    d.dynamicStrokeGroup->setTitle(tr("Dynamic Stroke"));
    d.dynamicStrokeGroup->setCollapsed(true);
    d.dynamicStrokeGroup->hide();
    d.inputsGroup->setTitle(tr("Image inputs"));
    d.tweaksGroup->setTitle(tr("Parameters"));

    d.tweaksView = PanelFactories::instance().makeTweaksView(nullptr, true);
    if (d.tweaksView) {
        // The same member that applyPreset goes through, so a preset's requests concern the tweaks
        // this view shows.
        d.tweaksView->setDataPath(QStringLiteral("tweaks"));
        connectSignalsByName(d.tweaksView, this);
        d.tweaksGroup->contentLayout()->addWidget(d.tweaksView);
    }
    d.attributesView = PanelFactories::instance().makeTavrelAttributesView(this);
    if (d.attributesView) {
        d.attributesView->setData(Object());
        d.infoGroup->contentLayout()->addWidget(d.attributesView);
    }
}

ProceduralView::~ProceduralView()
{
    // Deletes the input views while impl_ still exists, because their visibilityChanged handlers
    // capture it. Left to the widget's own clean-up, they would go after impl_.
    impl_->deleteInputViews(impl_->inputViews.size());
}

void ProceduralView::setDynamicStrokeView(IDynamicStrokeView* dynamicStrokeView)
{
    Impl_& d = *impl_;
    // Setting the same view again must do nothing, or strokeWireChanged would be connected twice.
    if (d.dynamicStrokeView == dynamicStrokeView)
        return;
    if (d.dynamicStrokeView)
        disconnect(d.dynamicStrokeView, nullptr, this, nullptr);
    d.dynamicStrokeView = dynamicStrokeView;
    if (!dynamicStrokeView) {
        d.updateDynamicStrokeGroup();
        return;
    }
    d.dynamicStrokeGroup->contentLayout()->addWidget(dynamicStrokeView);
    d.updateDynamicStrokeGroup();
    // With `this` as context the connection ends with the view, which owns the captured Impl_.
    // While a stroke drives the random seed, its tweak is disabled; it is enabled again once the
    // wire is gone.
    connect(dynamicStrokeView, &IDynamicStrokeView::strokeWireChanged, this, [&d] {
        if (d.tweaksView && d.dynamicStrokeView)
            d.tweaksView->setTweakEnabled(QStringLiteral("$randomseed"), !d.dynamicStrokeView->isRandomSeedWired());
    });
}

void ProceduralView::insertWidget(QWidget* widget)
{
    Impl_& d = *impl_;
    // Widgets follow infoGroup in the order they were inserted. With infoGroup at index 0, the
    // first goes to 1 and the second to 2, which pushes the dynamic stroke group down. The last
    // inserted widget has to be in the layout still, since its index is the starting point.
    QWidget* after = d.insertedWidgets.empty() ? static_cast<QWidget*>(d.infoGroup) : d.insertedWidgets.back();
    d.verticalLayout->insertWidget(d.verticalLayout->indexOf(after) + 1, widget);
    d.insertedWidgets.push_back(widget);
}

void ProceduralView::setEmbedded(bool embedded)
{
    impl_->embedded = embedded;
    reloadData();
}

bool ProceduralView::isEmbedded() const
{
    return impl_->embedded;
}

ITweaksView* ProceduralView::tweaksView() const
{
    return impl_->tweaksView;
}

void ProceduralView::updateFromData(const Object& object)
{
    // load may stop at a read that fails, such as the URL in proceduralGraph. The error is logged
    // here, and what was set up to that point stays.
    try {
        impl_->load(object);
    } catch (const DataException& error) {
        logCaught(kProceduralViewLog, __FILE__, __LINE__, error);
    }
}

void ProceduralView::clearData()
{
    Impl_& d = *impl_;
    d.tweaksGroup->hide();
    d.inputsGroup->hide();
    d.infoGroup->hide();
    if (d.tweaksView)
        d.tweaksView->setData(Object());
    // Deleted rather than emptied; reconcileInputViews makes as many as the next object needs.
    d.deleteInputViews(d.inputViews.size());
}

int ProceduralView::watchMode() const
{
    return 1;
}

} // namespace Qvx
