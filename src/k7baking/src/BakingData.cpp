/*
 * Defines the reflection descriptors of the baking classes, registers the classes and turns
 * generic Object handles into typed pointers. The accessors and class tests leave their checks to
 * Object::as() and Object::is().
 */
#include "k7baking/src/BakingData.h"

#include "data/src/DataTypeRegistry.h"

namespace Qvx {

// These expand the same field lists that declare the members in the header, so a field added to a
// list reaches both the class and its descriptor.
QVX_PAINTDATA_DESCRIPTOR(BakingCommonParameters, PaintData::DataObjectBase, QVX_BAKING_COMMON_PARAMETERS_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(BakingDefinition, PaintData::DataObjectBase, QVX_BAKING_DEFINITION_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(BakingMaterial, PaintData::DataObjectBase, QVX_BAKING_MATERIAL_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(BakingMaterials, PaintData::DataObjectBase, QVX_BAKING_MATERIALS_FIELDS_)

void registerBakingClasses()
{
    // The base comes first, as the four descriptors below name it as theirs.
    DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
    DataTypeRegistry::registerClass<BakingCommonParameters>();
    DataTypeRegistry::registerClass<BakingDefinition>();
    DataTypeRegistry::registerClass<BakingMaterial>();
    DataTypeRegistry::registerClass<BakingMaterials>();
}

BakingCommonParameters* bakingCommonParameters(const Object& object)
{
    return object.as<BakingCommonParameters>();
}

BakingDefinition* bakingDefinition(const Object& object)
{
    return object.as<BakingDefinition>();
}

BakingMaterial* bakingMaterial(const Object& object)
{
    return object.as<BakingMaterial>();
}

BakingMaterials* bakingMaterials(const Object& object)
{
    return object.as<BakingMaterials>();
}

bool isBakingCommonParameters(const Object& object)
{
    return object.is<BakingCommonParameters>();
}

bool isBakingDefinition(const Object& object)
{
    return object.is<BakingDefinition>();
}

} // namespace Qvx
