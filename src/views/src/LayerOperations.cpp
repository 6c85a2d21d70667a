/*
 * Carries out the layer panel's gestures by joining three parties: the LayersStackView, which is
 * asked to change the document, the system clipboard, which holds an ObjectMimeData payload
 * between a copy and a paste, and the preset shelf. Copying and cutting store selection items
 * under a flag (Copied, Cut or LayerPart), and the paste functions read that flag back to decide
 * whether the payload suits them. Pasting and duplicating hand the items made to the panel's
 * select. Nothing is remembered between calls, so each paste examines the clipboard afresh.
 */
#include "views/src/LayerOperations.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/LayerPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/ResourceLockGuard.h"
#include "resourcesview/src/StandardFilters.h"
#include "views/src/ILayerPresetShelf.h"
#include "views/src/LayersStackView.h"
#include "views/src/ModalRunner.h"
#include "views/src/ObjectMimeData.h"
#include "views/src/PanelFactories.h"
#include "views/src/ViewsLogChannels.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QScopeGuard>

namespace Qvx {

namespace {

// Free functions have no tr of their own, so the translation context is spelled out. Texts are
// looked up under this exact string, and changing it would leave them untranslated.
QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::LayerActions", text);
}

void putOnClipboard(const QVector<SelectionItem>& items, int flags, std::vector<ReferenceLink> followers = {})
{
    // An empty copy leaves the earlier clipboard content in place. The clipboard takes ownership
    // of the new payload, so nothing here deletes it.
    if (!items.isEmpty())
        QApplication::clipboard()->setMimeData(
            new ObjectMimeData(items, flags, std::move(followers)), QClipboard::Clipboard);
}

// The resource picked in the named standard filter; null when none was, or the filter is unknown.
AbstractResource* pickIn(const QString& filterName)
{
    ResourcesFilter* filter = StandardFilters::find(filterName);
    return filter ? ModalRunner::instance().pickResource(*filter, QCursor::pos()) : nullptr;
}

// Saves `data` in the shelf and shows the new preset selected; nothing without a shelf.
void saveInShelf(const Object& data, AbstractResource::Usage usage, const QString& name)
{
    // The local shared pointer keeps the shelf alive during the save, even if the factory's own
    // pointer is replaced meanwhile.
    const std::shared_ptr<ILayerPresetShelf> shelf = PanelFactories::instance().layerPresetShelf;
    if (!shelf || !data.isValid())
        return;
    if (AbstractResource* preset = shelf->savePreset(data, usage, name)) {
        const SelectResourcesEvent event(preset);
        K7AppState::instance()->postEvent(&event);
    }
}

} // namespace

void addPresetLayer(LayersStackView* panel)
{
    const Object root = panel->data();
    if (!root.isValid())
        return;
    // The cast gives null both when nothing was picked and when the resource is of another class,
    // so one test covers both.
    auto* preset = qobject_cast<ResourceLayersPreset*>(pickIn(QStringLiteral("Layers presets picker")));
    if (!preset)
        return;
    // Held until the function returns, so the preset is instantiated and its label read under the
    // same read lock.
    const ResourceLockGuard lock(ResourceLockGuard::Read, preset);
    QVector<SelectionItem> made;
    emit panel->startImmediateMacro(tr("Add preset layer"), root.context());
    {
        // Closes the macro on every way out of this block, also after a caught data error, and
        // before the selection below is made.
        auto close = qScopeGuard([panel] { emit panel->endMacro(); });
        try {
            Object copy = preset->instantiate(root.context());
            if (copy.isValid()) {
                // The copy is named before it is pasted, so the new layer arrives with the
                // preset's label instead of needing a later change.
                copy.setPrimitive("label", Primitive(preset->label().toUtf8().toStdString()));
                made = panel->pasteItems({ SelectionItem(copy, 0) });
            }
        } catch (const DataException& error) {
            logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
        }
    }
    // Still empty when the preset gave no valid copy or an error was caught; the user's selection
    // then stays as it was.
    if (!made.isEmpty())
        panel->select(made, 2);
}

void copyLayers(LayersStackView* panel)
{
    putOnClipboard(panel->copySelection(), ObjectMimeData::Copied);
}

void cutLayers(LayersStackView* panel)
{
    // The panel fills this list while cutting. The links travel in the payload, and pasteLayers
    // gives them back to pasteItems together with the items; copyLayers sends none.
    std::vector<ReferenceLink> followers;
    const QVector<SelectionItem> copies = panel->cutSelection(&followers);
    putOnClipboard(copies, ObjectMimeData::Cut, std::move(followers));
}

void pasteLayers(LayersStackView* panel)
{
    const ObjectMimeData* content = clipboardContent();
    // The first test is also the null check: clipboardHoldsLayers is false for foreign content, so
    // isUsable is not reached through a null pointer.
    if (!clipboardHoldsLayers() || !content->isUsable())
        return;
    panel->select(panel->pasteItems(content->items(), content->followers()), 2);
}

void pasteLayerAsInstance(LayersStackView* panel)
{
    const ObjectMimeData* content = clipboardContent();
    // The flags are compared for equality, not tested by bit, so cut layers and single stack
    // contents are refused. Exactly one layer must have been copied.
    if (!content || content->flags() != ObjectMimeData::Copied || content->items().size() != 1)
        return;
    const SelectionItem made = panel->instantiateLayer(content->items().front());
    if (made.isValid())
        panel->select({ made }, 2);
}

void duplicateLayers(LayersStackView* panel)
{
    panel->select(panel->duplicateSelection(), 2);
}

void groupLayers(LayersStackView* panel)
{
    panel->groupLayers();
}

void removeSelectedLayers(LayersStackView* panel)
{
    panel->removeLayers();
}

bool canCopyStackContent(const SelectionItem& item)
{
    // The slot must hold an object here, whereas canPasteStackContent asks only for a valid slot:
    // an empty one has nothing to copy but can still receive.
    return LayerPresenter(item.object).isValid() && stackSlot(item.object, item.zone).object().isValid();
}

void copyStackContent(const SelectionItem& item, LayersStackView* panel)
{
    if (canCopyStackContent(item))
        putOnClipboard({ panel->copyLayerPart(item) }, ObjectMimeData::LayerPart);
}

bool canPasteStackContent(const SelectionItem& item)
{
    if (!LayerPresenter(item.object).isValid())
        return false;
    const ObjectMimeData* content = clipboardContent();
    if (!content || !(content->flags() & ObjectMimeData::LayerPart) || content->items().size() != 1)
        return false;
    const SelectionItem& source = content->items().front();
    if (source.object.isValid()) {
        // Content goes only onto content and a mask only onto a mask.
        if (source.zone != item.zone)
            return false;
        // Content must also come from a layer of the same type, so a folder's content is refused
        // by a fill layer. Zone 1 skips this test: a fill layer's mask can go onto a folder.
        if (item.zone == 0 && LayerPresenter(source.object).layerType() != LayerPresenter(item.object).layerType())
            return false;
    }
    return stackSlot(item.object, item.zone).isValid();
}

void pasteStackContent(const SelectionItem& item, LayersStackView* panel)
{
    if (!canPasteStackContent(item))
        return;
    // The check above has just established a payload with exactly one item, so neither the pointer
    // nor front() needs another test.
    const SelectionItem& source = clipboardContent()->items().front();
    if (source.object.isValid())
        panel->select({ panel->pasteLayerPart(item, source) }, 2);
}

const ObjectMimeData* clipboardContent()
{
    // The clipboard keeps ownership and may replace the payload at its next change, so callers
    // should use the pointer at once and not store it.
    return qobject_cast<const ObjectMimeData*>(QApplication::clipboard()->mimeData(QClipboard::Clipboard));
}

bool clipboardHoldsLayers()
{
    const ObjectMimeData* content = clipboardContent();
    return content && !(content->flags() & ObjectMimeData::LayerPart);
}

void createSmartMaterial(LayersStackView* panel)
{
    const std::vector<Object>& selection = panel->selectedObjects();
    // Only the first selected object counts, and it has to be a folder; further selected layers
    // are ignored.
    if (selection.empty() || LayerPresenter(selection.front()).layerType() != LayerPresenter::Folder)
        return;
    const Object folder = selection.front();
    const SelectionItem copy = panel->copyLayerPart(SelectionItem(folder, 0));
    saveInShelf(copy.object, AbstractResource::PRESET_LAYERS, QString::fromStdString(folder.getByteArray("label")));
}

void createSmartMask(LayersStackView* panel)
{
    const std::vector<Object>& selection = panel->selectedObjects();
    if (selection.empty() || !LayerPresenter(selection.front()).isValid())
        return;
    try {
        // A layer without a mask stack ends here, before any copy is made.
        if (!selection.front().getObject("maskActions").isValid())
            return;
        // The copy is a layer carrying the mask, so its "maskActions" stack is what gets saved,
        // while createSmartMaterial saves the copied layer itself. A failed copy is passed on as a
        // null object, which saveInShelf ignores.
        const SelectionItem copy = panel->copyLayerPart(SelectionItem(selection.front(), 1));
        saveInShelf(
            copy.isValid() ? copy.object.getObject("maskActions") : Object(), AbstractResource::PRESET_MASK, QString());
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
    }
}

} // namespace Qvx
