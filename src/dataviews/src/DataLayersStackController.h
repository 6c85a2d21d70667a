#pragma once

#include "dataviews/src/DataController.h"

namespace Qvx {

// The controller of layer stacks: also re-points a placed layer's mesh maps and inverts masks. GUI thread only.
class DataLayersStackController : public DataController
{
    Q_OBJECT

public:
    explicit DataLayersStackController(QUndoStack* undoStack, QObject* parent = nullptr);

public slots:
    // Points the mesh-map inputs of the procedural sources inside `layer` at those of the texture set
    // `materialDest`, for a layer that came from elsewhere.
    void on_update_mesh_maps_requested(Object materialDest, Object layer);
    // On a mask stack: flips the levels effect on top, or appends an inverting one; nothing on other stacks.
    void on_invert_mask_requested(Object layerData);
};

} // namespace Qvx
