// Paint-data steps 27, 29, 30, 31, 33 and 34; steps 28 and 32 have units of their own.

#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataMigrationSteps.h"
#include "paintdata/src/PaintDataSerializer.h"

// Registers six upgrade steps of stored paint data and gives, for each, the edits to make on nodes
// of the named classes. Each describeWalk only adds rules to the Walk it is handed and returns
// true; the edits themselves sit in the lambdas. Steps 27, 29, 31 and 34 set members to fixed
// values, while 30 and 33 carry stored values over to new places, so their copies have to come
// before their removals.
QVX_PAINTDATA_STEP_UNIT(27, 28)

namespace Qvx {

QVX_REGISTER_PAINTDATA_STEP(27);
QVX_REGISTER_PAINTDATA_STEP(29);
QVX_REGISTER_PAINTDATA_STEP(30);
QVX_REGISTER_PAINTDATA_STEP(31);
QVX_REGISTER_PAINTDATA_STEP(33);
QVX_REGISTER_PAINTDATA_STEP(34);

using namespace PaintDataMigration;

namespace {

constexpr std::int32_t blendReplace = 1;

} // namespace

bool _PaintDataSerializer_27::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataMaterial" }, [](DynamicValue& material) {
        setMember(material, "additionalNormalMapBlending", DynamicValue::fromEnum(blendReplace));
        setMember(material, "additionalAmbientOcclusionMapBlending", DynamicValue::fromEnum(blendReplace));
    });
    return true;
}

bool _PaintDataSerializer_29::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataEmitterPhysics" },
        [](DynamicValue& emitter) { setMember(emitter, "source", DynamicValue::fromEnum(0)); });
    return true;
}

// The brush's opacity becomes its flow; the painting action gets an opacity of its own.
bool _PaintDataSerializer_30::describeWalk(Walk& walk) const
{
    // The action starts at 1.0 and not at the brush's old opacity, because that value lives on as
    // the brush's flow.
    addWalkRules(walk,
        { "DataActionClone", "DataActionEraser", "DataActionSmudge", "DataActionPaint", "DataActionPaintProj" },
        [](DynamicValue& action) { setMember(action, "opacity", DynamicValue::fromFloat(1.0f)); });
    addWalkRules(walk, { "DataBrush" }, [](DynamicValue& brush) {
        // Both copies must precede the removals: a brush with opacity 0.4 and opacityJitter 0.1
        // ends with flow 0.4, flowJitter 0.1 and neither old member.
        copyMember(brush, "opacity", "flow");
        copyMember(brush, "opacityJitter", "flowJitter");
        brush.removeMember("opacity");
        brush.removeMember("opacityJitter");
    });
    addWalkRules(walk, { "DataEmitterStroke" },
        [](DynamicValue& emitter) { renameMember(emitter, "pressure2Opacity", "pressure2Flow"); });
    return true;
}

bool _PaintDataSerializer_31::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataMaterial" }, [](DynamicValue& material) {
        setMember(material, "description", DynamicValue::fromByteArray(""));
        setMember(material, "sceneMaterialUID", DynamicValue::fromUInt64(0));
    });
    return true;
}

// The levels parameters of the filter move into a nested "DataLevels".
bool _PaintDataSerializer_33::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionFilterLevels" }, [](DynamicValue& filter) {
        static const char* const moved[]
            = { "inputMinimum", "inputMaximum", "gamma", "outputMinimum", "outputMaximum", "clamp" };
        DynamicValue levels = newDictionary("DataLevels");
        for (const char* name : moved)
            levels.member(name) = filter.member(name);
        // The six values are already in the nested dictionary here, so removing them from the
        // filter loses nothing. A name added to the list is both moved and removed.
        for (const char* name : moved)
            filter.removeMember(name);
        setMember(filter, "levels", levels);
    });
    // The rule puts a new node below the filter, so its class is declared for the steps that share
    // the walk.
    walk.touchedBelow = { "DataLevels" };
    walk.createdBelow = { "DataLevels" };
    return true;
}

bool _PaintDataSerializer_34::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataSourceReference" },
        [](DynamicValue& source) { setMember(source, "alphaMatte", DynamicValue::fromEnum(0)); });
    return true;
}

} // namespace Qvx
