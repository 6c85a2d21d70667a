/*
 * Ties the generic preset machinery to the DataSmartMask class. Creation stores the copied stack
 * under the name memberName() gives, and encodeRoot() writes through the same serializer that
 * serializer() hands out, so encoded data matches the serializer that callers are given.
 */
#include "smartmask/src/SmartMaskDef.h"

#include "data/src/TranslatedValue.h"
#include "datapreset/src/PresetContent.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSmartMaskSerializer.h"
#include "paintdata/src/StructuralHash.h"

namespace Qvx {

const IDataSerializer& SmartMaskDef::serializer()
{
    return DataSmartMaskSerializer::instance();
}

uint64_t SmartMaskDef::hash(const Object& root)
{
    return PaintData::structuralHash(*root.as<PaintData::DataSmartMask>());
}

Object SmartMaskDef::createContent(DataContext& context, const Object& actionsStack)
{
    return createPresetRoot(context, QStringLiteral("DataSmartMask"), memberName(), actionsStack);
}

void SmartMaskDef::encodeRoot(std::ostream& out, const Object& root)
{
    serializer().binaryEncode(out, TranslatedValue(root));
}

} // namespace Qvx
