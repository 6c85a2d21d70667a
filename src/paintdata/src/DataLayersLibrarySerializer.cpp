/*
 * Brings smart-material documents up to date: the registered steps form the document's own chain,
 * and the hook set in the constructor then lifts the embedded "layerGroup" through the paint-data
 * chain.
 */
#include "paintdata/src/DataLayersLibrarySerializer.h"

#include "paintdata/src/EmbeddedPaintData.h"

namespace Qvx {

DataLayersLibrarySerializer::DataLayersLibrarySerializer()
{
    // The read makes the linker keep the unit of the steps.
    volatile int link = PaintData::layersLibraryStepsLink;
    (void)link;
    setPostUpdateHook(&DataLayersLibrarySerializer::upgradeLayerGroup);
}

DataLayersLibrarySerializer& DataLayersLibrarySerializer::instance()
{
    static DataLayersLibrarySerializer serializer;
    return serializer;
}

uint32_t DataLayersLibrarySerializer::version() const
{
    // The version is the count of registered steps, so registering one more raises it by one.
    return static_cast<uint32_t>(updaters().size());
}

bool DataLayersLibrarySerializer::upgradeLayerGroup(DynamicValue& root)
{
    return PaintDataMigration::liftEmbeddedPaintData(
        root, "layerGroup", "Smart material data too recent for this software version");
}

} // namespace Qvx
