#include "views/src/LayersStackState.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/LayerPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7widgets/src/ListView.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"
#include "views/src/ViewsLogChannels.h"

namespace Qvx {

void saveLayersState(LayersStackView* panel, Object state)
{
    state.clearArray("layersState");
    DataContext* context = state.context();
    panel->listView()->forEachWidget([&](QWidget* widget) {
        auto* row = qobject_cast<LayerView*>(widget);
        if (!row || !row->data().isValid())
            return;
        Struct entry = context->createStruct("DataLayerState");
        entry.setPrimitive("layerUid", Primitive(uint64_t(row->data().uid())));
        entry.setPrimitive("maskSelected", Primitive(row->selectedZone() == LayerView::MaskZone));
        state.appendStruct("layersState", entry);
    });
}

void restoreLayersState(LayersStackView* panel, const Object& state)
{
    const Object stack = panel->data();
    DataContext* context = stack.isValid() ? stack.context() : nullptr;
    if (!context)
        return;
    for (std::size_t i = 0; i < state.arraySize("layersState"); ++i) {
        const Struct entry = state.getStructAt("layersState", static_cast<int32_t>(i));
        Object layer;
        // Runs from the editor's slots: an entry it cannot read is skipped like a gone layer.
        try {
            layer = context->findObject(entry.getPrimitive("layerUid").uint64Value());
        } catch (const DataException& error) {
            logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
        }
        // A removed layer is still known to its context while the undo history holds it: gone all the same.
        if (!LayerPresenter(layer).isValid() || !stack.isAncestorOf(layer)) {
            logDebugInfo(kLayersStackViewLog).noquote()
                << QStringLiteral("Layers Stack state cannot be restored completely");
            continue;
        }
        if (LayerView* row = panel->layerWidget(layer))
            row->setSelectedPart(
                entry.getPrimitive("maskSelected").boolValue() ? LayerView::MaskZone : LayerView::ContentZone);
    }
}

} // namespace Qvx
