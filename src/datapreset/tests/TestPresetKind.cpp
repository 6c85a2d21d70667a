#include "TestPresetKind.h"

#include "data/src/DataTypeRegistry.h"

namespace Qvx::DataPresetTest {

QVX_DATA_DESCRIPTOR(TestPresetRoot, PaintData::DataObjectBase,
    QVX_DATA_FIELD(uuid) QVX_DATA_FIELD(preset_dataversion) QVX_DATA_FIELD(name))

void registerTestPresetKind()
{
    DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
    DataTypeRegistry::registerClass<TestPresetRoot>();
}

} // namespace Qvx::DataPresetTest
