#pragma once

#include "data/src/Object.h"

namespace Qvx {

class LayersStackView;

// The panel's part of a stack's saved state record (a DataStackState of the layers-stack state document, whose
// classes the paint editor registers: the entries are made by class name). Direct edits, no undo.
// Saving replaces the record's "layersState" by one entry per row, in the list's order: the row's layer uid and
// whether its mask part is the selected one.
void saveLayersState(LayersStackView* panel, Object state);
// Gives each saved row its selected part again; an entry whose layer is gone, or no layer, logs "Layers Stack
// state cannot be restored completely" and the rest is restored; so does an entry whose "layerUid" is not a
// UInt64, after logging the data error.
void restoreLayersState(LayersStackView* panel, const Object& state);

} // namespace Qvx
