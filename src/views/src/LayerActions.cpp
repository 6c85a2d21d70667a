#include "views/src/LayerActions.h"

#include "data/src/DataException.h"
#include "datautils/src/LayerPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataEnums.h"
#include "views/src/LayerOperations.h"
#include "views/src/LayersStackView.h"
#include "views/src/MaskOperations.h"
#include "views/src/ObjectMimeData.h"
#include "views/src/PanelFactories.h"
#include "views/src/ViewsLogChannels.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeySequence>
#include <QSignalBlocker>
#include <map>

namespace Qvx {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::LayerActions", text);
}

QString partWord(int part)
{
    return part == 1 ? tr("mask") : tr("content");
}

} // namespace

struct LayerActions::Impl_
{
    LayersStackView* panel = nullptr;
    std::map<int, QList<QAction*>> kinds;
    QAction* addLayer = nullptr;
    QAction* addGroup = nullptr;
    QAction* addFillLayer = nullptr;
    QAction* addPresetLayer = nullptr;
    QAction* duplicate = nullptr;
    QAction* remove = nullptr;
    QAction* group = nullptr;
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* pasteInstance = nullptr;
    QAction* copyPart = nullptr;
    QAction* pastePart = nullptr;
    // On exactly one selected layer.
    QList<QAction*> onOneLayer;
    QAction* toggleMask = nullptr;
    QAction* createSmartMaterial = nullptr;
    QAction* createSmartMask = nullptr;
    QAction* invertMask = nullptr;

    // The one selected layer and its selected part; an invalid item otherwise.
    SelectionItem onlyLayer() const
    {
        const QVector<SelectionItem> items = panel->selectedItems();
        if (items.size() != 1 || !LayerPresenter(items.front().object).isValid())
            return SelectionItem();
        return items.front();
    }
    // The effect stack a single selected layer's zone shows, or that holds a single selected effect.
    Object targetStack() const
    {
        const QVector<SelectionItem> items = panel->selectedItems();
        if (items.size() != 1)
            return Object();
        const SelectionItem& item = items.front();
        if (LayerPresenter(item.object).isValid())
            return stackSlot(item.object, item.zone).object();
        return item.object.isValid() ? item.object.parent() : Object();
    }
};

LayerActions::LayerActions(LayersStackView* panel)
    : QObject(panel)
    , impl_(std::make_unique<Impl_>())
{
    impl_->panel = panel;
    const QList<int> onLayers { LayerContent, Folder, Instance, MultipleSelection, Generic };
    const auto make = [this](const char* text, const QList<QKeySequence>& keys, const QList<int>& kinds,
                          bool separatorAfter, auto&& run) {
        auto* action = new QAction(tr(text), this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [run] {
            try {
                run();
            } catch (const DataException& error) {
                logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
            }
        });
        for (int kind : kinds)
            impl_->kinds[kind].push_back(action);
        if (separatorAfter) {
            auto* separator = new QAction(this);
            separator->setSeparator(true);
            for (int kind : kinds)
                impl_->kinds[kind].push_back(separator);
        }
        return action;
    };
    impl_->addLayer = make("Add layer", { QKeySequence(QStringLiteral("Ctrl+Shift+N")) }, { ShortcutsOnly }, false,
        [this] { impl_->panel->addLayer(); });
    impl_->addGroup = make("Add group", { QKeySequence(QStringLiteral("Ctrl+Shift+G")) }, { ShortcutsOnly }, false,
        [this] { impl_->panel->addFolder(true); });
    impl_->addFillLayer = make("Add fill layer", { QKeySequence(QStringLiteral("Ctrl+Shift+F")) }, { ShortcutsOnly },
        false, [this] { impl_->panel->addFillLayer(); });
    impl_->addPresetLayer
        = make("Add preset layer", {}, { ShortcutsOnly }, false, [this] { addPresetLayer(impl_->panel); });
    impl_->cut = make("Cut layer(s)", { QKeySequence(QStringLiteral("Ctrl+X")) }, onLayers, false,
        [this] { cutLayers(impl_->panel); });
    impl_->copy = make("Copy layer(s)", { QKeySequence(QStringLiteral("Ctrl+C")) }, onLayers, false,
        [this] { copyLayers(impl_->panel); });
    impl_->paste = make("Paste layer(s)", { QKeySequence(QStringLiteral("Ctrl+V")) }, onLayers, false,
        [this] { pasteLayers(impl_->panel); });
    impl_->pasteInstance = make("Paste layer as instance", { QKeySequence(QStringLiteral("Ctrl+Shift+V")) }, onLayers,
        false, [this] { pasteLayerAsInstance(impl_->panel); });
    impl_->duplicate = make("Duplicate layer(s)", { QKeySequence(QStringLiteral("Ctrl+D")) }, onLayers, false,
        [this] { duplicateLayers(impl_->panel); });
    impl_->remove = make("Remove layer(s)", { QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace) }, onLayers,
        false, [this] { removeSelectedLayers(impl_->panel); });
    impl_->group = make("Group layer(s)", { QKeySequence(QStringLiteral("Ctrl+G")) }, onLayers, true,
        [this] { groupLayers(impl_->panel); });
    impl_->copyPart = make("", { QKeySequence(QStringLiteral("Ctrl+Alt+C")) }, { LayerContent, LayerMask, Generic },
        false, [this] { copyStackContent(impl_->onlyLayer(), impl_->panel); });
    impl_->pastePart = make("", { QKeySequence(QStringLiteral("Ctrl+Alt+V")) }, { LayerContent, LayerMask, Generic },
        true, [this] { pasteStackContent(impl_->onlyLayer(), impl_->panel); });

    // The mask of the one selected layer.
    const QList<int> onMask { MaskToolButton, LayerContent, LayerMask, Generic };
    const auto onLayer = [this](auto&& operation) {
        return [this, operation] {
            const Object layer = impl_->onlyLayer().object;
            if (layer.isValid())
                operation(layer);
        };
    };
    const auto maskAction = [&](const char* text, bool separatorAfter, auto&& operation) {
        QAction* action = make(text, {}, onMask, separatorAfter, onLayer(operation));
        impl_->onOneLayer.push_back(action);
        return action;
    };
    maskAction("Add white mask", false,
        [this](const Object& layer) { addMask(layer, impl_->panel, PaintData::DataMaskInitial_All); });
    maskAction("Add black mask", false,
        [this](const Object& layer) { addMask(layer, impl_->panel, PaintData::DataMaskInitial_None); });
    maskAction("Add bitmap mask", false, [this](const Object& layer) { addBitmapMask(layer, impl_->panel); });
    maskAction("Add mask with color selection", false, [this](const Object& layer) { addIdMask(layer, impl_->panel); });
    maskAction("Add mask with height combination", true,
        [this](const Object& layer) { addHeightCompareMask(layer, impl_->panel); });
    impl_->toggleMask = new QAction(tr("Toggle mask"), this);
    impl_->toggleMask->setCheckable(true);
    connect(impl_->toggleMask, &QAction::toggled, this, [this](bool on) {
        try {
            const Object layer = impl_->onlyLayer().object;
            if (layer.isValid())
                setMaskEnabled(layer, impl_->panel, on);
        } catch (const DataException& error) {
            logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
        }
    });
    for (int kind : onMask)
        impl_->kinds[kind].push_back(impl_->toggleMask);
    impl_->onOneLayer.push_back(impl_->toggleMask);
    impl_->invertMask = make("Invert mask", {}, onMask, false, [this] {
        const Object stack = impl_->targetStack();
        if (stack.isValid())
            Qvx::invertMask(stack, impl_->panel);
    });
    maskAction("Invert mask background", false,
        [this](const Object& layer) { invertMaskBackground(layer, impl_->panel); });
    maskAction("Clear mask", false, [this](const Object& layer) { clearMask(layer, impl_->panel); });
    maskAction("Remove mask", true, [this](const Object& layer) { removeMask(layer, impl_->panel); });
    maskAction("Export mask to file", false, [](const Object& layer) { exportMaskToFile(layer); });
    maskAction("Export mask to clipboard", true, [](const Object& layer) { exportMaskToClipboard(layer); });
    impl_->createSmartMaterial = make("Create smart material", {}, { Folder, Generic }, false,
        [this] { Qvx::createSmartMaterial(impl_->panel); });
    impl_->createSmartMask = make("Create smart mask", {}, { LayerMask, Generic }, false,
        [this] { Qvx::createSmartMask(impl_->panel); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &LayerActions::onClipboardDataChanged);
    for (const auto& entry : impl_->kinds)
        panel->addActions(entry.second);
    refresh();
}

LayerActions::~LayerActions() = default;

QList<QAction*> LayerActions::actions(int kind) const
{
    const auto found = impl_->kinds.find(kind);
    return found == impl_->kinds.end() ? QList<QAction*>() : found->second;
}

void LayerActions::refresh()
{
    const std::vector<Object>& selection = impl_->panel->selectedObjects();
    const bool onLayer = selectionFirstIsLayer(selection);
    for (QAction* action : { impl_->cut, impl_->copy, impl_->duplicate, impl_->remove, impl_->group })
        action->setEnabled(onLayer);

    // A content whose copies are gone, or that another project made, cannot be pasted here any more.
    const ObjectMimeData* content = clipboardContent();
    if (content) {
        const Object document = K7AppState::instance()->document();
        bool usable = content->isUsable();
        for (const SelectionItem& item : content->items())
            usable = usable && document.isValid() && item.object.context() == document.context();
        if (!usable) {
            QApplication::clipboard()->clear(QClipboard::Clipboard);
            content = nullptr;
        }
    }
    const bool pasteHere = selection.empty() || onLayer;
    impl_->paste->setEnabled(pasteHere && clipboardHoldsLayers());
    impl_->pasteInstance->setEnabled(
        pasteHere && content && content->flags() == ObjectMimeData::Copied && content->items().size() == 1);
    const SelectionItem only = impl_->onlyLayer();
    impl_->copyPart->setText(tr("Copy %1").arg(partWord(only.zone)));
    impl_->pastePart->setText(tr("Paste into %1").arg(partWord(only.zone)));
    impl_->copyPart->setEnabled(canCopyStackContent(only));
    impl_->pastePart->setEnabled(canPasteStackContent(only));

    for (QAction* action : impl_->onOneLayer)
        action->setEnabled(only.isValid());
    impl_->invertMask->setEnabled(impl_->targetStack().isValid());
    bool maskEnabled = false;
    bool folder = false;
    bool hasMask = false;
    try {
        const LayerPresenter presenter(only.object);
        maskEnabled = only.isValid() && presenter.maskEnabled();
        folder = only.isValid() && presenter.layerType() == LayerPresenter::Folder;
        hasMask = only.isValid() && presenter.hasMask();
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
    }
    // Showing the state runs no operation.
    const QSignalBlocker blocker(impl_->toggleMask);
    impl_->toggleMask->setChecked(maskEnabled);
    impl_->createSmartMaterial->setEnabled(folder && PanelFactories::instance().layerPresetShelf != nullptr);
    impl_->createSmartMask->setEnabled(hasMask && PanelFactories::instance().layerPresetShelf != nullptr);
}

void LayerActions::onClipboardDataChanged()
{
    refresh();
}

QAction* LayerActions::addLayerAction() const
{
    return impl_->addLayer;
}

QAction* LayerActions::addGroupAction() const
{
    return impl_->addGroup;
}

QAction* LayerActions::addFillLayerAction() const
{
    return impl_->addFillLayer;
}

QAction* LayerActions::addPresetLayerAction() const
{
    return impl_->addPresetLayer;
}

QAction* LayerActions::removeLayersAction() const
{
    return impl_->remove;
}

QAction* LayerActions::duplicateLayersAction() const
{
    return impl_->duplicate;
}

QAction* LayerActions::groupLayersAction() const
{
    return impl_->group;
}

} // namespace Qvx
