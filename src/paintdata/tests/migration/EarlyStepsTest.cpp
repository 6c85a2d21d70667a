// Steps 1 to 9 on small stored trees of their source version.

#include "MigrationTrees.h"
#include "StepTest.h"
#include "data/src/DataException.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qvx;
using namespace Qvx::MigrationTest;

namespace {

// One row runs a single step on a small tree, without the steps before or after it. Rows with the
// same step number cover different inputs, such as a complete node, a node lacking the member and
// a node of a similar type that must stay as it is. In step 9, for example, "SmartDataLayerColor"
// gets no blending entry although its name contains that of a layer type.
struct StepCase
{
    // Appears in the failure message next to the step number, so rows that share a step can be
    // told apart.
    const char* name;
    // The version the stored tree has; the step lifts it to the next one.
    uint32_t step;
    // Holds only the members the step looks at. Some carry values that must be replaced: step 1 is
    // given a duplicateCount of 3 and has to set it to 0.
    const char* stored;
    // The whole expected tree, so members the step should leave alone are checked too. In step 5
    // the parameter list appears twice, but only the emitter's copy keeps uid 5; the receiver's
    // copy has none, so no uid occurs twice.
    const char* lifted;
};

// clang-format off
const StepCase kStepCases[] = {
    { "stroke and decal hits get duplication, overwriting, but not a stroke key", 1,
      R"({"a": {"@type": "DataStroke", "duplicateCount": ["UInt", 3]},
          "b": {"@type": "DataDecalHitRect"},
          "c": {"@type": "DataStrokeKey"}})",
      R"({"a": {"@type": "DataStroke", "duplicateCount": ["UInt", 0], "duplicateMatrix": ["Matrix4", "identity"]},
          "b": {"@type": "DataDecalHitRect", "duplicateCount": ["UInt", 0], "duplicateMatrix": ["Matrix4", "identity"]},
          "c": {"@type": "DataStrokeKey"}})" },
    { "texture sets start without additional maps", 2,
      R"({"@type": "DataMaterial", "additionalMaps": {"@items": [{"@type": "X"}]}})",
      R"({"@type": "DataMaterial", "additionalMaps": {"@items": []}})" },
    { "paint and eraser get a projection, a stencil becomes projection paint", 3,
      R"({"@items": [{"@type": "DataActionPaint"}, {"@type": "DataActionEraser", "sourceStencil": ["UInt", 1]},
          {"@type": "DataActionStencil", "stencilMatrix": ["Matrix3", 2, 0, 0, 0, 2, 0, 0, 0, 1], "tags": ["UInt", 4]},
          {"@type": "DataActionStencil"}]})",
      R"({"@items": [{"@type": "DataActionPaint", "sourceStencil": null, "projMatrix": ["Matrix3", "identity"]},
          {"@type": "DataActionEraser", "sourceStencil": null, "projMatrix": ["Matrix3", "identity"]},
          {"@type": "DataActionPaintProj", "sourceStencil": null, "projMatrix": ["Matrix3", 2, 0, 0, 0, 2, 0, 0, 0, 1],
           "tags": ["UInt", 4]},
          {"@type": "DataActionPaintProj", "sourceStencil": null, "projMatrix": null}]})" },
    { "procedurals get the engine parameters they lack, in order", 4,
      R"({"@items": [{"@type": "DataProcedural", "tweaks": {"@items": [
            {"@type": "DataTweakFloat", "identifier": ["ByteArray", "$time"], "value": ["Float", 3]}]}},
          {"@type": "DataProcedural"}]})",
      R"({"@items": [{"@type": "DataProcedural", "tweaks": {"@items": [
            {"@type": "DataTweakFloat", "identifier": ["ByteArray", "$time"], "value": ["Float", 3]},
            {"@type": "DataTweakInt", "identifier": ["ByteArray", "$randomseed"], "value": ["Int", 0]},
            {"@type": "DataTweakInt2", "identifier": ["ByteArray", "$outputsize"], "value": ["Int2", 8, 8]},
            {"@type": "DataTweakFloat2", "identifier": ["ByteArray", "$pixelsize"], "value": ["Float2", 1, 1]}]}},
          {"@type": "DataProcedural", "tweaks": {"@items": [
            {"@type": "DataTweakInt", "identifier": ["ByteArray", "$randomseed"], "value": ["Int", 0]},
            {"@type": "DataTweakInt2", "identifier": ["ByteArray", "$outputsize"], "value": ["Int2", 8, 8]},
            {"@type": "DataTweakFloat2", "identifier": ["ByteArray", "$pixelsize"], "value": ["Float2", 1, 1]},
            {"@type": "DataTweakFloat", "identifier": ["ByteArray", "$time"], "value": ["Float", 0]}]}}]})" },
    { "an identifier of another kind does not count as the parameter", 4,
      R"({"@type": "DataProcedural", "tweaks": {"@items": [
            {"@type": "DataTweakInt", "identifier": ["UInt", 0]},
            {"@type": "DataTweakInt", "identifier": ["ByteArray", "$randomseed"]},
            {"@type": "DataTweakInt", "identifier": ["ByteArray", "$outputsize"]},
            {"@type": "DataTweakInt", "identifier": ["ByteArray", "$pixelsize"]}]}})",
      R"({"@type": "DataProcedural", "tweaks": {"@items": [
            {"@type": "DataTweakInt", "identifier": ["UInt", 0]},
            {"@type": "DataTweakInt", "identifier": ["ByteArray", "$randomseed"]},
            {"@type": "DataTweakInt", "identifier": ["ByteArray", "$outputsize"]},
            {"@type": "DataTweakInt", "identifier": ["ByteArray", "$pixelsize"]},
            {"@type": "DataTweakFloat", "identifier": ["ByteArray", "$time"], "value": ["Float", 0]}]}})" },
    { "physics parameters split in two, procedural colour sources unwired", 5,
      R"({"e": {"@type": "DataEmitterPhysics", "tweaks": {"@items": [
            {"@type": "DataTweakFloat", "uid": ["UInt64", 5], "identifier": ["ByteArray", "g"]}]}},
          "p": {"@type": "DataActionPaintProj", "sourceColor": {"@items": [
            {"@type": "DataSourceUniform"}, {"@type": "DataSourceProcedural", "strokeWires": ["UInt", 16]}]}}})",
      R"({"e": {"@type": "DataEmitterPhysics",
            "tweaksEmitter": {"@items": [{"@type": "DataTweakFloat", "uid": ["UInt64", 5], "identifier": ["ByteArray", "g"]}]},
            "tweaksReceiver": {"@items": [{"@type": "DataTweakFloat", "identifier": ["ByteArray", "g"]}]}},
          "p": {"@type": "DataActionPaintProj", "sourceColor": {"@items": [
            {"@type": "DataSourceUniform"}, {"@type": "DataSourceProcedural", "strokeWires": ["UInt", 0]}]}}})" },
    { "stamp rotation turns unless aligned to the path; culling and lazy distance added", 6,
      R"({"@items": [
          {"@type": "DataBrush", "alignment": ["Enum", 2], "stampsEmitter": {"@type": "DataEmitterStroke", "rotation": ["Float", 30]}},
          {"@type": "DataBrush", "alignment": ["Enum", 0], "stampsEmitter": {"@type": "DataEmitterStroke", "rotation": ["Float", 30]}},
          {"@type": "DataBrush", "stampsEmitter": {"@type": "DataEmitterPhysics", "rotation": ["Float", 30]}},
          {"@type": "DataStroke"}]})",
      R"({"@items": [
          {"@type": "DataBrush", "alignment": ["Enum", 2], "stampsEmitter": {"@type": "DataEmitterStroke", "rotation": ["Float", 30]},
           "cullingEnabled": ["Bool", false], "cullingAngle": ["Float", 0.5]},
          {"@type": "DataBrush", "alignment": ["Enum", 0], "stampsEmitter": {"@type": "DataEmitterStroke", "rotation": ["Float", -30]},
           "cullingEnabled": ["Bool", false], "cullingAngle": ["Float", 0.5]},
          {"@type": "DataBrush", "alignment": null, "stampsEmitter": {"@type": "DataEmitterPhysics", "rotation": ["Float", 30]},
           "cullingEnabled": ["Bool", false], "cullingAngle": ["Float", 0.5]},
          {"@type": "DataStroke", "lazyDistance": ["Float", 0]}]})" },
    { "version 7 changes nothing", 7,
      R"({"@type": "DataActionFill", "matrix": ["Matrix3", "identity"]})",
      R"({"@type": "DataActionFill", "matrix": ["Matrix3", "identity"]})" },
    { "a fill matrix becomes UV and 3D placement", 8,
      R"({"@items": [{"@type": "DataActionFill", "matrix": ["Matrix3", "identity"]},
          {"@type": "DataActionFill", "matrix": ["Matrix3", 2, 7, 0, 0, 4, 0, 3, 3, 1]},
          {"@type": "DataActionFill", "matrix": ["Matrix3", -2, 0, 0, 0, 2, 0, 0, 0, 1]}]})",
      R"({"@items": [{"@type": "DataActionFill", "uvPosition": ["Float2", 0, 0], "uvRotation": ["Float", 0],
            "uvScale": ["Float2", 1, 1], "dddPosition": ["Float3", 0, 0, 0], "dddEulerAngles": ["Float3", 0, 0, 0],
            "dddSize": ["Float3", 1, 1, 1], "projection": ["Enum", 0], "sideHardness": ["Float", 0.5]},
          {"@type": "DataActionFill", "uvPosition": ["Float2", -0.25, -0.375], "uvRotation": ["Float", 0],
            "uvScale": ["Float2", 2, 4], "dddPosition": ["Float3", 0, 0, 0], "dddEulerAngles": ["Float3", 0, 0, 0],
            "dddSize": ["Float3", 1, 1, 1], "projection": ["Enum", 0], "sideHardness": ["Float", 0.5]},
          {"@type": "DataActionFill", "uvPosition": ["Float2", -0.25, -0.25], "uvRotation": ["Float", 0],
            "uvScale": ["Float2", -2, 2], "dddPosition": ["Float3", 0, 0, 0], "dddEulerAngles": ["Float3", 0, 0, 0],
            "dddSize": ["Float3", 1, 1, 1], "projection": ["Enum", 0], "sideHardness": ["Float", 0.5]}]})" },
    { "a fill without a usable matrix gets the placement of scale 1, not an infinite one", 8,
      R"({"@items": [{"@type": "DataActionFill"}, {"@type": "DataActionFill", "matrix": ["Matrix3", 0, 0, 0, 0, 0.5, 0, 0, 0, 1]}]})",
      R"({"@items": [{"@type": "DataActionFill", "uvPosition": ["Float2", 0, 0], "uvRotation": ["Float", 0],
            "uvScale": ["Float2", 0, 0], "dddPosition": ["Float3", 0, 0, 0], "dddEulerAngles": ["Float3", 0, 0, 0],
            "dddSize": ["Float3", 1, 1, 1], "projection": ["Enum", 0], "sideHardness": ["Float", 0.5]},
          {"@type": "DataActionFill", "uvPosition": ["Float2", 0, 0.5], "uvRotation": ["Float", 0],
            "uvScale": ["Float2", 0, 0.5], "dddPosition": ["Float3", 0, 0, 0], "dddEulerAngles": ["Float3", 0, 0, 0],
            "dddSize": ["Float3", 1, 1, 1], "projection": ["Enum", 0], "sideHardness": ["Float", 0.5]}]})" },
    { "every layer blends its normal channel in detail mode, after its own entries", 9,
      R"({"@items": [{"@type": "DataLayerColor", "perChannelBlending": {"@items": [
            {"@type": "DataBlending", "blendingMode": ["Enum", 4], "channelTypes": ["UInt", 1], "opacity": ["Float", 0.5]}]}},
          {"@type": "DataLayerGroup"}, {"@type": "SmartDataLayerColor"}]})",
      R"({"@items": [{"@type": "DataLayerColor", "perChannelBlending": {"@items": [
            {"@type": "DataBlending", "blendingMode": ["Enum", 4], "channelTypes": ["UInt", 1], "opacity": ["Float", 0.5]},
            {"@type": "DataBlending", "blendingMode": ["Enum", 27], "channelTypes": ["UInt", 4194304], "opacity": ["Float", 1]}]}},
          {"@type": "DataLayerGroup", "perChannelBlending": {"@items": [
            {"@type": "DataBlending", "blendingMode": ["Enum", 27], "channelTypes": ["UInt", 4194304], "opacity": ["Float", 1]}]}},
          {"@type": "SmartDataLayerColor"}]})" },
};
// clang-format on

} // namespace

// Steps 4 and 6 have the least obvious rules. Step 4 appends the missing parameters after the
// existing ones in a fixed order: a list holding just "$time" keeps its value 3 and gets
// "$randomseed", "$outputsize" and "$pixelsize" behind it. Step 6 turns a stroke emitter's
// rotation of 30 into -30 when the alignment is 0, but leaves it at 30 when the alignment is 2 or
// the emitter is a physics one.
TEST(EarlySteps, EachStepLiftsItsVersion)
{
    for (const StepCase& c : kStepCases) {
        // Parsed anew for each row, because the step changes the tree in place.
        DynamicValue stored = tree(c.stored);
        // For step 8 the expected position on each axis is (1 / |scale| - 1) / 2. Scales 2 and 4
        // give -0.25 and -0.375, scale 0.5 gives 0.5, and scale -2 gives -0.25 like 2, while
        // uvScale keeps the sign. A scale of 0 would divide by zero, so the position is worked out
        // as for scale 1 and becomes 0, with 0 still stored as the scale. The other matrix
        // entries, such as the 7 and the 3s, have no effect.
        runStep(c.step, stored);
        // The expected text goes through a helper as well, so the line breaks and indentation of
        // the literals do not count as differences.
        EXPECT_EQ(dump(stored), normalised(c.lifted)) << "step " << c.step << ": " << c.name;
    }
}

// Step 4 finds parameters by identifier, so a second run must see the ones from the first and add
// nothing.
TEST(EarlySteps, EngineParametersAreAddedOnce)
{
    // Has no parameter list at all, so the first run must create the list as well as its entries.
    DynamicValue stored = tree(R"({"@type": "DataProcedural"})");
    runStep(4, stored);
    // Taken between the runs, because the second one works on the same tree.
    const std::string once = dump(stored);
    runStep(4, stored);
    EXPECT_EQ(dump(stored), once);
    // Equal dumps alone would also pass if neither run added anything. The four are "$randomseed",
    // "$outputsize", "$pixelsize" and "$time".
    EXPECT_EQ(stored.member("tweaks").size(), 4u);
}

// A member that is present but is not a list must raise an error. A missing one is no damage: the
// table above shows step 4 and step 9 creating the list in that case.
TEST(EarlySteps, DamagedListsFailTheStep)
{
    struct Case
    {
        uint32_t step;
        const char* stored;
    };
    // Each row puts something else where a list belongs: a single object for step 4, a number for
    // step 5 and text for step 9.
    const Case cases[] = {
        { 4, R"({"@type": "DataProcedural", "tweaks": {"@type": "DataTweakInt"}})" },
        { 5, R"({"@type": "DataActionPaint", "sourceColor": ["UInt", 1]})" },
        { 9, R"({"@type": "DataLayerColor", "perChannelBlending": ["ByteArray", "x"]})" },
    };
    for (const Case& c : cases) {
        DynamicValue stored = tree(c.stored);
        // The stored text is added to the message because these rows have no name.
        EXPECT_THROW(runStep(c.step, stored), DataException) << c.stored;
    }
    // A parameter without identifier is refused by the lookup, which callers of the decode catch as a
    // standard exception.
    DynamicValue unnamed = tree(R"({"@type": "DataProcedural", "tweaks": {"@items": [{"@type": "DataTweakInt"}]}})");
    // The identifier is absent here, which differs from one of another kind: the table above has
    // an identifier stored as a number, and step 4 merely passes over it. Code that catches only
    // DataException may miss this error, so a caller has to catch std::exception to cover both.
    EXPECT_THROW(runStep(4, unnamed), std::out_of_range);
}
