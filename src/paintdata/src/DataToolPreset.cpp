/*
 * Builds the descriptor of the tool-preset root from its field list and registers the class by
 * type.
 */
#include "paintdata/src/DataToolPreset.h"

#include "data/src/DataTypeRegistry.h"
#include "paintdata/src/DataActions.h"

namespace Qvx {
namespace PaintData {

QVX_PAINTDATA_DESCRIPTOR(DataToolPreset, DataObjectBase, QVX_DATA_TOOL_PRESET_FIELDS_)

void registerToolPresetClasses()
{
    DataTypeRegistry::registerClass<DataToolPreset>();
}

} // namespace PaintData
} // namespace Qvx
