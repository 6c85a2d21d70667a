#pragma once

// The events the paint editor raises on its world's dispatcher for the viewport editors, which connect one
// handler per event type (Dispatcher::sink<Event>().connect<&Class::handler>(instance)). A trigger calls every
// handler synchronously on the GUI thread, the last connected first.
#include "data/src/Object.h"
#include "paintdata/src/DataDocument.h"
#include "painteditor/src/DataHandle.h"

class QUndoStack;

namespace Qvx {

// The application state's edited action changed; empty when no action is edited.
struct EditedActionChangedEvent
{
    Object action;
};

// The edition target changed. `undoStack` holds the target's edits; null for a target under a selection node
// or outside the document.
struct EditionTargetChangedEvent
{
    Object target;
    QUndoStack* undoStack = nullptr;
};

// The texture set owning the edited stack changed; an empty handle when no stack is edited.
struct EditedMaterialChanged
{
    DataHandle<PaintData::DataMaterial> material;
};

} // namespace Qvx
