/*
 * Supplies the reflected classes and the small document that the variant tree tests run on. The
 * descriptors name the fields the framework can see and flag some as resource URLs. Registration
 * makes the classes known by name, and the VariantDocument constructor runs it before it creates
 * its root and single child. The two append functions then grow the root's arrays, which start
 * empty.
 */
#include "VariantTreeFixture.h"

#include "data/src/Object.h"
#include "data/src/Struct.h"

namespace VariantTreeTest {

QVX_DATA_DESCRIPTOR(VtStruct, DataContentBase,
    QVX_DATA_FIELD(value) QVX_DATA_FIELD(cell) QVX_DATA_FIELD_FLAGS(label, FieldFlag_ResourceUrl))
QVX_DATA_DESCRIPTOR(VtChild, DataObjectBase, QVX_DATA_FIELD(count) QVX_DATA_FIELD(identifier) QVX_DATA_FIELD(name))
QVX_DATA_DESCRIPTOR(VtFloatLabel, DataObjectBase, QVX_DATA_FIELD_FLAGS(label, FieldFlag_ResourceUrl))
QVX_DATA_DESCRIPTOR(VtAll, DataObjectBase,
    QVX_DATA_FIELD(b) QVX_DATA_FIELD_FLAGS(bytes, FieldFlag_ResourceUrl) QVX_DATA_FIELD(child) QVX_DATA_FIELD(children)
        QVX_DATA_FIELD(e) QVX_DATA_FIELD(embedded) QVX_DATA_FIELD(f) QVX_DATA_FIELD(f2) QVX_DATA_FIELD(f3)
            QVX_DATA_FIELD(f4) QVX_DATA_FIELD(i) QVX_DATA_FIELD(i2) QVX_DATA_FIELD(i3) QVX_DATA_FIELD(i4)
                QVX_DATA_FIELD(items) QVX_DATA_FIELD(m3) QVX_DATA_FIELD(m4) QVX_DATA_FIELD(ref) QVX_DATA_FIELD(u)
                    QVX_DATA_FIELD(u64))

void registerVariantTreeClasses()
{
    using Qvx::DataTypeRegistry;
    DataTypeRegistry::registerClass<DataObjectBase>();
    DataTypeRegistry::registerClass<VtStruct>();
    DataTypeRegistry::registerClass<VtChild>();
    DataTypeRegistry::registerClass<VtAll>();
    DataTypeRegistry::registerClass<VtFloatLabel>();
}

VariantDocument::VariantDocument()
{
    // Comes first because createObject below looks classes up by name. It runs for each document
    // and some tests build two, so registering a class again has to be accepted.
    registerVariantTreeClasses();
    root = context.createObject("VtAll");
    context.setRoot(root);
    Qvx::Object child = context.createObject("VtChild");
    child.setPrimitive("count", Qvx::Primitive(int32_t(1)));
    root.setObject("child", child);
}

Qvx::Object VariantDocument::appendChild(int count, const std::string& name)
{
    Qvx::Object made = context.createObject("VtChild");
    made.setPrimitive("count", Qvx::Primitive(int32_t(count)));
    made.setPrimitive("name", Qvx::Primitive(name));
    root.appendObject("children", made);
    return made;
}

Qvx::Struct VariantDocument::appendItem(float value)
{
    Qvx::Struct made = context.createStruct("VtStruct");
    made.setPrimitive("value", Qvx::Primitive(value));
    root.appendStruct("items", made);
    // Returns the element as the array hands it out, with -1 for the last one, not the struct it
    // was made from.
    return root.getStructAt("items", -1);
}

} // namespace VariantTreeTest
