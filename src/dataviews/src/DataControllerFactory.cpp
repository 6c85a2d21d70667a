/*
 * Picks a controller by comparing the class descriptor of the Object with three known ones. create
 * only extracts the type and leaves the choice to createForClass, so both entry points follow the
 * same rule.
 */
#include "dataviews/src/DataControllerFactory.h"

#include "data/src/DataClassType.h"
#include "data/src/Object.h"
#include "dataviews/src/DataEffectController.h"
#include "dataviews/src/DataLayersStackController.h"
#include "dataviews/src/DataMaterialController.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"

namespace Qvx {

DataControllerFactory& DataControllerFactory::instance()
{
    static DataControllerFactory factory;
    return factory;
}

DataController* DataControllerFactory::create(const Object& object, QUndoStack* undoStack) const
{
    return createForClass(object.type(), undoStack);
}

DataController* DataControllerFactory::createForClass(const DataClassType* type, QUndoStack* undoStack) const
{
    // A null type gives a null descriptor and falls through to the plain DataController.
    // Descriptors are compared by address, without a walk up the base classes, so the order of the
    // tests does not matter.
    const PaintData::ClassDescriptor* descriptor = type ? type->descriptor() : nullptr;
    if (descriptor == PaintData::DataMaterial::staticDescriptor())
        return new DataMaterialController(undoStack);
    if (descriptor == PaintData::DataStackLayers::staticDescriptor())
        return new DataLayersStackController(undoStack);
    if (descriptor == PaintData::DataActionFilterProcedural::staticDescriptor())
        return new DataEffectController(undoStack);
    return new DataController(undoStack);
}

} // namespace Qvx
