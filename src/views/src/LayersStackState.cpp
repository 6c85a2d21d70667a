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
    // Runs from the editor's slots: a record it cannot read is logged and left, an entry it cannot read is
    // skipped like a gone layer. The size is read again before each entry.
    const auto entries = [&state]() -> std::size_t {
        try {
            return state.arraySize("layersState");
        } catch (const DataException& error) {
            logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
            return 0;
        }
    };
    for (std::size_t i = 0; i < entries(); ++i) {
        Object layer;
        bool maskSelected = false;
        try {
            const Struct entry = state.getStructAt("layersState", static_cast<int32_t>(i));
            layer = context->findObject(entry.getPrimitive("layerUid").uint64Value());
            maskSelected = entry.getPrimitive("maskSelected").boolValue();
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
            row->setSelectedZone(maskSelected ? LayerView::MaskZone : LayerView::ContentZone);
    }
}

} // namespace Qvx
