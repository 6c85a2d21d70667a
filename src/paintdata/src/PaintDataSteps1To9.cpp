// Paint-data steps 1 to 9: members that did not exist yet, the stencil action turned projection paint, the
// engine parameters of procedurals, the split parameters of physics emitters, the UV and 3D placement of fills
// and the normal-channel blending of layers.

#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"
#include "data/src/DynamicValueVisitor.h"
#include "paintdata/src/PaintDataEarlySteps.h"
#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataSerializer.h"
#include "paintdata/src/PaintDataTypeRule.h"

#include <cmath>
#include <initializer_list>

QVX_PAINTDATA_STEP_UNIT(1, 10)

namespace Qvx {

QVX_REGISTER_PAINTDATA_STEP(1);
QVX_REGISTER_PAINTDATA_STEP(2);
QVX_REGISTER_PAINTDATA_STEP(3);
QVX_REGISTER_PAINTDATA_STEP(4);
QVX_REGISTER_PAINTDATA_STEP(5);
QVX_REGISTER_PAINTDATA_STEP(6);
QVX_REGISTER_PAINTDATA_STEP(7);
QVX_REGISTER_PAINTDATA_STEP(8);
QVX_REGISTER_PAINTDATA_STEP(9);

namespace PaintData {
namespace EarlySteps {

std::vector<DynamicValue>& arrayMember(DynamicValue& dictionary, const char* name)
{
    DynamicValue& value = dictionary.member(name);
    if (value.isEmpty())
        value.makeArray();
    if (!value.isArray())
        throw DataException::literal(
            std::string("Member '") + name + "' of " + dictionary.typeName() + " is not an array");
    return *value.array();
}

DynamicValue identityMatrix3()
{
    const float identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    return DynamicValue::fromMatrix3(identity);
}

} // namespace EarlySteps
} // namespace PaintData

namespace {

using namespace PaintDataMigration;
using PaintData::EarlySteps::arrayMember;
using PaintData::EarlySteps::identityMatrix3;

DynamicValue identityMatrix4()
{
    float identity[16] = {};
    for (int i = 0; i < 4; ++i)
        identity[i * 5] = 1.0f;
    return DynamicValue::fromMatrix4(identity);
}

// Procedural sources of a paint action's colour sources get the given stroke wiring.
void setProceduralStrokeWires(DynamicValue& action, const char* sourcesMember, std::uint32_t wires)
{
    for (DynamicValue& source : arrayMember(action, sourcesMember)) {
        if (hasTypeName(source, "DataSourceProcedural"))
            setMember(source, "strokeWires", DynamicValue::fromUInt(wires));
    }
}

// The engine parameters every procedural of version 5 carries, added when missing.
void addEngineTweaks(DynamicValue& procedural)
{
    struct Row
    {
        const char* typeName;
        const char* identifier;
        DynamicValue value;
    };
    const Row rows[] = {
        { "DataTweakInt", "$randomseed", DynamicValue::fromInt(0) },
        { "DataTweakInt2", "$outputsize", DynamicValue::fromInt2(8, 8) },
        { "DataTweakFloat2", "$pixelsize", DynamicValue::fromFloat2(1.0f, 1.0f) },
        { "DataTweakFloat", "$time", DynamicValue::fromFloat(0.0f) },
    };
    std::vector<DynamicValue>& tweaks = arrayMember(procedural, "tweaks");
    for (const Row& row : rows) {
        DynamicValue tweak = newDictionary(row.typeName);
        setMember(tweak, "identifier", DynamicValue::fromByteArray(row.identifier));
        setMember(tweak, "value", row.value);
        bool present = false;
        for (const DynamicValue& existing : tweaks) {
            // A stored tweak always names its parameter: one without an identifier is damaged data.
            if (existing.memberAt("identifier") == tweak.memberAt("identifier")) {
                present = true;
                break;
            }
        }
        if (!present)
            tweaks.push_back(std::move(tweak));
    }
}

void splitPhysicsTweaks(DynamicValue& emitter)
{
    arrayMember(emitter, "tweaks");
    copyMember(emitter, "tweaks", "tweaksEmitter");
    copyMember(emitter, "tweaks", "tweaksReceiver");
    for (DynamicValue& tweak : arrayMember(emitter, "tweaksReceiver")) {
        if (tweak.isDictionary())
            tweak.removeMember("uid");
    }
    emitter.removeMember("tweaks");
}

// The UV offset that kept a fill's texture centred at a scale: 0 at scale 1. A zero scale, which no stored
// fill can have meant, gets the position of scale 1 rather than an infinite one.
float uvPositionOfScale(float scale)
{
    if (scale == 0.0f)
        return 0.0f;
    return (1.0f / std::fabs(scale)) * 0.5f - 0.5f;
}

void splitFillPlacement(DynamicValue& fill)
{
    const PaintData::Matrix3& matrix = fill.member("matrix").value<PaintData::Matrix3>();
    const float a = matrix.data()[0];
    const float b = matrix.data()[4];
    setMember(fill, "uvPosition", DynamicValue::fromFloat2(uvPositionOfScale(a), uvPositionOfScale(b)));
    setMember(fill, "uvRotation", DynamicValue::fromFloat(0.0f));
    setMember(fill, "uvScale", DynamicValue::fromFloat2(a, b));
    setMember(fill, "dddPosition", DynamicValue::fromFloat3(0.0f, 0.0f, 0.0f));
    setMember(fill, "dddEulerAngles", DynamicValue::fromFloat3(0.0f, 0.0f, 0.0f));
    setMember(fill, "dddSize", DynamicValue::fromFloat3(1.0f, 1.0f, 1.0f));
    fill.removeMember("matrix");
    setMember(fill, "projection", DynamicValue::fromEnum(0));
    setMember(fill, "sideHardness", DynamicValue::fromFloat(0.5f));
}

constexpr std::uint32_t kNormalChannel = 0x400000;
constexpr std::int32_t kBlendNormalMapDetail = 27;
constexpr std::int32_t kBrushAlignedToPath = 2;

} // namespace

bool _PaintDataSerializer_1::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataStroke", "DataDecalHit.*" }, [](DynamicValue& node) {
        setMember(node, "duplicateCount", DynamicValue::fromUInt(0));
        setMember(node, "duplicateMatrix", identityMatrix4());
    });
    return true;
}

bool _PaintDataSerializer_2::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataMaterial" },
        [](DynamicValue& material) { setMember(material, "additionalMaps", DynamicValue::emptyArray()); });
    return true;
}

// The stencil action becomes a projection-paint action whose projection is its former stencil matrix.
bool _PaintDataSerializer_3::describeWalk(Walk& walk) const
{
    const auto addProjection = [](DynamicValue& action) {
        setMember(action, "sourceStencil", DynamicValue());
        setMember(action, "projMatrix", identityMatrix3());
    };
    addWalkRules(walk, { "DataActionPaint", "DataActionEraser" }, addProjection);
    addWalkRules(walk, { "DataActionStencil" }, [](DynamicValue& action) {
        setMember(action, "sourceStencil", DynamicValue());
        copyMember(action, "stencilMatrix", "projMatrix");
        action.removeMember("stencilMatrix");
        action.setTypeName("DataActionPaintProj");
    });
    // Whatever the stencil member held goes; the stencil action changes class (counted as touching actions, so
    // that no step beside it in one walk depends on the order).
    walk.touchedBelow = { "DataSource.*", "DataAction.*" };
    return true;
}

bool _PaintDataSerializer_4::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataProcedural" }, addEngineTweaks);
    walk.touchedBelow = { "DataTweak.*" };
    walk.createdBelow = { "DataTweakInt", "DataTweakInt2", "DataTweakFloat2", "DataTweakFloat" };
    return true;
}

// Physics emitters get separate emitter and receiver parameters; procedural colour sources of paint actions
// lose their stroke wiring.
void _PaintDataSerializer_5::update(DynamicValue& root, DataSerializerUserData*)
{
    DynamicValueVisitor visitor;
    visitor.setLocalActions(true);
    visitor.addClassRule(PaintData::classTest("DataEmitterPhysics"), splitPhysicsTweaks);
    const auto unwire = [](DynamicValue& action) { setProceduralStrokeWires(action, "sourceColor", 0); };
    addTypeRules(visitor, { "DataActionPaint", "DataActionPaintProj" }, unwire);
    visitor.visit(root);
}

// Brush stamp rotation changed its sense for brushes not aligned to the path; brushes gain culling and
// strokes a lazy distance.
bool _PaintDataSerializer_6::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataBrush" }, [](DynamicValue& brush) {
        if (brush.member("alignment").value<PaintData::EnumBase>().value != kBrushAlignedToPath) {
            DynamicValue& emitter = brush.member("stampsEmitter");
            if (hasTypeName(emitter, "DataEmitterStroke")) {
                const float rotation = emitter.member("rotation").value<float>();
                setMember(emitter, "rotation", DynamicValue::fromFloat(-rotation));
            }
        }
        setMember(brush, "cullingEnabled", DynamicValue::fromBool(false));
        setMember(brush, "cullingAngle", DynamicValue::fromFloat(0.5f));
    });
    addWalkRules(walk, { "DataStroke" },
        [](DynamicValue& stroke) { setMember(stroke, "lazyDistance", DynamicValue::fromFloat(0.0f)); });
    walk.touchedBelow = { "DataEmitter.*" };
    return true;
}

// Version 8 changed nothing in the stored layout.
bool _PaintDataSerializer_7::describeWalk(Walk&) const
{
    return true;
}

bool _PaintDataSerializer_8::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionFill" }, splitFillPlacement);
    return true;
}

// Every layer blends its normal channel with the normal-map detail mode at full opacity.
bool _PaintDataSerializer_9::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataLayer.*" }, [](DynamicValue& layer) {
        appendToMember(layer, "perChannelBlending", blendingEntry(kNormalChannel, kBlendNormalMapDetail));
    });
    walk.createdBelow = { "DataBlending" };
    return true;
}

} // namespace Qvx
