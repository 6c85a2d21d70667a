/*
 * Registers the tests' preset root and its fields, with DataObjectBase registered before the class
 * derived from it, so that a DataContext can create and encode it.
 */
#include "TestPresetKind.h"

#include "data/src/DataTypeRegistry.h"
#include "paintdata/src/PaintDataRegistration.h"

namespace Qvx::DataPresetTest {

QVX_DATA_DESCRIPTOR(TestPresetRoot, PaintData::DataObjectBase,
    QVX_DATA_FIELD(uuid) QVX_DATA_FIELD(preset_dataversion) QVX_DATA_FIELD(name) QVX_DATA_FIELD(preset))

void registerTestPresetKind()
{
    PaintData::registerPaintDataClasses();
    DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
    DataTypeRegistry::registerClass<TestPresetRoot>();
}

} // namespace Qvx::DataPresetTest
