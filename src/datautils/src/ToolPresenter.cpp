/*
 * Interprets a tool object: which type it is, where its brush, emitter and sources are kept, and
 * which runtime settings it carries. toolType() is the base of most answers, since it decides
 * which member holds the sources and whether a stencil or an alignment applies. Lookups by key
 * first sort out the transparent and stencil sources and then match channel bits in the sources
 * array. The free functions at the end tell where an object is edited, combine channel types and
 * provide hashes for Qt containers.
 */
#include "datautils/src/ToolPresenter.h"

#include "data/src/DataClassType.h"
#include "data/src/HashVisitor.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/DataUtilsMetaTypes.h"
#include "datautils/src/KindOf.h"
#include "datautils/src/PresenterEdit.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataTweaks.h"

#include <QStringList>
#include <string>
#include <utility>

namespace Qvx {

using namespace PaintData;

namespace {

const LogChannel& channel()
{
    return DataUtilsChannel::ToolPresenter;
}

// These name runtime properties, reached through property() and setProperty(), not data members of
// the tool's class.
const char* const kAligned = "aligned";
const char* const kDefaultMaterialChannelType = "defaultMaterialChannelType";
const char* const kSourceStencilDisabled = "sourceStencilDisabled";

// Exact class names and their tool types, in the order they are compared.
const std::pair<const ClassDescriptor* (*)(), ToolPresenter::ToolType> kExactTools[] = {
    { &DataActionEraser::staticDescriptor, ToolPresenter::Eraser },
    { &DataActionPaint::staticDescriptor, ToolPresenter::Paint },
    { &DataActionPaintProj::staticDescriptor, ToolPresenter::Projection },
    { &DataActionSmudge::staticDescriptor, ToolPresenter::Smudge },
    { &DataActionClone::staticDescriptor, ToolPresenter::Clone },
    { &DataActionDecal::staticDescriptor, ToolPresenter::Decal },
    { &DataActionFilterColorSelection::staticDescriptor, ToolPresenter::ColorSelection },
    { &DataActionFilterLevels::staticDescriptor, ToolPresenter::Levels },
    { &DataActionFilterCompareOp::staticDescriptor, ToolPresenter::CompareMask },
    { &DataActionGroup::staticDescriptor, ToolPresenter::ActionGroup },
    { &DataActionAnchor::staticDescriptor, ToolPresenter::AnchorPoint },
};

bool sharesChannels(const Object& source, int mask)
{
    // One common bit is enough: types 0x3 match mask 0x2. A source with channel types 0 matches no
    // mask.
    return (source.getIntegerMember("channelTypes") & static_cast<uint32_t>(mask)) != 0;
}

// Folds a 64-bit key to 32 bits the way Qt folds its own 64-bit keys.
uint fold64(uint64_t value)
{
    // The shift mixes upper bits into the low word: 0x100000000 gives 2, where plain truncation
    // would give 0.
    return static_cast<uint>((value ^ (value >> 31)) & 0xffffffffu);
}

} // namespace

ToolPresenter::ToolPresenter(const Object& tool)
    : tool_(tool)
{
    // Signals and slots carry presenters and tool types; registering once here covers every sender.
    registerDataUtilsMetaTypes();
}

ToolPresenter::ToolType ToolPresenter::toolType() const
{
    if (tool_.isNull())
        return InvalidTool;
    const std::string& name = tool_.type()->name();
    for (const auto& [descriptor, type] : kExactTools) {
        if (name == descriptor()->name)
            return type;
    }
    if (name == DataActionFill::staticDescriptor()->name) {
        // Fill and generator share one class; bit 0x4 of "tags" tells them apart. A failed read
        // counts as a fill.
        return QVX_READ_OR(channel(), Fill, (tool_.getIntegerMember("tags") & 0x4u) ? Generator : Fill);
    }
    // Tested by kind and after the exact names, so a class listed in the table keeps its own type
    // even if it derives from this one.
    if (isKindOf<DataActionFilterProcedural>(tool_))
        return Filter;
    return InvalidTool;
}

bool ToolPresenter::isBrushTool(ToolType type)
{
    // The range test relies on the order of the ToolType enumerators: a value inserted between
    // Eraser and Clone would become a brush tool here and in isBrushOrDecalTool().
    return type >= Eraser && type <= Clone;
}

bool ToolPresenter::isBrushOrDecalTool(ToolType type)
{
    return type >= Eraser && type <= Decal;
}

bool ToolPresenter::usesNoMaterial(ToolType type)
{
    return type == Eraser || type == Smudge || type == Clone;
}

bool ToolPresenter::supportsMaterialPreset(ToolType type)
{
    return type == Paint || type == Projection || type == Fill;
}

bool ToolPresenter::acceptsBrushOf(EmitterType emitter) const
{
    switch (toolType()) {
    case Eraser:
    case Paint:
    case Projection:
        return true;
    case Smudge:
    case Clone:
        return emitter == StrokeEmitter;
    default:
        return false;
    }
}

ObjectSlot ToolPresenter::brushSlot() const
{
    return ObjectSlot(tool_, QStringLiteral("brush"));
}

Object ToolPresenter::brush() const
{
    return brushSlot().object();
}

ObjectSlot ToolPresenter::stampsEmitterSlot() const
{
    const QString member = QStringLiteral("stampsEmitter");
    // The type test comes first because it also rules out a null handle before findMember() is
    // called. The slot returned has no object but keeps the member name.
    if (toolType() == InvalidTool || !tool_.findMember("brush"))
        return ObjectSlot(Object(), member);
    return ObjectSlot(brush(), member);
}

Object ToolPresenter::stampsEmitter() const
{
    return stampsEmitterSlot().object();
}

ToolPresenter::EmitterType ToolPresenter::emitterType() const
{
    const Object emitter = stampsEmitter();
    if (emitter.is<DataEmitterPhysics>())
        return PhysicsEmitter;
    if (emitter.is<DataEmitterStroke>())
        return StrokeEmitter;
    return NoEmitter;
}

uint32_t ToolPresenter::channelTypes() const
{
    return QVX_READ_OR(channel(), 0u, tool_.getIntegerMember("channelTypes"));
}

bool ToolPresenter::enabled() const
{
    // A failed read leaves the tool enabled.
    return QVX_READ_OR(channel(), true, tool_.getBool("enabled"));
}

int32_t ToolPresenter::projSamplingWrap() const
{
    return QVX_READ_OR(channel(), 0, tool_.getPrimitive("projSamplingWrap").enumValue().value);
}

ObjectSlot ToolPresenter::sourcesSlot() const
{
    // The same role has two member names: paint and projection tools keep their sources in
    // "sourceColor", fills and generators in "sources". Other types get an empty slot, so callers
    // need no type test of their own.
    switch (toolType()) {
    case Paint:
    case Projection:
        return ObjectSlot(tool_, QStringLiteral("sourceColor"));
    case Fill:
    case Generator:
        return ObjectSlot(tool_, QStringLiteral("sources"));
    default:
        return ObjectSlot();
    }
}

ObjectSlot::ObjectRange ToolPresenter::sources() const
{
    return sourcesSlot().objectArray();
}

Object ToolPresenter::sourceForChannels(int channelTypes) const
{
    return QVX_READ_OR(channel(), Object(), [&] {
        auto [it, end] = sources();
        for (; it != end; ++it) {
            // When several sources share a channel with the request, the first in array order
            // wins.
            if (sharesChannels(*it, channelTypes))
                return *it;
        }
        return Object();
    }());
}

ObjectSlot ToolPresenter::sourceTransparentSlot() const
{
    return ObjectSlot(tool_, QStringLiteral("sourceTransparent"));
}

ObjectSlot::ObjectRange ToolPresenter::sourceTransparentList() const
{
    return sourceTransparentSlot().objectArray();
}

Object ToolPresenter::sourceTransparent() const
{
    // The array must hold exactly one entry; an empty or longer one gives null.
    return QVX_READ_OR(channel(), Object(),
        tool_.arraySize("sourceTransparent") == 1 ? tool_.getObjectAt("sourceTransparent", 0) : Object());
}

ObjectSlot ToolPresenter::sourceStencilSlot() const
{
    return ObjectSlot(tool_, QStringLiteral("sourceStencil"));
}

Object ToolPresenter::sourceStencil() const
{
    return sourceStencilSlot().object();
}

bool ToolPresenter::hasSourceStencil() const
{
    const ToolType type = toolType();
    if (!isBrushTool(type))
        return false;
    // A projection tool counts as having a stencil even while its slot is empty; the other brush
    // tools need an actual source there.
    return type == Projection || sourceStencil().isValid();
}

Object ToolPresenter::source(const UniformValue& key) const
{
    // The two special keys are compared before any channel matching, so their channel bits play no
    // part. sourceLocation() keeps the same order and must stay in step with this method.
    if (key == transparentSourceKey)
        return sourceTransparent();
    if (key == stencilSourceKey)
        return sourceStencil();
    return sourceForChannels(key.channelTypes());
}

SourceLocation ToolPresenter::sourceLocation(const UniformValue& key) const
{
    if (key == transparentSourceKey)
        return { sourceTransparentSlot(), 0 };
    if (key == stencilSourceKey)
        return { sourceStencilSlot(), 0 };
    const ObjectSlot slot = sourcesSlot();
    // For sources with types 0x1 and 0x2, key 0x2 gives index 1. Key 0x8 matches nothing and gives
    // 0, as does a failed read, so index 0 does not prove a match; source() returns null for such
    // a key.
    const int32_t index = QVX_READ_OR(channel(), 0, [&] {
        auto [it, end] = slot.objectArray();
        for (int32_t i = 0; it != end; ++it, ++i) {
            if (sharesChannels(*it, key.channelTypes()))
                return i;
        }
        return 0;
    }());
    return { slot, index };
}

ToolPresenter::Alignment ToolPresenter::alignment() const
{
    if (toolType() != Clone)
        return NoAlignment;
    return tool_.property(kAligned, false).toBool() ? Aligned : NotAligned;
}

void ToolPresenter::setAlignment(Alignment alignment)
{
    // The property holds just a boolean: NoAlignment is stored like NotAligned. The tool type is
    // not tested, but alignment() ignores the value for anything but a clone tool.
    tool_.setProperty(kAligned, alignment == Aligned, false);
}

int ToolPresenter::defaultMaterialChannelType() const
{
    if (!tool_.isValid())
        return 1;
    return QVX_READ_OR(
        channel(), 1, static_cast<int>(tool_.property(kDefaultMaterialChannelType, QVariant(1u)).toUInt()));
}

void ToolPresenter::setDefaultMaterialChannelType(uint32_t channelType)
{
    QVX_SET_RUNTIME_FLAG(tool_, kDefaultMaterialChannelType, QVariant(channelType), true, channel());
}

bool ToolPresenter::sourceStencilDisabled() const
{
    if (!tool_.isValid())
        return false;
    return QVX_READ_OR(channel(), false, tool_.property(kSourceStencilDisabled, false).toBool());
}

void ToolPresenter::setSourceStencilDisabled(bool disabled)
{
    if (!tool_.isValid())
        return;
    QVX_SET_RUNTIME_FLAG(tool_, kSourceStencilDisabled, QVariant(disabled), true, channel());
}

uint64_t ToolPresenter::settingsHash() const
{
    // Wildcard syntax: the members named so are skipped, with everything below them, at any depth.
    static const QStringList excluded
        = { QStringLiteral("*/uid"), QStringLiteral("*/strokes"), QStringLiteral("*/hits"), QStringLiteral("*/time") };
    if (tool_.isNull())
        return 0;
    // Because of the exclusions, tools that differ only in uid or recorded strokes get the same
    // hash.
    return contentHash(tool_, excluded, 1);
}

void ToolPresenter::configureProceduralSource(const Object& source, const SourceRole& role) const
{
    if (!source.is<DataSourceProcedural>())
        return;
    // Wires are only added to those already set, never cleared. A source with 0x4 ends with 0x14
    // in a fill, or with 0x7 as a colour source of a paint tool with a stroke emitter. The stencil
    // condition looks at the tool as well as the role, so once a tool has a stencil, its other
    // procedural sources get the fixed output size too.
    QVX_RUN_LOGGED(channel(), {
        Object writable = source;
        uint32_t wires = source.getIntegerMember("strokeWires");
        const ToolType type = toolType();
        if (type == Fill || type == Generator)
            wires |= 0x10u;
        if (usesStrokeWires(role))
            wires |= 0x3u;
        writable.setPrimitive("strokeWires", Primitive(wires));
        if (hasSourceStencil() || role == StencilSource) {
            const Object procedural = source.getObject("procedural");
            auto [it, end] = procedural.objects("tweaks");
            for (; it != end; ++it) {
                // The value is written straight into the typed object, which relies on the tweak
                // of this name being a DataTweakInt2.
                if (it->getPrimitive("identifier").stringValue() == "$outputsize")
                    it->as<DataTweakInt2>()->value = Int2(11, 11);
            }
        }
    });
}

bool ToolPresenter::usesStrokeWires(const SourceRole& role) const
{
    return usesStrokeWires(role, emitterType(), toolType());
}

bool ToolPresenter::usesStrokeWires(const SourceRole& role, EmitterType emitter, ToolType type)
{
    // Without a stroke emitter no role uses the wires. With one, a paint tool uses them for every
    // role but the stencil, and any other tool only for the transparent source.
    if (emitter != StrokeEmitter)
        return false;
    return type == Paint ? role != StencilSource : role == TransparentSource;
}

int editionLocation(const Object& object)
{
    // The walk starts at the object itself and the nearest match wins. An action in a mask meets
    // the "maskActions" stack before the layer and gets both flags; a content stack matches no
    // test, so the walk goes on to the layer.
    for (Object current = object; current.isValid(); current = current.parent()) {
        if (isKindOf<DataSelectionNode>(current))
            return InSelection;
        if (isKindOf<DataLayerBase>(current))
            return InLayer;
        if (isKindOf<DataStackActions>(current) && current.memberName() == "maskActions")
            return InLayer | InMask;
    }
    // Reached for a null handle or a detached object, which are treated as layer content.
    return InLayer;
}

bool isInMask(int editionLocationFlags)
{
    // Editing inside a selection node counts as mask editing, although InMask is not set there.
    return (editionLocationFlags & (InMask | InSelection)) != 0;
}

bool isInMask(const Object& object)
{
    return isInMask(editionLocation(object));
}

uint32_t toolSourcesChannelTypes(const Object& tool)
{
    uint32_t types = 0;
    auto [it, end] = ToolPresenter(tool).sources();
    // Sources with types 0x1 and 0x4 give 0x5, and a tool without sources gives 0. These reads are
    // not wrapped, so a failure reaches the caller.
    for (; it != end; ++it)
        types |= it->getIntegerMember("channelTypes");
    return types;
}

uint qHash(const Object& object)
{
    // Hashing goes by uid, not by content, so editing an object does not disturb a container keyed
    // by it. An invalid handle hashes as 0.
    return fold64(object.isValid() ? object.uid() : 0);
}

uint qHash(const Struct& value)
{
    HashVisitor visitor(QStringList(), 0);
    // Here the hash follows the content: a struct changed while it serves as a container key would
    // no longer be found.
    value.accept(visitor);
    return fold64(visitor.result());
}

} // namespace Qvx
