#pragma once

// The operations in which the layer stack panel's actions, tool buttons and shortcuts end: each turns one
// gesture into one named undo step of the paint document (through the panel's requests) and selects what it
// made. They keep no state. GUI thread only.

#include "views/src/SelectionItem.h"

namespace Qvx {

class LayersStackView;
class ObjectMimeData;

// "Add preset layer": the smart material picked in the "Layers presets picker" inserted as one step.
void addPresetLayer(LayersStackView* panel);
// The clipboard operations on the selected layers.
void copyLayers(LayersStackView* panel);
void cutLayers(LayersStackView* panel);
void pasteLayers(LayersStackView* panel);
void pasteLayerAsInstance(LayersStackView* panel);
void duplicateLayers(LayersStackView* panel);
void groupLayers(LayersStackView* panel);
// "Remove layer(s)" when the selection starts with a layer.
void removeSelectedLayers(LayersStackView* panel);
// One layer on the clipboard for the content (zone 0) or mask (zone 1) stack its item names.
void copyStackContent(const SelectionItem& item, LayersStackView* panel);
void pasteStackContent(const SelectionItem& item, LayersStackView* panel);
bool canCopyStackContent(const SelectionItem& item);
bool canPasteStackContent(const SelectionItem& item);
// The panel's payload on the system clipboard; null for any other content.
const ObjectMimeData* clipboardContent();
// The clipboard holds the panel's layers (not one stack content).
bool clipboardHoldsLayers();
// The selected folder, or the selected layer's mask, saved in the shelf (PanelFactories::layerPresetShelf); the new
// preset is shown selected. No undo step: the document does not change.
void createSmartMaterial(LayersStackView* panel);
void createSmartMask(LayersStackView* panel);

} // namespace Qvx
