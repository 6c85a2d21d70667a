#pragma once

#include "datautils/src/MeshMapUsage.h"
#include "dataviews/src/DataController.h"

namespace Qvx {

// The controller of texture sets: also sets their mesh maps. GUI thread only.
class DataMaterialController : public DataController
{
    Q_OBJECT

public:
    explicit DataMaterialController(QUndoStack* undoStack, QObject* parent = nullptr);

public slots:
    // An empty `url` stands for the usage's default map.
    void on_set_mesh_map_url_requested(Object material, MeshMapUsage usage, QString url);
};

} // namespace Qvx
