// Paint-data steps 43 to 50: UV tiles, separate UV and 3D wrap modes of fills, depth and back-face culling, and
// new members of procedural sources.

#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataMigrationSteps.h"
#include "paintdata/src/PaintDataSerializer.h"

// The newest steps: the chain of unit links ends here.
QVX_PAINTDATA_LAST_STEP_UNIT(43)

namespace Qvx {

QVX_REGISTER_PAINTDATA_STEP(43);
QVX_REGISTER_PAINTDATA_STEP(44);
QVX_REGISTER_PAINTDATA_STEP(45);
QVX_REGISTER_PAINTDATA_STEP(46);
QVX_REGISTER_PAINTDATA_STEP(47);
QVX_REGISTER_PAINTDATA_STEP(48);
QVX_REGISTER_PAINTDATA_STEP(49);
QVX_REGISTER_PAINTDATA_STEP(50);

using namespace PaintDataMigration;

bool _PaintDataSerializer_43::describeWalk(Walk& walk) const
{
    addWalkRules(
        walk, { "DataLayer.*" }, [](DynamicValue& layer) { setMember(layer, "colorTag", DynamicValue::fromEnum(0)); });
    return true;
}

// Makes its own visit of the tree and then edits the root directly; describeWalk is handed no
// root, so the last edit could not be made there.
void _PaintDataSerializer_44::update(DynamicValue& root, DataSerializerUserData*)
{
    DynamicValueVisitor visitor;
    visitor.setLocalActions(true);
    addTypeRules(visitor, { "DataLayer.*" }, [](DynamicValue& layer) {
        // Layers start enabled on UV tiles by default, with an empty list beside that default.
        setMember(layer, "enabledUVTileDefault", DynamicValue::fromBool(true));
        setMember(layer, "enabledUVTileList", DynamicValue::emptyArray());
    });
    addTypeRules(visitor, { "DataMaterial" }, [](DynamicValue& material) {
        setMember(material, "useUVTiles", DynamicValue::fromBool(false));
        setMember(material, "uvTiles", DynamicValue::emptyArray());
    });
    visitor.visit(root);
    // Only a document root has the document-wide default; a preset's action root does not.
    if (hasTypeName(root, "DataDocument"))
        setMember(root, "useUVTilesDefault", DynamicValue::fromBool(false));
}

// Version 46 stores the same layout as version 45.
bool _PaintDataSerializer_45::describeWalk(Walk&) const
{
    return true;
}

bool _PaintDataSerializer_46::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionFill" }, [](DynamicValue& fill) {
        // Must be read before "addressing" is removed below. Zero gives wrap 0 and every other
        // value gives 3, the value step 40 uses for repeating in both directions: addressing 2
        // becomes 3.
        const bool repeated = readEnum(fill, "addressing") != 0;
        setMember(fill, "uvSamplingWrap", DynamicValue::fromEnum(repeated ? 3 : 0));
        // The projection extends outside the shape.
        setMember(fill, "dddWrap", DynamicValue::fromEnum(1));
        // The stored placement carries on under the new name, so this copy has to come before the
        // removal. The three Sub transformations are not copied: whatever they held is dropped.
        copyMember(fill, "uvTransformation", "uvTransformation0");
        DynamicValue neutral = neutralTransformation();
        // Step 41 gave the pivot to the transformations that existed then. This one is created
        // five steps later, so it has to get its pivot here.
        neutral.member("GUIPivot") = DynamicValue::fromFloat2(0.5f, 0.5f);
        setMember(fill, "uvTransformation1", neutral);
        for (const char* name : { "addressing", "uvTransformation", "uvTransformationSub0", "uvTransformationSub1",
                 "uvTransformationSub2" })
            fill.removeMember(name);
    });
    // The rule renames, drops and creates transformations below the fill, so the class is declared
    // both as touched and as created.
    walk.touchedBelow = { "Data2DTransformation" };
    walk.createdBelow = { "Data2DTransformation" };
    return true;
}

// Depth culling was a projection mode of its own; it becomes a flag of the planar projection.
bool _PaintDataSerializer_47::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionFill" }, [](DynamicValue& fill) {
        setMember(fill, "depthCulling", DynamicValue::fromBool(false));
        std::int32_t projection = readEnum(fill, "projection");
        // The old 6 must be tested before 7 is renumbered to 6. An old 6 gives projection 1 with
        // the flag true, an old 7 gives 6 with the flag false, and a 2 stays 2. Were 7 renumbered
        // first, it would pass the test for 6 and end as 1 with culling on.
        if (projection == 6) {
            setMember(fill, "depthCulling", DynamicValue::fromBool(true));
            projection = 1;
        } else if (projection == 7) {
            projection = 6;
        }
        setMember(fill, "projection", DynamicValue::fromEnum(projection));
    });
    return true;
}

bool _PaintDataSerializer_48::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionFill" }, [](DynamicValue& fill) {
        // The source member stays, so both hold the same value afterwards: a sideHardness of 0.3
        // also gives a depthCullingHardness of 0.3.
        copyMember(fill, "sideHardness", "depthCullingHardness");
        setMember(fill, "backfaceCulling", DynamicValue::fromBool(false));
        setMember(fill, "backfaceCullingAngle", DynamicValue::fromFloat(0.5f));
        setMember(fill, "backfaceCullingHardness", DynamicValue::fromFloat(0.5f));
    });
    return true;
}

bool _PaintDataSerializer_49::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataSourceProcedural" },
        [](DynamicValue& source) { setMember(source, "stampCycleCount", DynamicValue::fromUInt(0)); });
    return true;
}

bool _PaintDataSerializer_50::describeWalk(Walk& walk) const
{
    // The rule names DataProcedural, a different class from the DataSourceProcedural of step 49.
    addWalkRules(walk, { "DataProcedural" },
        [](DynamicValue& procedural) { setMember(procedural, "monoChannelOutputIndex", DynamicValue::fromUInt(0)); });
    return true;
}

} // namespace Qvx
