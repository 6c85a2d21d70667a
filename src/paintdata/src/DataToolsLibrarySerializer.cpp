#include "paintdata/src/DataToolsLibrarySerializer.h"

#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"
#include "paintdata/src/EmbeddedPaintData.h"
#include "paintdata/src/PaintDataMigrationEdits.h"

namespace Qvx {

using namespace PaintDataMigration;

DataToolsLibrarySerializer::DataToolsLibrarySerializer()
{
    // The read makes the linker keep the unit of the steps.
    volatile int link = PaintData::toolsLibraryStepsLink;
    (void)link;
    setPostUpdateHook(&DataToolsLibrarySerializer::updateEmbeddedPreset);
}

DataToolsLibrarySerializer& DataToolsLibrarySerializer::instance()
{
    static DataToolsLibrarySerializer serializer;
    return serializer;
}

uint32_t DataToolsLibrarySerializer::version() const
{
    return static_cast<uint32_t>(updaters().size());
}

bool DataToolsLibrarySerializer::updateEmbeddedPreset(DynamicValue& root)
{
    // A stored null preset document holds nothing to lift; the binding reports it.
    if (!root.isDictionary())
        return false;
    const std::uint32_t saved = readUInt(root, "preset_dataversion");
    const bool changed = liftEmbeddedPaintData(root, "preset", "Preset data too recent for this software version");
    DynamicValue& preset = root.member("preset");

    // Tool actions of older versions stored these differently from what the paint-data steps assume for
    // layer content; the corrections come last so that their values win.
    bool corrected = false;
    if (saved <= 22) {
        visitTypes(preset, { "DataBrush" },
            [](DynamicValue& brush) { setMember(brush, "filtering", DynamicValue::fromEnum(0)); });
        corrected = true;
    }
    if (saved < 25) {
        visitTypes(preset, { "DataActionEraser", "DataActionSmudge", "DataActionPaint", "DataActionPaintProj" },
            [](DynamicValue& action) { setMember(action, "projDuplicates", DynamicValue::fromBool(true)); });
        corrected = true;
    }
    if (saved < 26) {
        visitTypes(preset, { "DataBrush" }, [](DynamicValue& brush) {
            if (readEnum(brush, "alignment") == 0)
                setMember(brush, "alignment", DynamicValue::fromEnum(4));
        });
        corrected = true;
    }
    if (saved <= 40) {
        visitTypes(preset,
            { "DataActionEraser", "DataActionClone", "DataActionSmudge", "DataActionPaint", "DataActionPaintProj" },
            [](DynamicValue& action) { setMember(action, "projSamplingWrap", DynamicValue::fromEnum(0)); });
        corrected = true;
    }
    return corrected || changed;
}

} // namespace Qvx
