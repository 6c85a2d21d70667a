// Paint-data steps 27, 29, 30, 31, 33 and 34; steps 28 and 32 have units of their own.

#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataMigrationSteps.h"
#include "paintdata/src/PaintDataSerializer.h"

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

void _PaintDataSerializer_27::update(DynamicValue& root, DataSerializerUserData*)
{
    visitTypesLocally(root, { "DataMaterial" }, [](DynamicValue& material) {
        setMember(material, "additionalNormalMapBlending", DynamicValue::fromEnum(blendReplace));
        setMember(material, "additionalAmbientOcclusionMapBlending", DynamicValue::fromEnum(blendReplace));
    });
}

void _PaintDataSerializer_29::update(DynamicValue& root, DataSerializerUserData*)
{
    visitTypesLocally(root, { "DataEmitterPhysics" },
        [](DynamicValue& emitter) { setMember(emitter, "source", DynamicValue::fromEnum(0)); });
}

// The brush's opacity becomes its flow; the painting action gets an opacity of its own.
void _PaintDataSerializer_30::update(DynamicValue& root, DataSerializerUserData*)
{
    DynamicValueVisitor visitor;
    visitor.setLocalActions(true);
    addTypeRules(visitor,
        { "DataActionClone", "DataActionEraser", "DataActionSmudge", "DataActionPaint", "DataActionPaintProj" },
        [](DynamicValue& action) { setMember(action, "opacity", DynamicValue::fromFloat(1.0f)); });
    addTypeRules(visitor, { "DataBrush" }, [](DynamicValue& brush) {
        copyMember(brush, "opacity", "flow");
        copyMember(brush, "opacityJitter", "flowJitter");
        brush.removeMember("opacity");
        brush.removeMember("opacityJitter");
    });
    addTypeRules(visitor, { "DataEmitterStroke" },
        [](DynamicValue& emitter) { renameMember(emitter, "pressure2Opacity", "pressure2Flow"); });
    visitor.visit(root);
}

void _PaintDataSerializer_31::update(DynamicValue& root, DataSerializerUserData*)
{
    visitTypesLocally(root, { "DataMaterial" }, [](DynamicValue& material) {
        setMember(material, "description", DynamicValue::fromByteArray(""));
        setMember(material, "sceneMaterialUID", DynamicValue::fromUInt64(0));
    });
}

// The levels parameters of the filter move into a nested "DataLevels".
void _PaintDataSerializer_33::update(DynamicValue& root, DataSerializerUserData*)
{
    visitTypesLocally(root, { "DataActionFilterLevels" }, [](DynamicValue& filter) {
        static const char* const moved[]
            = { "inputMinimum", "inputMaximum", "gamma", "outputMinimum", "outputMaximum", "clamp" };
        DynamicValue levels = newDictionary("DataLevels");
        for (const char* name : moved)
            levels.member(name) = filter.member(name);
        for (const char* name : moved)
            filter.removeMember(name);
        setMember(filter, "levels", levels);
    });
}

void _PaintDataSerializer_34::update(DynamicValue& root, DataSerializerUserData*)
{
    visitTypesLocally(root, { "DataSourceReference" },
        [](DynamicValue& source) { setMember(source, "alphaMatte", DynamicValue::fromEnum(0)); });
}

} // namespace Qvx
