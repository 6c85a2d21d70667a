// The reflection tables of the paint classes, checked against the member tables as the saved files, the
// scripts and the migration steps address them.

#include "PaintClasses.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace PaintClassesTest;

namespace {

// One block per class: "Class" or "Class : Base", then one line per own member: name, kind, the nested class
// when the kind has one, and "url" when the member holds a resource URL.
const char* const expectedTables = R"(
DataColor
    value Float3
DataInt2Box
    value Int2
DataBlending
    channelTypes UInt
    blendingMode Enum
    opacity Float
DataBitmap : DataObjectBase
    urlToBitmapRes ByteArray url
    colorSpace Enum
    alphaType Enum
DataLevels : DataObjectBase
    inputMinimum Float3
    inputMaximum Float3
    gamma Float3
    outputMinimum Float3
    outputMaximum Float3
    clamp Enum
DataTweakBase : DataObjectBase
    identifier ByteArray
DataTweakBool : DataTweakBase
    value Bool
DataTweakByteArray : DataTweakBase
    value ByteArray
DataTweakFloat : DataTweakBase
    value Float
DataTweakFloat2 : DataTweakBase
    value Float2
DataTweakFloat3 : DataTweakBase
    value Float3
DataTweakFloat4 : DataTweakBase
    value Float4
DataTweakInt : DataTweakBase
    value Int
DataTweakInt2 : DataTweakBase
    value Int2
DataTweakInt3 : DataTweakBase
    value Int3
DataTweakInt4 : DataTweakBase
    value Int4
DataTweakResourceUrl : DataTweakBase
    value ByteArray url
DataBrush : DataObjectBase
    flow Float
    flowJitter Float
    alignment Enum
    filtering Enum
    cullingEnabled Bool
    cullingAngle Float
    brushSize Float
    brushSizeSpace Enum
    brushSizeJitter Float
    stampsEmitter Pointer DataEmitterBase
DataEmitterBase : DataObjectBase
DataEmitterPhysics : DataEmitterBase
    time Float
    deltaTime Float
    urlEmitter ByteArray url
    urlReceiver ByteArray url
    tweaksEmitter PointerArray DataTweakBase
    tweaksReceiver PointerArray DataTweakBase
    source Enum
DataEmitterStroke : DataEmitterBase
    spacing Float
    positionJitter Float
    aspectRatio Float
    aspectRatioJitter Float
    rotation Float
    rotationJitter Float
    followPath Bool
    pressure2Size Float
    pressure2Flow Float
    tilt2AspectRatio Float
DataStroke : DataObjectBase
    randomSeed UInt
    viewType Enum
    viewMatrix Matrix4
    projectionMatrix Matrix4
    points Array DataStrokeKey
    pressure Array DataTimelineKey
    tilt Array DataTimelineKey
    duplicateCount UInt
    duplicateMatrix Matrix4
    lazyDistance Float
    cloneTranslation Float2
DataStrokeKey
    type Enum
    position Float2
    time Float
DataTimelineKey
    type Enum
    x Float
    value Float
DataSourceBase : DataObjectBase
    channelTypes UInt
    opacity Float
DataSourceBitmap : DataSourceBase
    bitmap Pointer DataBitmap
DataSourceProcedural : DataSourceBase
    procedural Pointer DataProcedural
    strokeWires UInt
    mode Enum
    stampCycleCount UInt
DataSourceReference : DataSourceBase
    reference Pointer DataReference
    levels Pointer DataLevels
    alphaMatte Enum
    mode Enum
DataSourceUniform : DataSourceBase
    color Float3
DataSourceUniformJitter : DataSourceUniform
    hslJitter Float3
    randomSeed UInt
DataReference : DataObjectBase
    source WeakRef DataObjectBase
    sourceLabel ByteArray
    bindings Array DataReferenceBinding
DataReferenceBinding
    source Enum
    output Enum
DataProcedural : DataObjectBase
    urlToTvsRes ByteArray url
    outputs Array DataProceduralOutput
    outputIdentifierAlpha ByteArray
    tweaks PointerArray DataTweakBase
    sourcesInputs PointerArray DataProceduralInputsSource
    monoChannelOutputIndex UInt
DataProceduralIOBase
    identifier ByteArray
    identifierAlpha ByteArray
    colorSpace Enum
DataProceduralInput : DataProceduralIOBase
    channelType Enum
DataProceduralOutput : DataProceduralIOBase
    channelTypes UInt
DataProceduralInputsSource : DataObjectBase
    inputs Array DataProceduralInput
    source Pointer DataSourceBase
DataObjectBase
    uid UInt64
DataDocument : DataObjectBase
    materials PointerArray DataMaterial
    normalMapSyscoord Enum
    tangentSpaceMode Enum
    useUVTilesDefault Bool
DataMaterial : DataObjectBase
    sceneMaterialUID UInt64
    sceneMaterialName ByteArray
    normalMapBitmap Pointer DataBitmap
    resolutionLog2 Int2
    stacks PointerArray DataMaterialStack
    additionalMaps Array DataAdditionalMap
    additionalNormalMapBlending Enum
    additionalAmbientOcclusionMapBlending Enum
    shaderId UInt64
    description ByteArray
    paddingMode Enum
    useUVTiles Bool
    uvTiles Array DataUVTile
DataUVTile
    active Bool
    indices Int2
    resolutionOverridden Bool
    resolutionLog2 Int2
    label ByteArray
DataAdditionalMap
    usage Enum
    urlToBitmapRes ByteArray url
DataMaterialStack : DataObjectBase
    label ByteArray
    channels PointerArray DataChannel
    stack Pointer DataStackLayers
    selections PointerArray DataSelectionNode
DataChannel : DataObjectBase
    type Enum
    userName ByteArray
    format Enum
DataSelectionNode : DataObjectBase
    actions Pointer DataStackActions
    children PointerArray DataSelectionNode
    maskInitial Enum
DataStackLayers : DataObjectBase
    items PointerArray DataLayerBase
DataStackActions : DataObjectBase
    items PointerArray DataActionBase
DataLayerBase : DataObjectBase
    enabled Bool
    enabledUVTileDefault Bool
    enabledUVTileList Array DataInt2Box
    label ByteArray
    maskInitial Enum
    maskActions Pointer DataStackActions
    maskEnabled Bool
    perChannelBlending Array DataBlending
    colorTag Enum
DataLayerPaintBase : DataLayerBase
    actions Pointer DataStackActions
DataLayerColor : DataLayerPaintBase
DataLayerGroup : DataLayerBase
    subStack Pointer DataStackLayers
    GUIcollapsedState Bool
DataLayerInstance : DataLayerBase
    model WeakRef DataLayerBase
DataLayersPreset : DataObjectBase
    layerGroup Pointer DataLayerGroup
    preset_dataversion UInt
    uuid ByteArray
DataSmartMask : DataObjectBase
    actionsStack Pointer DataStackActions
    preset_dataversion UInt
    uuid ByteArray
DataActionBase : DataObjectBase
    enabled Bool
    channelTypes UInt
    selection WeakRef DataSelectionNode
    tags UInt
DataActionSeparator : DataActionBase
    label ByteArray
DataActionAnchor : DataActionSeparator
DataActionFill : DataActionSeparator
    sources PointerArray DataSourceBase
    projection Enum
    uvTransformation0 Struct Data2DTransformation
    uvTransformation1 Struct Data2DTransformation
    dddPosition Float3
    dddEulerAngles Float3
    dddSize Float3
    dddWrap Enum
    filtering Enum
    uvSamplingWrap Enum
    sideHardness Float
    perChannelBlending Array DataBlending
    depthCulling Bool
    depthCullingHardness Float
    backfaceCulling Bool
    backfaceCullingAngle Float
    backfaceCullingHardness Float
Data2DTransformation
    translation Float2
    rotation Float
    scale Float2
    GUIPivot Float2
    GUIScaleRatioLocked Bool
DataActionGroup : DataActionSeparator
    subStack Pointer DataStackActions
    perChannelBlending Array DataBlending
DataActionDecal : DataActionBase
    hits PointerArray DataDecalHitBase
DataDecalHitBase : DataObjectBase
    color Float3
    granularity Enum
    viewType Enum
    projViewInvMatrix Matrix4
    duplicateCount UInt
    duplicateMatrix Matrix4
DataDecalHitPunctual : DataDecalHitBase
    position Float2
DataDecalHitRect : DataDecalHitBase
    position0 Float2
    position1 Float2
DataActionFilterBase : DataActionSeparator
DataActionFilterColorSelection : DataActionFilterBase
    outputColor Float3
    sourceBitmap Pointer DataBitmap
    selectedColors Array DataColor
    tolerance Float
    hardness Float
DataActionFilterCompareOp : DataActionFilterBase
    operandLeft Enum
    operandRight Enum
    operation Enum
    tolerance Float
    hardness Float
    constantValue Float
    layerChannel Enum
    perChannelBlending Array DataBlending
DataActionFilterLevels : DataActionFilterBase
    levels Pointer DataLevels
DataActionFilterProcedural : DataActionFilterBase
    procedural Pointer DataProcedural
    inputs Array DataProceduralInput
    inputMask ByteArray
DataActionBrushBase : DataActionBase
    opacity Float
    sourceTransparent PointerArray DataSourceBase
    sourceStencil Pointer DataSourceBase
    brush Pointer DataBrush
    projMatrix Matrix3
    projSamplingWrap Enum
    projDuplicates Bool
    stencilPostBlending Bool
    strokes PointerArray DataStroke
DataActionClone : DataActionBrushBase
DataActionEraser : DataActionBrushBase
    eraseMode Enum
DataActionSmudge : DataActionBrushBase
DataActionPaintBase : DataActionBrushBase
    sourceColor PointerArray DataSourceBase
DataActionPaint : DataActionPaintBase
DataActionPaintProj : DataActionPaintBase
)";

// One member line of the table after parsing. The kind is spelled without the "DataType_" prefix,
// which the comparison puts back: "Float3" stands for DataType_Float3.
struct ExpectedMember
{
    std::string name;
    std::string kind;
    // Left empty for kinds without a nested class, which matches the empty string the test uses
    // when a field's nested descriptor is null.
    std::string nested;
    bool url = false;
};

// Holds the class's own members in table order; inherited ones belong to the block of the base.
struct ExpectedClass
{
    std::string base;
    std::vector<ExpectedMember> members;
};

// Reads the text line by line: an unindented line opens a class, and the indented lines after it
// add members to that class. "DataBitmap : DataObjectBase" followed by "urlToBitmapRes ByteArray
// url" gives an entry DataBitmap with base DataObjectBase and a first member of kind ByteArray
// with url set.
std::map<std::string, ExpectedClass> parseTables()
{
    std::map<std::string, ExpectedClass> classes;
    std::istringstream in(expectedTables);
    std::string line;
    // Points into the map, whose values keep their addresses while further classes are inserted.
    // It is null until the first class line, so the text has to open with a class and not with a
    // member.
    ExpectedClass* current = nullptr;
    while (std::getline(in, line)) {
        // The raw string begins with a line break, so the first line read is empty. Without this
        // skip it would pass for a class line, and an entry with an empty name would put the class
        // count off by one.
        if (line.empty()) {
            continue;
        }
        std::istringstream words(line);
        if (line[0] != ' ') {
            std::string name, colon, base;
            // With "DataColor" alone the last two reads fail and leave colon and base empty, which
            // is how a root class gets an empty base. The blanks around the colon are needed,
            // since words are split at white space.
            words >> name >> colon >> base;
            // Inserts the class, or finds it again: a class listed in two blocks would gather both
            // sets of members in one entry and keep the base of the second.
            current = &classes[name];
            current->base = base;
            continue;
        }
        ExpectedMember member;
        words >> member.name >> member.kind;
        std::string word;
        // What follows the kind may come in either order: "url" sets the flag, another word is
        // taken as the nested class. A misspelt "url" would thus become a nested class and fail
        // that comparison.
        while (words >> word) {
            if (word == "url") {
                member.url = true;
            } else {
                member.nested = word;
            }
        }
        current->members.push_back(member);
    }
    return classes;
}

} // namespace

// Looks up each reflected class by name and compares its base and own members with the table
// position by position, so order matters as much as content.
TEST(MemberTables, EveryClassHasExactlyTheTabledMembers)
{
    const std::map<std::string, ExpectedClass> expected = parseTables();
    // Together with the lookup below this covers both directions: a tabled class that paintClasses
    // lacks changes the count, and a reflected class without a table entry fails its lookup.
    ASSERT_EQ(expected.size(), paintClasses().size());

    for (const ClassInfo& info : paintClasses()) {
        const ClassDescriptor* d = info.descriptor;
        // The fatal checks guard the reads after them, as the trace and the lookup use the
        // descriptor and its name. They end the whole test, so classes after a failing one are not
        // reported.
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->name, nullptr);
        SCOPED_TRACE(d->name);
        const auto found = expected.find(d->name);
        ASSERT_NE(found, expected.end());
        const ExpectedClass& table = found->second;

        EXPECT_EQ(d->base ? std::string(d->base->name) : std::string(), table.base);
        // Fatal, because the loop indexes the fields by the size of the table; with fewer fields
        // than tabled members it would read beyond the entries.
        ASSERT_EQ(d->fieldCount, table.members.size());
        for (std::size_t i = 0; i < table.members.size(); ++i) {
            const FieldDescriptor& field = d->fields[i];
            const ExpectedMember& member = table.members[i];
            SCOPED_TRACE(member.name);
            EXPECT_STREQ(field.name, member.name.c_str());
            EXPECT_EQ(dataTypeName(field.type), "DataType_" + member.kind);
            EXPECT_EQ(field.nested ? std::string(field.nested->name) : std::string(), member.nested);
            // The flags are compared as a whole: a member marked "url" must carry that flag alone,
            // and another member must carry none.
            EXPECT_EQ(field.flags, member.url ? FieldFlag_ResourceUrl : 0u);
        }
        // The table ends with one all-zero entry that the count leaves out.
        const FieldDescriptor& end = d->fields[d->fieldCount];
        // Index fieldCount is readable because the array holds this closing entry; for a class
        // without own members, such as DataLayerColor, it is the entry at index 0.
        EXPECT_EQ(end.name, nullptr);
        EXPECT_EQ(end.type, DataType_Void);
        EXPECT_EQ(end.offset, 0u);
        EXPECT_EQ(end.nested, nullptr);
        EXPECT_EQ(end.flags, 0u);
    }
}

// Walks the members of the whole base chain and keeps the end of the one before, so overlap, wrong
// order and members beyond the object's size are caught without writing down an offset for each
// class.
TEST(MemberTables, PositionsFollowTheLayoutAndNamesAreUniqueAlongTheChain)
{
    for (const ClassInfo& info : paintClasses()) {
        SCOPED_TRACE(info.descriptor->name);
        std::set<std::string> names;
        std::uint64_t previousEnd = 8; // after the dispatch pointer
        for (const FieldDescriptor* f : allFields(info.descriptor)) {
            // insert reports false for a name already seen. The base comes first in the walk, so a
            // derived class that reuses an inherited name fails at its own member.
            EXPECT_TRUE(names.insert(f->name).second) << f->name;
            // A gap is allowed, as alignment may leave padding between members; starting before
            // the previous end is not.
            EXPECT_GE(f->offset, previousEnd) << f->name;
            // The kinds without a fixed-size value at least take one word.
            const std::uint64_t size = dataTypeSize(f->type) ? dataTypeSize(f->type) : 8;
            // A member without a fixed size found at offset 8 puts the end at 16, so the next one
            // may start at 16 or later. For such kinds this is a lower bound.
            previousEnd = f->offset + size;
        }
        EXPECT_LE(previousEnd, info.size);

        // The dynamic class answers for itself through its bases.
        std::unique_ptr<DataContentBase> object(info.create());
        // create returns a base pointer, so descriptor() has to reach the class's own answer; a
        // class that left it to its base would return the base's descriptor here.
        EXPECT_EQ(object->descriptor(), info.descriptor);
    }
}

// Spells out a few complete lists by hand, because allFields is what other tests walk with: the
// expected names put base members ahead of own ones.
TEST(MemberTables, FullMemberListsRunFromTheRoot)
{
    using Names = std::vector<std::string>;
    // No "uid" here: the base of this class is DataProceduralIOBase, which has no base itself, so
    // the chain does not reach DataObjectBase.
    EXPECT_EQ(allFieldNames(DataProceduralInput::staticDescriptor()),
        (Names { "identifier", "identifierAlpha", "colorSpace", "channelType" }));
    EXPECT_EQ(allFieldNames(DataEmitterBase::staticDescriptor()), Names { "uid" });
    EXPECT_EQ(allFieldNames(DataTweakBase::staticDescriptor()), (Names { "uid", "identifier" }));
    // Four classes contribute in turn: DataObjectBase gives uid, DataSourceBase the next two,
    // DataSourceUniform the color and the class itself the last two.
    EXPECT_EQ(allFieldNames(DataSourceUniformJitter::staticDescriptor()),
        (Names { "uid", "channelTypes", "opacity", "color", "hslJitter", "randomSeed" }));
}

// Gathers the flagged members as "Class.member" and compares the whole set, so a missing flag and
// a surplus one both fail. A new URL member has to be added here and in the text table.
TEST(MemberTables, ResourceUrlMembers)
{
    std::set<std::string> flagged;
    for (const ClassInfo& info : paintClasses()) {
        // Own fields are enough: a flagged member is then reported once, under the class that
        // declares it, whereas the full chain would repeat it for derived classes.
        const auto [begin, end] = info.descriptor->ownFields();
        for (const FieldDescriptor* f = begin; f != end; ++f) {
            if (f->flags & FieldFlag_ResourceUrl) {
                EXPECT_EQ(f->type, DataType_ByteArray);
                flagged.insert(std::string(info.descriptor->name) + "." + f->name);
            }
        }
    }
    EXPECT_EQ(flagged,
        (std::set<std::string> { "DataAdditionalMap.urlToBitmapRes", "DataBitmap.urlToBitmapRes",
            "DataEmitterPhysics.urlEmitter", "DataEmitterPhysics.urlReceiver", "DataProcedural.urlToTvsRes",
            "DataTweakResourceUrl.value" }));
}

// Expects containsObjects to be true for classes with a member of kind Pointer or PointerArray,
// and false for those whose members are plain values, arrays of such values or weak references.
TEST(MemberTables, WhichClassesHoldObjects)
{
    struct Case
    {
        const ClassDescriptor* descriptor;
        bool holdsObjects;
    };
    const Case cases[] = {
        { DataStrokeKey::staticDescriptor(), false },
        { DataTimelineKey::staticDescriptor(), false },
        { DataStroke::staticDescriptor(), false }, // its arrays hold keys by value
        { DataReference::staticDescriptor(), false }, // a weak reference owns nothing
        { DataProceduralInput::staticDescriptor(), false },
        { DataTweakFloat::staticDescriptor(), false },
        { DataBrush::staticDescriptor(), true },
        { DataEmitterPhysics::staticDescriptor(), true },
        { DataSourceBitmap::staticDescriptor(), true },
        { DataProcedural::staticDescriptor(), true },
        { DataProceduralInputsSource::staticDescriptor(), true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsObjects(c.descriptor), c.holdsObjects) << c.descriptor->name;
    }
}
