/*
 * Supplies the kind-specific parts of a smart material preset: the serializer, the structural
 * hash, the root object that wraps a folder, and the binary encoding, which goes through that same
 * serializer.
 */
#include "resourcelayerspreset/src/ResourceLayersPresetDef.h"

#include "data/src/TranslatedValue.h"
#include "datapreset/src/PresetContent.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataLayersLibrarySerializer.h"
#include "paintdata/src/StructuralHash.h"

namespace Qvx {

const IDataSerializer& ResourceLayersPresetDef::serializer()
{
    return DataLayersLibrarySerializer::instance();
}

uint64_t ResourceLayersPresetDef::hash(const Object& root)
{
    return PaintData::structuralHash(*root.as<PaintData::DataLayersPreset>());
}

Object ResourceLayersPresetDef::createContent(DataContext& context, const Object& layerGroup)
{
    // The folder is stored under memberName(), the key by which it is read back.
    return createPresetRoot(context, QStringLiteral("DataLayersPreset"), memberName(), layerGroup);
}

void ResourceLayersPresetDef::encodeRoot(std::ostream& out, const Object& root)
{
    serializer().binaryEncode(out, TranslatedValue(root));
}

} // namespace Qvx
