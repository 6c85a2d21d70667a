/*
 * Creates the layer stack panel's actions once from a static table, then decides again and again
 * which of them do something. The constructor files each action under the menu roles that show it
 * and adds them all to the panel so their shortcuts work there. updateActions() is the heart: it
 * disables and disconnects everything, then binds only what fits the current selection and
 * clipboard, so the QAction pointers stay the same while their behaviour changes. Bindings capture
 * objects by value and check them again when triggered, because the document can change between
 * two updates. Data errors raised by an operation are logged at the binding.
 */
#include "views/src/LayerActions.h"

#include "data/src/DataException.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataSources.h"
#include "views/src/EffectOperations.h"
#include "views/src/LayerInstancing.h"
#include "views/src/LayerOperations.h"
#include "views/src/LayersStackView.h"
#include "views/src/MaskOperations.h"
#include "views/src/ObjectMimeData.h"
#include "views/src/PanelFactories.h"
#include "views/src/ViewsLogChannels.h"
#include "widgets/src/ColorPaletteAction.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeySequence>
#include <QSignalBlocker>
#include <array>
#include <map>

namespace Qvx {

namespace {

// The actions in menu order; the table below follows it row for row.
enum Id
{
    AddLayer,
    AddGroup,
    AddFillLayer,
    AddPresetLayer,
    AddWhiteMask,
    AddBlackMask,
    AddBitmapMask,
    AddIdMask,
    AddHeightMask,
    ToggleMask,
    InvertMaskBackground,
    InvertMask,
    ClearMask,
    RemoveMask,
    ExportMaskFile,
    ExportMaskClipboard,
    CreateSmartMask,
    CutLayers,
    CopyLayers,
    PasteLayers,
    PasteInstance,
    DuplicateLayers,
    Instantiate,
    RemoveLayers,
    GroupLayers,
    Palette,
    CopyStack,
    PasteStack,
    CreateSmartMaterial,
    AddGenerator,
    AddPaint,
    AddFill,
    AddLevels,
    AddCompareMask,
    AddFilter,
    AddColorSelection,
    AddAnchor,
    MoveUp,
    MoveDown,
    MoveToTop,
    MoveToBottom,
    RemoveEffect,
    // Not an action: the number of rows, which sizes the table and the action array. A new id goes
    // before it, with its table row at the same place.
    ActionCount
};

using R = LayerActions::MenuRole;
// The lists below name the menu roles an action appears under. They decide only where it is
// listed; whether it is enabled is decided in updateActions().
const QList<int> kMaskEntries { R::MaskToolButton, R::LayerMask, R::LayerContent, R::Folder, R::Instance, R::Generic };
const QList<int> kOnMask { R::LayerMask, R::Generic };
const QList<int> kOnLayers { R::LayerContent, R::Folder, R::Instance, R::MultipleSelection, R::Generic };
const QList<int> kOnStack { R::LayerContent, R::LayerMask, R::Generic };
const QList<int> kEffects { R::EffectToolButton, R::EffectRow, R::LayerContent, R::LayerMask, R::Generic };
// Shown in no context menu of their own: these actions are registered so that the panel receives
// them, and with them their shortcuts.
const QList<int> kShortcuts { R::ShortcutsOnly };
const QList<int> kSmartMaterialKinds { R::Folder, R::Generic };
const QList<int> kRemoveEffectKinds { R::EffectRow };

// One row of the action table, read by the constructor at the index of its id.
struct Entry
{
    const char* text; // null for the two stack actions, whose text follows the selected zone
    const char* keys; // several separated by "; ", the first one shown
    // Points at one of the role lists above, which live as long as the table.
    const QList<int>* kinds;
    // A separator follows the action in every role that lists it.
    bool separatorAfter;
    int iconKind; // an effect kind, -1 for none
};

// clang-format off
const std::array<Entry, ActionCount> kEntries { {
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add layer"), "Ctrl+Shift+N", &kShortcuts, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add group"), "Ctrl+Shift+G", &kShortcuts, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add fill layer"), "Ctrl+Shift+F", &kShortcuts, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add preset layer"), "", &kShortcuts, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add white mask"), "", &kMaskEntries, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add black mask"), "", &kMaskEntries, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add bitmap mask"), "", &kMaskEntries, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add mask with color selection"), "", &kMaskEntries, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add mask with height combination"), "", &kMaskEntries, true, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Toggle mask"), "", &kOnMask, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Invert mask background"), "", &kOnMask, true, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Invert mask"), "", &kOnMask, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Clear mask"), "", &kOnMask, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Remove mask"), "", &kOnMask, true, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Export mask to file"), "", &kOnMask, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Export mask to clipboard"), "", &kOnMask, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Create smart mask"), "", &kOnMask, true, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Cut layer(s)"), "Ctrl+X", &kOnLayers, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Copy layer(s)"), "Ctrl+C", &kOnLayers, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Paste layer(s)"), "Ctrl+V", &kOnLayers, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Paste layer as instance"), "Ctrl+Shift+V", &kOnLayers, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Duplicate layer(s)"), "Ctrl+D", &kOnLayers, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Instantiate across texture sets..."), "Ctrl+Shift+D", &kOnLayers, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Remove layer(s)"), "Del; Backspace", &kOnLayers, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Group layer(s)"), "Ctrl+G", &kOnLayers, true, -1 },
    { nullptr, "", &kOnLayers, true, -1 }, // the colour palette
    { nullptr, "Ctrl+Alt+C", &kOnStack, false, -1 },
    { nullptr, "Ctrl+Alt+V", &kOnStack, true, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Create smart material"), "", &kSmartMaterialKinds, true, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add generator"), "", &kEffects, false, ToolPresenter::Generator },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add paint"), "", &kEffects, false, ToolPresenter::ActionGroup },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add fill"), "", &kEffects, false, ToolPresenter::Fill },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add levels"), "", &kEffects, false, ToolPresenter::Levels },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add compare mask"), "", &kEffects, false, ToolPresenter::CompareMask },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add filter"), "", &kEffects, false, ToolPresenter::Filter },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add color selection"), "", &kEffects, false, ToolPresenter::ColorSelection },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Add anchor point"), "", &kEffects, true, ToolPresenter::AnchorPoint },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Move up"), "Alt+Up", &kShortcuts, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Move down"), "Alt+Down", &kShortcuts, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Move to top"), "Alt+Shift+Up", &kShortcuts, false, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Move to bottom"), "Alt+Shift+Down", &kShortcuts, true, -1 },
    { QT_TRANSLATE_NOOP("Qvx::LayerActions", "Remove effect"), "", &kRemoveEffectKinds, true, -1 },
} };
// clang-format on
const QList<int>& kindsOf(int id)
{
    return *kEntries[std::size_t(id)].kinds;
}

// Every captured object still lives: a binding outlives the objects it was made for until the next update.
bool allValid(std::initializer_list<Object> objects)
{
    for (const Object& object : objects)
        if (!object.isValid())
            return false;
    return true;
}

// True when the effect is still a direct item of the stack. Validity comes first, so that parent()
// and the index lookup are not asked of a dead object; the lookup then confirms that the child
// sits in "items" and not in another member.
bool liesIn(const Object& effect, const Object& stack)
{
    return allValid({ effect, stack }) && effect.parent() == stack && stack.indexOfObject("items", effect) >= 0;
}

} // namespace

struct LayerActions::Impl_
{
    // The QObject parent of the actions object, so it outlives this pointer's use.
    LayersStackView* panel = nullptr;
    // Menu role to its actions in table order, separators included. One action can be in several
    // lists.
    std::map<int, QList<QAction*>> kinds;
    std::array<QAction*, ActionCount> actions {};
    // The same object as the Palette entry of `actions`, kept under its own type because its
    // triggered signal carries a colour tag.
    ColorPaletteAction* palette = nullptr;

    QAction* at(Id id) const { return actions[std::size_t(id)]; }
};

LayerActions::LayerActions(LayersStackView* panel)
    : QObject(panel)
    , impl_(std::make_unique<Impl_>())
{
    impl_->panel = panel;
    // Walking the ids in order is what gives each role's list its menu order.
    for (int id = 0; id < ActionCount; ++id) {
        const Entry& entry = kEntries[std::size_t(id)];
        QAction* action = nullptr;
        if (id == Palette) {
            impl_->palette = new ColorPaletteAction(QStringLiteral("layerStackColorPalette"), this);
            action = impl_->palette;
        } else {
            action = new QAction(entry.text ? tr(entry.text) : QString(), this);
        }
        // An empty key string leaves the action without a shortcut. "Del; Backspace" is split into
        // two sequences, and the first, Del, is the one menus display.
        if (*entry.keys) {
            QList<QKeySequence> keys;
            for (const QString& key : QString::fromLatin1(entry.keys).split(QStringLiteral("; ")))
                keys << QKeySequence(key);
            action->setShortcuts(keys);
            // The shortcut works only while the focus is in a widget that has the action or in one
            // of its children, so the same keys stay free for other panels. It depends on the
            // addActions() call below.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        if (entry.iconKind >= 0)
            action->setIcon(effectIcon(entry.iconKind));
        action->setCheckable(id == ToggleMask);
        impl_->actions[std::size_t(id)] = action;
        registerAction(action, kindsOf(id));
        if (entry.separatorAfter) {
            // A new separator per row, registered under the same roles as its action, so each menu
            // gets the dividing line in the right place.
            auto* separator = new QAction(this);
            separator->setSeparator(true);
            registerAction(separator, kindsOf(id));
        }
    }
    // What can be pasted depends on the clipboard, which also changes outside this panel.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &LayerActions::onClipboardDataChanged);
    // Qt adds an action once however many kinds list it.
    for (const auto& entry : impl_->kinds)
        panel->addActions(entry.second);
    // Reads the panel's selection already, so the panel must be able to answer selectedItems()
    // when it creates this object.
    updateActions();
}

LayerActions::~LayerActions() = default;

void LayerActions::registerAction(QAction* action, const QList<int>& kinds)
{
    for (int kind : kinds)
        impl_->kinds[kind].push_back(action);
}

QList<QAction*> LayerActions::actions(int kind) const
{
    // A role without any action gets an empty list; the lookup adds that empty entry to the map.
    return impl_->kinds[kind];
}

QString LayerActions::stackZoneName(bool mask)
{
    return mask ? tr("mask") : tr("content");
}

// Clears the clipboard when it holds layer stack content that can no longer be pasted; any other
// clipboard content is left alone. One item from another document context is enough to drop the
// whole content, and so is having no valid document.
void LayerActions::dropStaleClipboard()
{
    const ObjectMimeData* content = clipboardContent();
    if (!content)
        return;
    // A content whose copies are gone, or that another project made, cannot be pasted here any more.
    const Object document = K7AppState::instance()->document();
    bool usable = content->isUsable();
    for (const SelectionItem& item : content->items())
        usable = usable && document.isValid() && item.object.context() == document.context();
    // Clearing can raise dataChanged and so re-enter updateActions(). That does no harm, because
    // the outer call has not bound anything yet and then rebuilds every binding itself.
    if (!usable)
        QApplication::clipboard()->clear(QClipboard::Clipboard);
}

// Connects the action to `run` and enables it in one step, so an action bound here cannot stay
// greyed out. Call it only after the disconnect in updateActions(): a second call without it would
// run the operation twice per trigger.
void LayerActions::bindTriggered(QAction* action, std::function<void()> run)
{
    connect(action, &QAction::triggered, this, [run = std::move(run)] {
        try {
            // Qt does not support exceptions leaving a slot, so a data error ends here in the log.
            // Other exception types are not caught.
            run();
        } catch (const DataException& error) {
            logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
        }
    });
    action->setEnabled(true);
}

// As bindTriggered(), but on toggled, which also fires when code changes the check state. Whoever
// only wants to show a state must block the action's signals.
void LayerActions::bindToggled(QAction* action, std::function<void(bool)> run)
{
    connect(action, &QAction::toggled, this, [run = std::move(run)](bool on) {
        try {
            run(on);
        } catch (const DataException& error) {
            logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
        }
    });
    action->setEnabled(true);
}

// Rebuilds all bindings from the selection and the clipboard, from the least demanding to the
// most: always available, any layer selection, exactly one item, a valid effect stack, and last a
// selected effect. Each early return leaves the remaining actions disabled.
void LayerActions::updateActions()
{
    // Must come before the clipboard is examined below, so that paste is not offered for stale
    // content.
    dropStaleClipboard();
    for (const auto& entry : impl_->kinds)
        for (QAction* action : entry.second) {
            action->setEnabled(false);
            // Removes the bindings of the previous update, and only those whose receiver is this
            // object; connections made by others stay. An action listed under several roles is
            // visited more than once, which changes nothing.
            disconnect(action, nullptr, this, nullptr);
        }

    LayersStackView* panel = impl_->panel;
    const auto at = [this](Id id) { return impl_->at(id); };

    // Always.
    bindTriggered(at(AddLayer), [panel] { panel->addLayer(); });
    bindTriggered(at(AddGroup), [panel] { panel->addFolder(true); });
    bindTriggered(at(AddFillLayer), [panel] { panel->addFillLayer(); });
    bindTriggered(at(AddPresetLayer), [panel] { addPresetLayer(panel); });
    connect(impl_->palette, &ColorPaletteAction::triggered, this,
        [panel](PaintData::DataLayerColorTag tag) { panel->setSelectionColorTag(int(tag)); });
    impl_->palette->setEnabled(true);

    const QVector<SelectionItem> selection = panel->selectedItems();
    // Only the first selected item is tested; it stands for the kind of the whole selection.
    const bool firstIsLayer = !selection.isEmpty() && LayerPresenter(selection.front().object).isValid();
    // Layers can be pasted with nothing selected or beside a layer, but not while an effect is
    // selected.
    if (firstIsLayer || selection.isEmpty()) {
        const ObjectMimeData* content = clipboardContent();
        if (clipboardHoldsLayers()) {
            bindTriggered(at(PasteLayers), [panel] { pasteLayers(panel); });
            // Offered for exactly one copied layer. Two copied layers, or one that was cut, leave
            // only the ordinary paste.
            if (content->items().size() == 1 && !(content->flags() & ObjectMimeData::Cut))
                bindTriggered(at(PasteInstance), [panel] { pasteLayerAsInstance(panel); });
        }
    }
    // These work on several layers at once: they are handed the panel and not the item selected
    // now.
    if (firstIsLayer) {
        bindTriggered(at(CutLayers), [panel] { cutLayers(panel); });
        bindTriggered(at(CopyLayers), [panel] { copyLayers(panel); });
        bindTriggered(at(DuplicateLayers), [panel] { duplicateLayers(panel); });
        bindTriggered(at(GroupLayers), [panel] { groupLayers(panel); });
        bindTriggered(at(RemoveLayers), [panel] { removeSelectedLayers(panel); });
    }
    // Everything below concerns a single item. An empty selection or one of three layers stops
    // here, with mask and effect actions disabled.
    if (selection.size() != 1)
        return;

    const SelectionItem item = selection.front();
    const Object object = item.object;
    Object stack;
    if (firstIsLayer) {
        const LayerPresenter layer(object);
        // Binds an operation on the selected layer. The helper itself is used only during this
        // call, but the lambda it connects lives on, so that one holds its own copies of the
        // object and the operation and does nothing once the layer is gone.
        const auto onLayer = [&](Id id, std::function<void(const Object&)> run) {
            bindTriggered(at(id), [object, run = std::move(run)] {
                if (object.isValid())
                    run(object);
            });
        };
        onLayer(AddWhiteMask, [panel](const Object& l) { addMask(l, panel, PaintData::DataMaskInitial_All); });
        onLayer(AddBlackMask, [panel](const Object& l) { addMask(l, panel, PaintData::DataMaskInitial_None); });
        onLayer(AddBitmapMask, [panel](const Object& l) { addBitmapMask(l, panel); });
        onLayer(AddIdMask, [panel](const Object& l) { addIdMask(l, panel); });
        onLayer(AddHeightMask, [panel](const Object& l) { addHeightCompareMask(l, panel); });
        // Zone 0 gives "Copy content", any other zone "Copy mask", so the text tells which stack
        // of the layer is meant.
        at(CopyStack)->setText(tr("Copy %1").arg(stackZoneName(item.zone != 0)));
        at(PasteStack)->setText(tr("Paste into %1").arg(stackZoneName(item.zone != 0)));
        // Copy and paste keep the whole selection item, because the zone in it says which of the
        // layer's two stacks to use.
        if (canCopyStackContent(item))
            bindTriggered(at(CopyStack), [item, panel] {
                if (item.object.isValid())
                    copyStackContent(item, panel);
            });
        if (canPasteStackContent(item))
            bindTriggered(at(PasteStack), [item, panel] {
                if (item.object.isValid())
                    pasteStackContent(item, panel);
            });
        onLayer(ClearMask, [panel](const Object& l) { clearMask(l, panel); });
        onLayer(RemoveMask, [panel](const Object& l) { removeMask(l, panel); });
        onLayer(InvertMaskBackground, [panel](const Object& l) { invertMaskBackground(l, panel); });
        onLayer(ExportMaskFile, [](const Object& l) { exportMaskToFile(l); });
        onLayer(ExportMaskClipboard, [](const Object& l) { exportMaskToClipboard(l); });
        bindToggled(at(ToggleMask), [object, panel](bool on) {
            if (object.isValid())
                setMaskEnabled(object, panel, on);
        });
        {
            // Showing the state runs no operation and makes no step.
            const QSignalBlocker blocker(at(ToggleMask));
            at(ToggleMask)->setChecked(layer.maskEnabled());
        }
        // Saving smart presets needs the shelf, which not every application installs.
        const bool shelf = PanelFactories::instance().layerPresetShelf != nullptr;
        if (shelf && layer.layerType() == LayerPresenter::Folder)
            bindTriggered(at(CreateSmartMaterial), [panel] { createSmartMaterial(panel); });
        if (shelf && layer.hasMask())
            bindTriggered(at(CreateSmartMask), [panel] { createSmartMask(panel); });
        // Instantiating needs a second stack as its target: two used materials, or one material
        // with at least two stacks. One material with one stack leaves the action disabled. The
        // list is captured as it is now and refreshed by the next update.
        const QList<Object> used = DocumentPresenter(K7AppState::instance()->document()).usedMaterials(true);
        if (used.size() > 1 || (used.size() == 1 && MaterialPresenter(used.front()).stacks().size() > 1))
            bindTriggered(at(Instantiate), [used, object] {
                if (object.isValid())
                    instantiateAcrossTextureSets(used, object);
            });
        // Zone 1 addresses the mask's effects, any other zone the layer's content. If the chosen
        // slot holds no valid stack, the check below ends the update.
        stack = (item.zone == 1 ? layer.maskActionsSlot() : layer.actionsSlot()).object();
    } else if (ToolPresenter(object).isValid()) {
        // With an effect selected, new effects go into the stack that already holds it.
        stack = object.parent();
    }
    if (!stack.isValid())
        return;

    // Counterpart of onLayer for the effect stack: it copies the stack into the binding and checks
    // it again at trigger time.
    const auto onStack = [&](Id id, std::function<void(const Object&)> run) {
        bindTriggered(at(id), [stack, run = std::move(run)] {
            if (stack.isValid())
                run(stack);
        });
    };
    onStack(AddFilter, [panel](const Object& s) { addFilterEffect(s, panel); });
    onStack(AddLevels, [panel](const Object& s) { addLevelsEffect(s, panel, PaintData::DataChannelType_BaseColor); });
    // Fill and generator share one function; the last argument selects the generator.
    onStack(AddFill, [panel](const Object& s) { addFillEffect(s, panel, false); });
    onStack(AddGenerator, [panel](const Object& s) { addFillEffect(s, panel, true); });
    onStack(AddPaint, [panel](const Object& s) { addPaintEffect(s, panel); });
    onStack(AddAnchor, [panel](const Object& s) { addAnchorPoint(s, panel); });
    onStack(InvertMask, [panel](const Object& s) { invertMask(s, panel); });
    // These two effects are offered only where the stack takes mask effects, while those above are
    // bound for any valid stack.
    if (acceptsMaskEffects(stack)) {
        onStack(AddColorSelection, [panel](const Object& s) { addColorSelectionEffect(s, panel); });
        onStack(AddCompareMask, [panel](const Object& s) { addCompareMaskEffect(s, panel); });
    }
    // Moving and removing below act on a selected effect; for a selected layer those actions stay
    // disabled.
    if (firstIsLayer)
        return;

    // The effect may have left its stack since this update: a stale binding does nothing.
    const auto onEffect = [&](Id id, void (*run)(const Object&, LayersStackView*, const Object&)) {
        // The operation is a plain function pointer, so copying it into the binding is enough. It
        // receives the stack first and the effect last.
        bindTriggered(at(id), [stack, object, panel, run] {
            if (liesIn(object, stack))
                run(stack, panel, object);
        });
    };
    onEffect(MoveUp, moveEffectUp);
    onEffect(MoveDown, moveEffectDown);
    onEffect(MoveToTop, moveEffectToTop);
    onEffect(MoveToBottom, moveEffectToBottom);
    onEffect(RemoveEffect, removeEffect);
}

void LayerActions::onClipboardDataChanged()
{
    updateActions();
}

// This and the accessors below return the same pointer for the life of this object, so a toolbar
// can keep it; updates change only its enabled state and bindings.
QAction* LayerActions::addLayerAction() const
{
    return impl_->at(AddLayer);
}

QAction* LayerActions::addGroupAction() const
{
    return impl_->at(AddGroup);
}

QAction* LayerActions::addFillLayerAction() const
{
    return impl_->at(AddFillLayer);
}

QAction* LayerActions::addPresetLayerAction() const
{
    return impl_->at(AddPresetLayer);
}

QAction* LayerActions::removeLayersAction() const
{
    return impl_->at(RemoveLayers);
}

QAction* LayerActions::duplicateLayersAction() const
{
    return impl_->at(DuplicateLayers);
}

QAction* LayerActions::groupLayersAction() const
{
    return impl_->at(GroupLayers);
}

// True only for an object whose type name is exactly that of the uniform source. A null object has
// no type to read, so it is ruled out first and gives false.
bool isUniformSource(const Object& object)
{
    return !object.isNull() && object.type()->name() == PaintData::DataSourceUniform::staticDescriptor()->name;
}

} // namespace Qvx
