// Paint-data steps 35 to 42: new members with fixed values, the UV placement of fills as 2D transformations,
// and a blending entry for every channel bit.

#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataMigrationSteps.h"
#include "paintdata/src/PaintDataSerializer.h"

QVX_PAINTDATA_STEP_UNIT(35, 43)

namespace Qvx {

QVX_REGISTER_PAINTDATA_STEP(35);
QVX_REGISTER_PAINTDATA_STEP(36);
QVX_REGISTER_PAINTDATA_STEP(37);
QVX_REGISTER_PAINTDATA_STEP(38);
QVX_REGISTER_PAINTDATA_STEP(39);
QVX_REGISTER_PAINTDATA_STEP(40);
QVX_REGISTER_PAINTDATA_STEP(41);
QVX_REGISTER_PAINTDATA_STEP(42);

using namespace PaintDataMigration;

namespace {

constexpr std::int32_t blendNormal = 2;

} // namespace

// Version 36 stores the same layout as version 35.
bool _PaintDataSerializer_35::describeWalk(Walk&) const
{
    return true;
}

bool _PaintDataSerializer_36::describeWalk(Walk& walk) const
{
    addWalkRules(walk,
        { "DataActionEraser", "DataActionSmudge", "DataActionClone", "DataActionPaint", "DataActionPaintProj" },
        [](DynamicValue& action) { setMember(action, "stencilPostBlending", DynamicValue::fromBool(false)); });
    return true;
}

bool _PaintDataSerializer_37::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataSourceReference", "DataSourceProcedural" },
        [](DynamicValue& source) { setMember(source, "mode", DynamicValue::fromEnum(0)); });
    return true;
}

bool _PaintDataSerializer_38::describeWalk(Walk& walk) const
{
    // Padding from neighbours in 3D space.
    addWalkRules(walk, { "DataMaterial" },
        [](DynamicValue& material) { setMember(material, "paddingMode", DynamicValue::fromEnum(1)); });
    return true;
}

bool _PaintDataSerializer_39::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionFill" }, [](DynamicValue& fill) {
        static const char* const renamed[][2] = {
            { "uvPosition", "translation" },
            { "uvRotation", "rotation" },
            { "uvScale", "scale" },
            { "GUIUvScaleRatioLocked", "GUIScaleRatioLocked" },
        };
        DynamicValue placement = newDictionary("Data2DTransformation");
        for (const auto& names : renamed)
            placement.member(names[1]) = fill.member(names[0]);
        for (const auto& names : renamed)
            fill.removeMember(names[0]);
        setMember(fill, "uvTransformation", placement);
        const DynamicValue neutral = neutralTransformation();
        for (const char* name : { "uvTransformationSub0", "uvTransformationSub1", "uvTransformationSub2" })
            setMember(fill, name, neutral);
    });
    walk.touchedBelow = { "Data2DTransformation" };
    walk.createdBelow = { "Data2DTransformation" };
    return true;
}

bool _PaintDataSerializer_40::describeWalk(Walk& walk) const
{
    // Sampling of the projected source repeats in both directions.
    addWalkRules(walk,
        { "DataActionEraser", "DataActionSmudge", "DataActionClone", "DataActionPaint", "DataActionPaintProj" },
        [](DynamicValue& action) { setMember(action, "projSamplingWrap", DynamicValue::fromEnum(3)); });
    return true;
}

bool _PaintDataSerializer_41::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "Data2DTransformation" }, [](DynamicValue& transformation) {
        setMember(transformation, "GUIPivot", DynamicValue::fromFloat2(0.5f, 0.5f));
    });
    return true;
}

// Every one of the 32 channel bits gets an entry; existing entries keep their order and their modes.
bool _PaintDataSerializer_42::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionGroup", "DataActionFill", "DataLayer.*" }, [](DynamicValue& node) {
        std::uint32_t covered = 0;
        DynamicValue& list = node.member("perChannelBlending");
        if (DynamicValue::Array* entries = list.array()) {
            for (const DynamicValue& entry : *entries)
                covered |= readUInt(entry, "channelTypes");
        }
        // Room for the entries to come at once (a missing list becomes one with the first of them anyway).
        if (list.isEmpty())
            list.makeArray();
        if (DynamicValue::Array* entries = list.array())
            entries->reserve(entries->size() + static_cast<std::size_t>(32 - __builtin_popcount(covered)));
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            const std::uint32_t channel = 1u << bit;
            if (!(covered & channel))
                appendToMember(node, "perChannelBlending", blendingEntry(channel, blendNormal));
        }
    });
    walk.touchedBelow = { "DataBlending" };
    walk.createdBelow = { "DataBlending" };
    return true;
}

} // namespace Qvx
