#pragma once

#include "dataviews/src/DataController.h"

namespace Qvx {

class ResourceTavrel;

// The controller of procedural effects: also replaces an effect's procedural material. GUI thread only.
class DataEffectController : public DataController
{
    Q_OBJECT

public:
    explicit DataEffectController(QUndoStack* undoStack, QObject* parent = nullptr);

public slots:
    // Rebuilds `effect` (a DataActionFilterProcedural) for `tavrel`, its mesh-map inputs following the texture
    // set around `stack`. The view brackets the request in a "Set effect" macro; the slot opens none.
    void on_set_effect_requested(Object effect, const ResourceTavrel* tavrel, Object stack);
};

} // namespace Qvx
