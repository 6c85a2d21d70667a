/*
 * Adds the effect replacement to the inherited request slots, using the same modifier and the same
 * guard.
 */
#include "dataviews/src/DataEffectController.h"

#include "datautils/src/ActionBuilders.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "resources/src/ResourceTavrel.h"

namespace Qvx {

DataEffectController::DataEffectController(QUndoStack* undoStack, QObject* parent)
    : DataController(undoStack, parent)
{
}

void DataEffectController::on_set_effect_requested(Object effect, const ResourceTavrel* tavrel, Object stack)
{
    // Building the reference is inside the guard too, so a DataException from either step is
    // logged. The reference is owned locally and lives just for this call.
    guarded(__FILE__, __LINE__, [&] {
        // The pair only reads the resource.
        const std::unique_ptr<ProceduralResourceRef> ref
            = ProceduralResourceRef::create(const_cast<ResourceTavrel*>(tavrel), stack);
        setProceduralEffect(effect, *ref, modifier());
    });
}

} // namespace Qvx
