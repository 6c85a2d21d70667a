/*
 * Brings smart-mask documents up to date: the steps registered with the single serializer come
 * first, then the constructor's hook lifts the mask actions stored inside the document.
 */
#include "paintdata/src/DataSmartMaskSerializer.h"

#include "paintdata/src/EmbeddedPaintData.h"

namespace Qvx {

DataSmartMaskSerializer::DataSmartMaskSerializer()
{
    // The read makes the linker keep the unit of the steps.
    volatile int link = PaintData::smartMaskStepsLink;
    (void)link;
    setPostUpdateHook(&DataSmartMaskSerializer::upgradeActionsStack);
}

DataSmartMaskSerializer& DataSmartMaskSerializer::instance()
{
    static DataSmartMaskSerializer serializer;
    return serializer;
}

uint32_t DataSmartMaskSerializer::version() const
{
    // Follows the registrations, so a step that is not linked in lowers the version.
    return static_cast<uint32_t>(updaters().size());
}

bool DataSmartMaskSerializer::upgradeActionsStack(DynamicValue& root)
{
    return PaintDataMigration::liftEmbeddedPaintData(
        root, "actionsStack", "Smart mask data too recent for this software version");
}

} // namespace Qvx
