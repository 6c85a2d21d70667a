// The steps that give members of some classes a fixed value, and the steps that change nothing.

#include "StoredTrees.h"

using namespace StoredTrees;

namespace {

// One row of the table covers one class at one step. The test compares the whole object, so a row
// must list each member the step sets on that class. If the step 27 row left out one of its two
// members, the step would still set it and the comparison would fail.
struct SetCase
{
    // The stored version the step starts from, so step 50 lifts data from version 50 to 51.
    std::uint32_t step;
    const char* typeName;
    // Every member the step sets on that class, with its value.
    std::vector<std::pair<const char*, DynamicValue>> sets;
};

// A step that covers several classes has a row for each of them, as step 15 does with its four.
const std::vector<SetCase>& setCases()
{
    // Built on the first call, not during static initialisation, and then shared by later calls.
    static const std::vector<SetCase> cases = {
        { 12, "DataLayerGroup", { { "GUIcollapsedState", b(true) } } },
        { 15, "DataActionFill", { { "label", bytes("") } } },
        { 15, "DataActionFilterColorSelection", { { "label", bytes("") } } },
        { 15, "DataActionFilterLevels", { { "label", bytes("") } } },
        { 15, "DataActionFilterProcedural", { { "label", bytes("") } } },
        { 18, "DataActionEraser", { { "projDuplicates", b(false) } } },
        { 18, "DataActionSmudge", { { "projDuplicates", b(false) } } },
        { 18, "DataActionPaint", { { "projDuplicates", b(false) } } },
        { 18, "DataActionPaintProj", { { "projDuplicates", b(false) } } },
        { 20, "DataMaterial", { { "shaderId", u64(0) } } },
        { 22, "DataBrush", { { "filtering", e(1) } } },
        { 23, "DataActionEraser", { { "eraseMode", e(0) } } },
        { 24, "DataStroke", { { "cloneTranslation", f2(0.0f, 0.0f) } } },
        { 27, "DataMaterial",
            { { "additionalNormalMapBlending", e(1) }, { "additionalAmbientOcclusionMapBlending", e(1) } } },
        { 29, "DataEmitterPhysics", { { "source", e(0) } } },
        { 30, "DataActionClone", { { "opacity", f(1.0f) } } },
        { 30, "DataActionEraser", { { "opacity", f(1.0f) } } },
        { 30, "DataActionSmudge", { { "opacity", f(1.0f) } } },
        { 30, "DataActionPaint", { { "opacity", f(1.0f) } } },
        { 30, "DataActionPaintProj", { { "opacity", f(1.0f) } } },
        { 31, "DataMaterial", { { "description", bytes("") }, { "sceneMaterialUID", u64(0) } } },
        { 34, "DataSourceReference", { { "alphaMatte", e(0) } } },
        { 36, "DataActionEraser", { { "stencilPostBlending", b(false) } } },
        { 36, "DataActionSmudge", { { "stencilPostBlending", b(false) } } },
        { 36, "DataActionClone", { { "stencilPostBlending", b(false) } } },
        { 36, "DataActionPaint", { { "stencilPostBlending", b(false) } } },
        { 36, "DataActionPaintProj", { { "stencilPostBlending", b(false) } } },
        { 37, "DataSourceReference", { { "mode", e(0) } } },
        { 37, "DataSourceProcedural", { { "mode", e(0) } } },
        { 38, "DataMaterial", { { "paddingMode", e(1) } } },
        { 40, "DataActionEraser", { { "projSamplingWrap", e(3) } } },
        { 40, "DataActionSmudge", { { "projSamplingWrap", e(3) } } },
        { 40, "DataActionClone", { { "projSamplingWrap", e(3) } } },
        { 40, "DataActionPaint", { { "projSamplingWrap", e(3) } } },
        { 40, "DataActionPaintProj", { { "projSamplingWrap", e(3) } } },
        { 41, "Data2DTransformation", { { "GUIPivot", f2(0.5f, 0.5f) } } },
        { 43, "DataLayerColor", { { "colorTag", e(0) } } },
        { 43, "DataLayerGroup", { { "colorTag", e(0) } } },
        { 44, "DataLayerColor", { { "enabledUVTileDefault", b(true) }, { "enabledUVTileList", list() } } },
        { 44, "DataLayerInstance", { { "enabledUVTileDefault", b(true) }, { "enabledUVTileList", list() } } },
        { 44, "DataMaterial", { { "useUVTiles", b(false) }, { "uvTiles", list() } } },
        { 49, "DataSourceProcedural", { { "stampCycleCount", u(0) } } },
        { 50, "DataProcedural", { { "monoChannelOutputIndex", u(0) } } },
    };
    return cases;
}

} // namespace

// For step 12, a DataLayerGroup goes in with kept 7 and GUIcollapsedState as a list holding 9, and
// must come out with kept 7 and GUIcollapsedState true. OldDataLayerGroup beside it must still
// hold 9.
TEST(MemberValueSteps, EachStepOverwritesItsMemberOnItsClassesOnly)
{
    for (const SetCase& c : setCases()) {
        // The rows share the same assertions, so a failure needs the step and class to tell which
        // row broke.
        SCOPED_TRACE("step " + std::to_string(c.step) + " on " + c.typeName);
        // The members hold stale values of another kind, which the step replaces; a class whose name only
        // contains the matched name is not touched.
        DynamicValue matched = dict(c.typeName, { { "kept", u(7) } });
        DynamicValue decoy = dict((std::string("Old") + c.typeName).c_str());
        for (const auto& [member, value] : c.sets) {
            // The list has one element because some rows expect an empty list: a step that kept a
            // list already there would then be caught.
            matched.member(member) = list({ u(9) });
            decoy.member(member) = u(9);
        }
        // Both objects sit in a list under a neutral class, so the step has to find them below the
        // root.
        DynamicValue root = dict("Holder", { { "items", list({ matched, decoy }) } });

        runStep(c.step, root);

        // Starting from the input keeps the unrelated member in the comparison, so a step that
        // dropped it or rebuilt the object would fail.
        DynamicValue expected = matched;
        for (const auto& [member, value] : c.sets)
            expected.member(member) = value;
        const DynamicValue& items = at(root, "items");
        EXPECT_TRUE(sameTree(items.elementAt(0), expected));
        EXPECT_TRUE(sameTree(items.elementAt(1), decoy));
    }
}

// Complements the decoys above with real class names that a rule written too broadly could catch.
TEST(MemberValueSteps, NearbyClassesThatNoRuleNamesStayAsStored)
{
    // DataMaterialStack and DataStrokeKey begin with a matched name, which the Old decoys cannot
    // test. Steps 49 and 50 form a crossed pair: each names the class that the other must leave
    // alone.
    const struct
    {
        std::uint32_t step;
        const char* typeName;
    } cases[] = {
        { 15, "DataActionFilterCompareOp" },
        { 18, "DataActionClone" },
        { 20, "DataMaterialStack" },
        { 23, "DataActionPaint" },
        { 24, "DataStrokeKey" },
        { 30, "DataActionFill" },
        { 36, "DataActionFill" },
        { 37, "DataSourceUniform" },
        { 49, "DataProcedural" },
        { 50, "DataSourceProcedural" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + " on " + c.typeName);
        // The label also exposes a wrong match at step 15, which would replace "mine" with an
        // empty text.
        const DynamicValue stored = dict(c.typeName, { { "label", bytes("mine") } });
        DynamicValue root = stored;
        runStep(c.step, root);
        EXPECT_TRUE(sameTree(root, stored));
    }
}

// These versions still have a registered step, since the chain needs one for each version it
// lifts.
TEST(MemberValueSteps, LayoutOnlyVersionsChangeNothing)
{
    // Holds members that other steps write, with a shaderId of 3 that differs from the 0 set by
    // step 20.
    const DynamicValue stored = dict("DataDocument",
        { { "materials", list({ dict("DataMaterial", { { "uvTiles", list() }, { "shaderId", u64(3) } }) }) },
            { "normalMapSyscoord", e(1) } });
    for (std::uint32_t version : { 25u, 35u, 45u }) {
        SCOPED_TRACE(version);
        DynamicValue root = stored;
        runStep(version, root);
        EXPECT_TRUE(sameTree(root, stored));
    }
}

// Step 44 combines a rule for the root with rules for classes at any depth, so one run on a
// document must show both.
TEST(MemberValueSteps, UvTilesDefaultOnlyOnADocumentRoot)
{
    // The material starts without members, so here the step has to add them, where the table test
    // has it replace them.
    DynamicValue document = dict("DataDocument", { { "materials", list({ dict("DataMaterial") }) } });
    runStep(44, document);
    EXPECT_TRUE(sameTree(at(document, "useUVTilesDefault"), b(false)));
    EXPECT_TRUE(sameTree(at(document, "materials").elementAt(0),
        dict("DataMaterial", { { "useUVTiles", b(false) }, { "uvTiles", list() } })));

    // The action stored in a tool preset, and a stored null root, get no document default.
    DynamicValue action = dict("DataActionPaint");
    // DataActionPaint has no class rule at step 44 either, so the whole tree must stay equal.
    runStep(44, action);
    EXPECT_TRUE(sameTree(action, dict("DataActionPaint")));
    DynamicValue null;
    runStep(44, null);
    // The step must not turn the null into a dictionary by writing a member to it.
    EXPECT_TRUE(null.isEmpty());
}
