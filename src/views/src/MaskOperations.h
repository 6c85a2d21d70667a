#pragma once

// The operations on a layer's mask ("maskActions", drawn over "maskInitial": 0 black, 1 white, switched by
// "maskEnabled"). Each edit goes out through the panel's requests framed by one named macro, so the paired
// controller makes one undo step of it; new stacks are built detached and filled before they are requested.
// GUI thread only.

#include "data/src/Object.h"

namespace Qvx {

class DataContext;
class LayersStackView;

// A mask stack that can be painted at once: one pass-through paint group for every channel.
Object newMaskStack(DataContext& context);
// Inside the caller's macro: a new mask stack replaces the layer's as a whole and "maskInitial" becomes `initial`
// when it differs. A data error is logged on "Layer actions"; the result is then the stack built so far or null.
Object replaceMask(const Object& layer, LayersStackView* panel, int initial);
// "Add mask": the new mask selected and the edited tool's colour set to paint against it.
Object addMask(const Object& layer, LayersStackView* panel, int initial);
// Black (0) into a white mask, else white; written directly, outside the undo history.
void setToolColorForMask(int initial);
// A colour selection reading the texture set's identifier mesh map; for a mask it selects no channel, otherwise
// every channel. Built detached in `holder`'s context.
Object createColorSelection(const Object& holder, const Object& textureSet, bool mask);
// "Add bitmap mask": a black mask whose fill reads the image picked in the "Bitmap masks picker". The fill and
// its source are built first: a picked resource that gives no source is logged on "Layer actions" and changes
// nothing.
void addBitmapMask(const Object& layer, LayersStackView* panel);
// "Add ID mask": a black mask whose colour selection of the identifiers ends selected.
void addIdMask(const Object& layer, LayersStackView* panel);
// "Add compare mask": a black mask comparing the height; the layer's height and normal blendings become Normal.
void addHeightCompareMask(const Object& layer, LayersStackView* panel);
// "Clear mask": a new empty mask, the links crossing the old one detached; "maskInitial" kept.
void clearMask(const Object& layer, LayersStackView* panel);
// "Remove mask": no mask, everything passes; nothing without a mask. The selection stays.
void removeMask(const Object& layer, LayersStackView* panel);
// One request swapping black and white, in no macro of its own.
void invertMaskBackground(const Object& layer, LayersStackView* panel);
// "Enable mask" / "Disable mask"; nothing when the layer already is so.
void setMaskEnabled(const Object& layer, LayersStackView* panel, bool enabled);
// "Invert mask": the controller inverts a mask stack; any other stack leaves an empty macro, no undo step.
void invertMask(const Object& stack, LayersStackView* panel);
// The layer's mask rendered at its texture set's resolution, written to a file the user names (the folder kept
// under "resource_export/files_location") or put on the clipboard; nothing without a mask or a texture set.
void exportMaskToFile(const Object& layer);
void exportMaskToClipboard(const Object& layer);

} // namespace Qvx
