// Paint-data step 0: the member set of version 1, the material split of the document, the bitmap-fill merge
// and the widening of channel masks.

#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"
#include "data/src/DynamicValueVisitor.h"
#include "paintdata/src/PaintDataEarlySteps.h"
#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataSerializer.h"
#include "paintdata/src/PaintDataSerializerContext.h"
#include "paintdata/src/PaintDataTypeRule.h"

#include <QStringList>
#include <cstring>
#include <string>
#include <utility>

// Step 0 is alone in this unit, so the chain of integers goes on with stepUnitLink1. The unit that
// starts with step 1 must define that integer, or the program does not link.
QVX_PAINTDATA_STEP_UNIT(0, 1)

namespace Qvx {

QVX_REGISTER_PAINTDATA_STEP(0);

namespace {

using PaintData::DataType;
using PaintData::EarlySteps::arrayMember;
using PaintData::EarlySteps::identityMatrix3;
using PaintDataMigration::hasTypeName;
using PaintDataMigration::newDictionary;

// The classes that version-1 data holds, with their members as "name:Kind"; Kind is a primitive kind, "object"
// (a null object) or "array" (an empty array).
struct SchemaClass
{
    const char* name;
    // Pairs are separated by exactly one space and split at the first colon. A doubled space
    // yields an empty pair, whose empty kind makes defaultOfKind throw.
    const char* members;
};

// clang-format off
const SchemaClass kVersionOneClasses[] = {
    { "DataActionBase", "enabled:Bool selection:WeakRef tags:UInt uid:UInt64" },
    { "DataActionBrushBase", "brush:object enabled:Bool selection:WeakRef sourceTransparent:array strokes:array tags:UInt uid:UInt64" },
    { "DataActionDecal", "channelTypes:UInt enabled:Bool hits:array selection:WeakRef tags:UInt uid:UInt64" },
    { "DataActionEraser", "brush:object enabled:Bool selection:WeakRef sourceTransparent:array strokes:array tags:UInt uid:UInt64" },
    { "DataActionFill", "addressing:Enum enabled:Bool filtering:Enum matrix:Matrix3 selection:WeakRef sources:array tags:UInt uid:UInt64" },
    { "DataActionFillBase", "backgroundColor:Float4 channelTypes:UInt enabled:Bool selection:WeakRef tags:UInt uid:UInt64" },
    { "DataActionFillBitmap", "addressing:Enum backgroundColor:Float4 bitmap:object channelTypes:UInt enabled:Bool filtering:Enum matrix:Matrix3 selection:WeakRef tags:UInt uid:UInt64" },
    { "DataActionFillImageBase", "addressing:Enum backgroundColor:Float4 channelTypes:UInt enabled:Bool filtering:Enum matrix:Matrix3 selection:WeakRef tags:UInt uid:UInt64" },
    { "DataActionFilterBase", "channelTypes:UInt enabled:Bool selection:WeakRef tags:UInt uid:UInt64" },
    { "DataActionFilterLevels", "channelTypes:UInt clamp:Enum enabled:Bool gamma:Float3 inputMaximum:Float3 inputMinimum:Float3 outputMaximum:Float3 outputMinimum:Float3 selection:WeakRef tags:UInt uid:UInt64" },
    { "DataActionFilterProcedural", "channelTypes:UInt enabled:Bool inputMask:ByteArray inputs:array procedural:object selection:WeakRef tags:UInt uid:UInt64" },
    { "DataActionPaint", "brush:object enabled:Bool selection:WeakRef sourceColor:array sourceTransparent:array strokes:array tags:UInt uid:UInt64" },
    { "DataActionPaintBase", "brush:object enabled:Bool selection:WeakRef sourceColor:array sourceTransparent:array strokes:array tags:UInt uid:UInt64" },
    { "DataActionStencil", "brush:object enabled:Bool selection:WeakRef sourceColor:array sourceTransparent:array stencilMatrix:Matrix3 strokes:array tags:UInt uid:UInt64" },
    { "DataBitmap", "alphaType:Enum colorSpace:Enum uid:UInt64 urlToBitmapRes:ByteArray" },
    { "DataBlending", "blendingMode:Enum channelTypes:UInt opacity:Float" },
    { "DataBrush", "alignment:Enum brushSize:Float brushSizeJitter:Float brushSizeSpace:Enum opacity:Float opacityJitter:Float stampsEmitter:object uid:UInt64" },
    { "DataChannel", "format:Enum type:Enum uid:UInt64 userName:ByteArray" },
    { "DataDecalHitBase", "color:Float3 granularity:Enum projViewInvMatrix:Matrix4 uid:UInt64 viewType:Enum" },
    { "DataDecalHitPunctual", "color:Float3 granularity:Enum position:Float2 projViewInvMatrix:Matrix4 uid:UInt64 viewType:Enum" },
    { "DataDecalHitRect", "color:Float3 granularity:Enum position0:Float2 position1:Float2 projViewInvMatrix:Matrix4 uid:UInt64 viewType:Enum" },
    { "DataDocument", "channels:array resolutionLog2:Int2 selections:array stack:object uid:UInt64" },
    { "DataEmitterBase", "uid:UInt64" },
    { "DataEmitterPhysics", "deltaTime:Float time:Float tweaks:array uid:UInt64 urlEmitter:ByteArray urlReceiver:ByteArray" },
    { "DataEmitterStroke", "aspectRatio:Float aspectRatioJitter:Float followPath:Bool positionJitter:Float pressure2Opacity:Float pressure2Size:Float rotation:Float rotationJitter:Float spacing:Float tilt2AspectRatio:Float uid:UInt64" },
    { "DataLayerBase", "enabled:Bool label:ByteArray maskActions:object maskInitial:Enum perChannelBlending:array uid:UInt64" },
    { "DataLayerColor", "actions:object enabled:Bool label:ByteArray maskActions:object maskInitial:Enum perChannelBlending:array uid:UInt64" },
    { "DataLayerEffect", "actions:object enabled:Bool inputIdentifier:ByteArray label:ByteArray maskActions:object maskInitial:Enum perChannelBlending:array procedural:object uid:UInt64" },
    { "DataLayerGroup", "enabled:Bool label:ByteArray maskActions:object maskInitial:Enum perChannelBlending:array subStack:object uid:UInt64" },
    { "DataLayerPaintBase", "actions:object enabled:Bool label:ByteArray maskActions:object maskInitial:Enum perChannelBlending:array uid:UInt64" },
    { "DataObjectBase", "uid:UInt64" },
    { "DataProcedural", "outputIdentifierAlpha:ByteArray outputs:array sourcesInputs:array tweaks:array uid:UInt64 urlToTvsRes:ByteArray" },
    { "DataProceduralIOBase", "colorSpace:Enum identifier:ByteArray identifierAlpha:ByteArray" },
    { "DataProceduralInput", "channelType:Enum colorSpace:Enum identifier:ByteArray identifierAlpha:ByteArray" },
    { "DataProceduralInputsSource", "inputs:array source:object uid:UInt64" },
    { "DataProceduralOutput", "channelTypes:UInt colorSpace:Enum identifier:ByteArray identifierAlpha:ByteArray" },
    { "DataSelectionNode", "actions:object children:array maskInitial:Enum uid:UInt64" },
    { "DataSourceBase", "channelTypes:UInt opacity:Float uid:UInt64" },
    { "DataSourceBitmap", "bitmap:object channelTypes:UInt opacity:Float uid:UInt64" },
    { "DataSourceProcedural", "channelTypes:UInt opacity:Float procedural:object strokeWires:UInt uid:UInt64" },
    { "DataSourceUniform", "channelTypes:UInt color:Float3 opacity:Float uid:UInt64" },
    { "DataStackActions", "items:array uid:UInt64" },
    { "DataStackLayers", "items:array uid:UInt64" },
    { "DataStroke", "points:array pressure:array projectionMatrix:Matrix4 randomSeed:UInt tilt:array uid:UInt64 viewMatrix:Matrix4 viewType:Enum" },
    { "DataStrokeKey", "position:Float2 time:Float type:Enum" },
    { "DataTimelineKey", "type:Enum value:Float x:Float" },
    { "DataTweakBase", "identifier:ByteArray uid:UInt64" },
    { "DataTweakBool", "identifier:ByteArray uid:UInt64 value:Bool" },
    { "DataTweakFloat", "identifier:ByteArray uid:UInt64 value:Float" },
    { "DataTweakFloat2", "identifier:ByteArray uid:UInt64 value:Float2" },
    { "DataTweakFloat3", "identifier:ByteArray uid:UInt64 value:Float3" },
    { "DataTweakFloat4", "identifier:ByteArray uid:UInt64 value:Float4" },
    { "DataTweakInt", "identifier:ByteArray uid:UInt64 value:Int" },
    { "DataTweakInt2", "identifier:ByteArray uid:UInt64 value:Int2" },
    { "DataTweakInt3", "identifier:ByteArray uid:UInt64 value:Int3" },
    { "DataTweakInt4", "identifier:ByteArray uid:UInt64 value:Int4" },
};
// clang-format on

DynamicValue defaultOfKind(const QString& kind)
{
    if (kind == QLatin1String("object"))
        return DynamicValue();
    if (kind == QLatin1String("array"))
        return DynamicValue::emptyArray();
    // Primitive kinds are found by name: Bool becomes DataType_Bool, which is compared with
    // dataTypeName of each value from DataType_Float to DataType_ByteArray. The kind must be
    // spelled exactly as dataTypeName gives it, and a type numbered outside that range is not
    // found.
    const QString code = QStringLiteral("DataType_") + kind;
    for (int type = PaintData::DataType_Float; type <= PaintData::DataType_ByteArray; ++type) {
        if (code == QLatin1String(PaintData::dataTypeName(type)))
            return DynamicValue(Primitive(static_cast<DataType>(type)));
    }
    // A misspelt kind in the table surfaces here, when a thread first builds the schema, rather
    // than as a member with a wrong default.
    throw DataException::literal("Unknown member kind in the version-1 schema: " + kind.toStdString());
}

// Turns the table into a dictionary of class names, each holding a dictionary from member name to
// default value. For DataBrush, stampsEmitter:object gives a null member and brushSize:Float a
// Float primitive.
DynamicValue buildVersionOneSchema()
{
    DynamicValue schema = DynamicValue::emptyDictionary();
    for (const SchemaClass& entry : kVersionOneClasses) {
        DynamicValue& members = schema.member(entry.name);
        members.makeDictionary();
        for (const QString& member : QString::fromLatin1(entry.members).split(QLatin1Char(' '))) {
            const int colon = member.indexOf(QLatin1Char(':'));
            members.member(member.left(colon).toStdString()) = defaultOfKind(member.mid(colon + 1));
        }
    }
    return schema;
}

constexpr std::uint32_t kAllChannels = 0xFFFFFFFFu;
// The mask of every channel type of version 0 (23 bits).
constexpr std::uint32_t kVersionZeroChannels = 0x7FFFFFu;
constexpr std::int32_t kColorSpaceRaw = 3;
constexpr std::int32_t kAlphaTypeNone = 3;
constexpr std::uint32_t kProceduralStrokeWires = 16;

// Afterwards the document keeps its uid and its other members, and its materials array holds
// exactly one DataMaterial. A null context, or one without a usable link, still gives a texture
// set, with a null normalMapBitmap and normalMapSyscoord 0.
void splitMaterial(DynamicValue& document, PaintDataSerializerContext* context)
{
    // The texture set starts as a copy of the document, except that the members the document gives up are moved
    // over at the end instead of copied: they hold the whole layer stack.
    const auto isMoved = [](std::uint32_t id) {
        // The same four names must appear in the removal loop below, or a member whose value was
        // moved out would stay in the document.
        const std::string& name = DynamicValueNames::nameOf(id);
        return name == "channels" || name == "resolutionLog2" || name == "selections" || name == "stack";
    };
    DynamicValue material = DynamicValue::emptyDictionary();
    material.setTypeNameId(document.typeNameId());
    for (const auto& [id, value] : document.dictionary().members) {
        if (!isMoved(id))
            material.dictionary().members.emplace(id, value);
    }
    material.setTypeName("DataMaterial");
    // Both members first get their values for a texture set without a normal map and are replaced
    // only when the link yields a resource.
    material.member("normalMapBitmap") = DynamicValue();
    material.member("normalMapSyscoord") = DynamicValue::fromEnum(0);
    if (PaintDataCreatedResource* normalMap = loadNormalMapLink(context)) {
        DynamicValue& bitmap = material.member("normalMapBitmap");
        bitmap.setTypeName("DataBitmap");
        bitmap.member("urlToBitmapRes") = DynamicValue::fromByteArray(normalMap->resourceUrlText());
        bitmap.member("colorSpace") = DynamicValue::fromEnum(kColorSpaceRaw);
        bitmap.member("alphaType") = DynamicValue::fromEnum(kAlphaTypeNone);
        bool ok = false;
        // Missing metadata reads as 1. The member becomes 1 for a non-zero number and 0 for zero
        // or a value that does not convert to an integer: 2 gives 1, the text abc gives 0.
        const int format = normalMap->metaData(QStringLiteral("NormalMapFormat"), 1).toInt(&ok);
        material.member("normalMapSyscoord") = DynamicValue::fromEnum(ok && format != 0 ? 1 : 0);
    }
    material.member("sceneMaterialName") = DynamicValue::fromByteArray(".*");
    // The texture set takes over what the document held; a second copy in the document would not bind, and
    // the texture set gets a uid of its own when the tree is bound.
    material.removeMember("uid");
    // Values are moved out but their keys stay until the next loop, because erasing from the
    // container while iterating over it could invalidate the iteration. emplace would not replace
    // an existing key; none of these exists yet, since the first loop skipped them.
    for (auto& [id, value] : document.dictionary().members) {
        if (isMoved(id))
            material.dictionary().members.emplace(id, std::move(value));
    }
    for (const char* moved : { "channels", "resolutionLog2", "selections", "stack" })
        document.removeMember(moved);
    DynamicValue& materials = document.member("materials");
    materials = DynamicValue::emptyArray();
    materials.array()->push_back(std::move(material));
}

// A stack that starts with a bitmap fill becomes one fill with one source per former action.
void mergeBitmapFills(DynamicValue& stack)
{
    // The first action alone decides. If it is a DataActionFillBitmap, all actions of the stack
    // become sources of one fill, in their order; an empty stack or another first class leaves the
    // items as they are.
    DynamicValue::Array& items = arrayMember(stack, "items");
    if (items.empty() || !hasTypeName(items.front(), "DataActionFillBitmap"))
        return;
    DynamicValue fill = newDictionary("DataActionFill");
    fill.member("matrix") = identityMatrix3();
    fill.member("filtering") = DynamicValue::fromEnum(0);
    fill.member("addressing") = DynamicValue::fromEnum(0);
    fill.member("sources") = DynamicValue::emptyArray();
    fill.member("enabled") = DynamicValue::fromBool(true);
    // The fill itself names every channel, because each source below carries the mask of the
    // action it came from.
    fill.member("channelTypes") = DynamicValue::fromUInt(kAllChannels);
    fill.member("tags") = DynamicValue::fromUInt(0);
    fill.member("selection") = DynamicValue::fromWeakRef(0);
    DynamicValue& sources = fill.member("sources");
    const DynamicValue emptyUrl = DynamicValue::fromByteArray("");
    for (const DynamicValue& action : items) {
        // Read without creating members: an action after the first one need not be a bitmap fill, and a
        // typeless bitmap or an empty mask made from it would keep the whole document from binding. What is
        // absent takes its version-1 default when the new source is conformed.
        const DynamicValue* bitmap = action.findMember("bitmap");
        const DynamicValue* url = bitmap ? bitmap->findMember("urlToBitmapRes") : nullptr;
        // A bitmap whose URL equals emptyUrl stands for a plain colour. A missing bitmap, or one
        // without a stored URL, does not count as uniform and takes the bitmap branch.
        const bool uniform = url && *url == emptyUrl;
        DynamicValue source = DynamicValue::emptyDictionary();
        const DynamicValue* channelTypes = action.findMember("channelTypes");
        if (channelTypes && !channelTypes->isEmpty())
            source.member("channelTypes") = *channelTypes;
        if (uniform) {
            const DynamicValue* background = action.findMember("backgroundColor");
            const PaintData::Float4& c
                = background ? background->value<PaintData::Float4>() : DynamicValue().value<PaintData::Float4>();
            source.setTypeName("DataSourceUniform");
            // The uniform source has a Float3 colour without alpha, so alpha is multiplied in: a
            // background of 0.8, 0.4, 0.2 with alpha 0.5 becomes 0.4, 0.2, 0.1.
            source.member("color") = DynamicValue::fromFloat3(c.x() * c.w(), c.y() * c.w(), c.z() * c.w());
        } else {
            source.setTypeName("DataSourceBitmap");
            if (bitmap && !bitmap->isEmpty())
                source.member("bitmap") = *bitmap;
        }
        // Full opacity for both kinds of source; the background's alpha is already part of the
        // uniform colour and would count twice if repeated here.
        source.member("opacity") = DynamicValue::fromFloat(1.0f);
        sources.append(std::move(source));
    }
    // In the loop, action, bitmap and url pointed into these items, so the list is cleared only
    // after it. The stack then holds just the new fill.
    items.clear();
    items.push_back(std::move(fill));
}

// Touches only the sources directly inside a DataActionFill. Fills made by mergeBitmapFills hold
// uniform and bitmap sources, so they pass unchanged.
void setProceduralStrokeWires(DynamicValue& fill)
{
    for (DynamicValue& source : arrayMember(fill, "sources")) {
        if (hasTypeName(source, "DataSourceProcedural"))
            source.member("strokeWires") = DynamicValue::fromUInt(kProceduralStrokeWires);
    }
}

// Only the exact full mask of version 0 is widened, since it meant all channels; a partial choice
// must stay as it was. 0x7FFFFF becomes 0xFFFFFFFF, while 0x7FFFFE or 0x3 is kept. An action
// without the member gets the full mask as well.
void widenChannelTypes(DynamicValue& action)
{
    const DynamicValue* stored = action.findMember("channelTypes");
    if (!stored || stored->value<std::uint32_t>() == kVersionZeroChannels)
        action.member("channelTypes") = DynamicValue::fromUInt(kAllChannels);
}

} // namespace

namespace PaintData {

// Built at the first call on each thread and alive until that thread ends, so a pointer to it must
// not be handed to another thread.
const DynamicValue& versionOneSchema()
{
    // Member names are numbered per thread, and the conformance compares numbers: one schema per thread.
    thread_local const DynamicValue schema = buildVersionOneSchema();
    return schema;
}

} // namespace PaintData

// Each successful call creates and appends a further resource, so calling it twice for one project
// adds two.
PaintDataCreatedResource* loadNormalMapLink(PaintDataSerializerContext* context)
{
    static const QString linkEntry = QStringLiteral("paint/normal.link");
    // The entry is looked up before it is read, so a project without a link ends here with nothing
    // created.
    if (!context || !context->project || !context->project->hasEntry(linkEntry))
        return nullptr;
    PaintDataProjectAccess& project = *context->project;
    const std::optional<QByteArray> text = project.readEntry(linkEntry);
    // createImageResource answers null without a resource context, so the URL is not even parsed
    // in that case.
    if (!text || !project.hasResourceContext())
        return nullptr;
    // Text editors end the file with a line break, which is no part of the URL.
    std::unique_ptr<PaintDataCreatedResource> image
        = project.createImageResource(QUrl(QString::fromUtf8(*text).trimmed()));
    if (!image)
        return nullptr;
    image->setUsage(16);
    // The vector takes ownership. The raw pointer returned stays valid when the vector grows,
    // because growth moves the unique_ptr and not the resource; it dangles once the owner drops
    // the resource.
    context->createdResources.push_back(std::move(image));
    return context->createdResources.back().get();
}

// Collects one rule per change in a visitor, then lets a single visit edit root in place. Rules
// are chosen by class name and several can match one object: a DataActionFill falls under the
// conformance rule, setProceduralStrokeWires and both rules for DataAction.*.
void _PaintDataSerializer_0::update(DynamicValue& root, DataSerializerUserData* userData)
{
    // User data that is null or of another type gives a null context; the step still runs, only
    // without a normal map.
    auto* context = dynamic_cast<PaintDataSerializerContext*>(userData);
    DynamicValueVisitor visitor;
    // Every action edits only the object it is given; the walk learns the classes below each object for the
    // steps that follow. Conforming concerns objects with a class name only, so it is a rule for every class.
    visitor.setLocalActions(true);
    // The table describes the tree before the split: DataDocument still owns channels and stack
    // there, and DataMaterial has no entry. This rule is added ahead of those that reshape objects
    // or add members the table does not list.
    visitor.addClassRule([](std::uint32_t) { return true; }, ActionConformToSchema(&PaintData::versionOneSchema()));
    visitor.addClassRule(
        PaintData::classTest("DataDocument"), [context](DynamicValue& document) { splitMaterial(document, context); });
    visitor.addClassRule(PaintData::classTest("DataStackActions"), mergeBitmapFills);
    visitor.addClassRule(PaintData::classTest("DataActionFill"), setProceduralStrokeWires);
    const DynamicValueVisitor::ClassTest anyAction = PaintData::classTest("DataAction.*");
    // Assigned whatever the member held before, so the rule leaves an action switched on even if
    // it was stored as disabled.
    visitor.addClassRule(
        anyAction, [](DynamicValue& action) { action.member("enabled") = DynamicValue::fromBool(true); });
    visitor.addClassRule(anyAction, widenChannelTypes);
    visitor.addClassRule(PaintData::classTest("DataLayerEffect"), ruleClearValue);
    // maskEnabled has no entry in the version-1 table, so the member comes from this rule and not
    // from the conformance.
    visitor.addClassRule(PaintData::classTest("DataLayer.*"),
        [](DynamicValue& layer) { layer.member("maskEnabled") = DynamicValue::fromBool(true); });
    visitor.visit(root);
}

} // namespace Qvx
