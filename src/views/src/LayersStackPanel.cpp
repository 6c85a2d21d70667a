/*
 * Pairs a layer stack view with its controller and keeps both on the application state's current
 * undo stack and edited stack, through one lambda run at creation and on each change.
 */
#include "views/src/LayersStackPanel.h"

#include "data/src/DataException.h"
#include "dataviews/src/DataLayersStackController.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "utils/src/SignalConnections.h"
#include "views/src/LayersStackView.h"
#include "views/src/ViewsLogChannels.h"

namespace Qvx {

namespace {

// A null or unreadable material stack gives a null Object; the error is logged here and does not
// reach the signal.
Object layersOf(const Object& materialStack)
{
    try {
        return materialStack.isValid() ? materialStack.getObject("stack") : Object();
    } catch (const DataException& error) {
        logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
    }
    return Object();
}

} // namespace

LayersStackView* createLayersStackPanel(QWidget* parent)
{
    K7AppState* state = K7AppState::instance();
    auto* view = new LayersStackView(parent);
    auto* controller = new DataLayersStackController(state->undoStack(), view);
    connectSlotsByName(view, controller);
    const auto follow = [view, controller, state] {
        controller->setUndoStack(state->undoStack());
        // Cleared first, while the selected items still belong to the layers shown.
        view->clearSelection();
        view->setData(layersOf(state->editedStack()));
    };
    QObject::connect(state, &K7AppState::documentChanged, view, follow);
    QObject::connect(state, &K7AppState::editedStackChanged, view, follow);
    follow();
    return view;
}

} // namespace Qvx
