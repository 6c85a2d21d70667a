#include "Fixtures.h"

namespace Fixture {

QVX_DATA_DESCRIPTOR(FixStruct, DataContentBase, QVX_DATA_FIELD(value) QVX_DATA_FIELD(cell) QVX_DATA_FIELD(label))
QVX_DATA_DESCRIPTOR(FixChild, DataObjectBase, QVX_DATA_FIELD(count) QVX_DATA_FIELD(name))
QVX_DATA_DESCRIPTOR(FixChildDerived, FixChild, QVX_DATA_FIELD(flag))
QVX_DATA_DESCRIPTOR(FixRedeclare, FixChild, QVX_DATA_FIELD(count))
QVX_DATA_DESCRIPTOR(FixOwningStruct, DataContentBase, QVX_DATA_FIELD(owned) QVX_DATA_FIELD(link))
QVX_DATA_DESCRIPTOR(FixObject, DataObjectBase,
    QVX_DATA_FIELD(opacity) QVX_DATA_FIELD(color) QVX_DATA_FIELD(transform) QVX_DATA_FIELD(mode) QVX_DATA_FIELD(link)
        QVX_DATA_FIELD_FLAGS(url, FieldFlag_ResourceUrl) QVX_DATA_FIELD(child) QVX_DATA_FIELD(children)
            QVX_DATA_FIELD(embedded) QVX_DATA_FIELD(items) QVX_DATA_FIELD(owningItems))
QVX_DATA_DESCRIPTOR(FixNode, DataObjectBase, QVX_DATA_FIELD(nodes) QVX_DATA_FIELD(loop))
QVX_DATA_DESCRIPTOR(FixLoop, DataObjectBase, QVX_DATA_FIELD(back) QVX_DATA_FIELD(inner))

void registerFixtures()
{
    using Qvx::DataTypeRegistry;
    DataTypeRegistry::registerClass<DataObjectBase>();
    DataTypeRegistry::registerClass<FixStruct>();
    DataTypeRegistry::registerClass<FixChild>();
    DataTypeRegistry::registerClass<FixChildDerived>();
    DataTypeRegistry::registerClass<FixRedeclare>();
    DataTypeRegistry::registerClass<FixOwningStruct>();
    DataTypeRegistry::registerClass<FixObject>();
    DataTypeRegistry::registerClass<FixNode>();
    DataTypeRegistry::registerClass<FixLoop>();
}

} // namespace Fixture
