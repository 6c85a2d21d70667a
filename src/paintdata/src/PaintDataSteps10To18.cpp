// Paint-data steps 10 to 15 and 18; steps 16 and 17 have units of their own.

#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataMigrationSteps.h"
#include "paintdata/src/PaintDataSerializer.h"

QVX_PAINTDATA_STEP_UNIT(10, 16)

namespace Qvx {

QVX_REGISTER_PAINTDATA_STEP(10);
QVX_REGISTER_PAINTDATA_STEP(11);
QVX_REGISTER_PAINTDATA_STEP(12);
QVX_REGISTER_PAINTDATA_STEP(13);
QVX_REGISTER_PAINTDATA_STEP(14);
QVX_REGISTER_PAINTDATA_STEP(15);
QVX_REGISTER_PAINTDATA_STEP(18);

using namespace PaintDataMigration;

namespace {

constexpr std::uint32_t firstChannelBit = 0x1;
constexpr std::uint32_t lastPaintedChannelBit = 0x400000; // normal, the last of the 23 channel types of then
constexpr std::int32_t blendNormal = 2;

} // namespace

// Fills gain a normal blending entry for each of the 23 channel types they could paint at the time.
bool _PaintDataSerializer_10::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionFill" }, [](DynamicValue& fill) {
        for (std::uint32_t bit = firstChannelBit; bit <= lastPaintedChannelBit; bit <<= 1)
            appendToMember(fill, "perChannelBlending", blendingEntry(bit, blendNormal));
    });
    walk.createdBelow = { "DataBlending" };
    return true;
}

// A colour selection without a picked bitmap now names the selection's identifier map.
bool _PaintDataSerializer_11::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionFilterColorSelection" }, [](DynamicValue& filter) {
        // Only a real bitmap is edited: reading into a null bitmap would turn it into a typeless dictionary
        // that no class can bind, and the whole document would fail to load.
        DynamicValue* bitmap = filter.findMember("sourceBitmap");
        if (!bitmap || !bitmap->isDictionary())
            return;
        DynamicValue& url = bitmap->member("urlToBitmapRes");
        if (url.holds<PaintData::ByteArray>() && url.byteArray().empty())
            url = DynamicValue::fromByteArray("resourcealias:ID");
    });
    walk.touchedBelow = { "DataBitmap" };
    return true;
}

bool _PaintDataSerializer_12::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataLayerGroup" },
        [](DynamicValue& group) { setMember(group, "GUIcollapsedState", DynamicValue::fromBool(true)); });
    return true;
}

// The normal-map coordinate system moves from the texture sets to the document; the first texture set's
// value is the one kept.
void _PaintDataSerializer_13::update(DynamicValue& root, DataSerializerUserData*)
{
    if (!hasTypeName(root, "DataDocument"))
        return;
    // A document without texture sets gets the default system.
    DynamicValue* materials = root.findMember("materials");
    DynamicValue::Array* list = materials ? materials->array() : nullptr;
    std::int32_t syscoord = 0;
    if (list && !list->empty() && list->front().isDictionary())
        syscoord = readEnum(list->front(), "normalMapSyscoord");
    setMember(root, "normalMapSyscoord", DynamicValue::fromEnum(syscoord));
    if (list) {
        for (DynamicValue& material : *list) {
            if (material.isDictionary())
                material.removeMember("normalMapSyscoord");
        }
    }
    setMember(root, "tangentSpaceMode", DynamicValue::fromEnum(0));
}

bool _PaintDataSerializer_14::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionFill" }, [](DynamicValue& fill) {
        const PaintData::Float2 scale = readMember<PaintData::Float2>(fill, "uvScale");
        setMember(fill, "GUIUvScaleRatioLocked", DynamicValue::fromBool(scale.x() == scale.y()));
    });
    return true;
}

bool _PaintDataSerializer_15::describeWalk(Walk& walk) const
{
    addWalkRules(walk,
        { "DataActionFill", "DataActionFilterColorSelection", "DataActionFilterLevels", "DataActionFilterProcedural" },
        [](DynamicValue& action) { setMember(action, "label", DynamicValue::fromByteArray("")); });
    return true;
}

bool _PaintDataSerializer_18::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionEraser", "DataActionSmudge", "DataActionPaint", "DataActionPaintProj" },
        [](DynamicValue& action) { setMember(action, "projDuplicates", DynamicValue::fromBool(false)); });
    return true;
}

} // namespace Qvx
