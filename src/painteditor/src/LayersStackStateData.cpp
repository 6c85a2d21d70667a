/*
 * Expands the header's member lists into the reflection tables and registers the three classes by
 * name, which has to happen before a context is asked to create a "DataStackStates" or
 * "DataStackState" object.
 */
#include "painteditor/src/LayersStackStateData.h"

#include "data/src/DataTypeRegistry.h"

namespace Qvx::StackStateData {

QVX_PAINTDATA_DESCRIPTOR(DataLayerState, ::Qvx::PaintData::DataContentBase, QVX_STACKSTATE_LAYER_STATE_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataStackState, ::Qvx::PaintData::DataObjectBase, QVX_STACKSTATE_STACK_STATE_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataStackStates, ::Qvx::PaintData::DataObjectBase, QVX_STACKSTATE_STACK_STATES_FIELDS_)

void registerStackStateClasses()
{
    DataTypeRegistry::registerClass<DataLayerState>();
    DataTypeRegistry::registerClass<DataStackState>();
    DataTypeRegistry::registerClass<DataStackStates>();
}

} // namespace Qvx::StackStateData
