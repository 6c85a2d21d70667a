/*
 * Adds the mesh-map request to the inherited slots and applies it through a temporary
 * MaterialPresenter.
 */
#include "dataviews/src/DataMaterialController.h"

#include "datautils/src/MaterialPresenter.h"

namespace Qvx {

DataMaterialController::DataMaterialController(QUndoStack* undoStack, QObject* parent)
    : DataController(undoStack, parent)
{
}

void DataMaterialController::on_set_mesh_map_url_requested(Object material, MeshMapUsage usage, QString url)
{
    // The presenter takes the url before the usage, unlike the slot.
    guarded(__FILE__, __LINE__, [&] { MaterialPresenter(material).setMeshMapUrl(url, usage, modifier()); });
}

} // namespace Qvx
