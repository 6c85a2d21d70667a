/*
 * Adds two layer operations to the inherited slots; both hand the controller's modifier to a
 * helper from datautils.
 */
#include "dataviews/src/DataLayersStackController.h"

#include "datautils/src/DataModifier.h"
#include "datautils/src/MeshMapReferences.h"
#include "datautils/src/PaintToolDefaults.h"

namespace Qvx {

DataLayersStackController::DataLayersStackController(QUndoStack* undoStack, QObject* parent)
    : DataController(undoStack, parent)
{
}

void DataLayersStackController::on_update_mesh_maps_requested(Object materialDest, Object layer)
{
    // The helper takes the layer first, the reverse of the slot's order. Both are Objects, so the
    // compiler would not notice a swap.
    guarded(__FILE__, __LINE__, [&] { updateLayerMeshMaps(layer, materialDest, modifier()); });
}

void DataLayersStackController::on_invert_mask_requested(Object layerData)
{
    guarded(__FILE__, __LINE__, [&] { invertMask(layerData, *modifier()); });
}

} // namespace Qvx
