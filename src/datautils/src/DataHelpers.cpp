/*
 * Answers questions about a stack's channels, reads hints from package inputs, and builds the
 * blending, levels and procedural parts of a document. Channel types are bits throughout: some
 * queries compare one type exactly, others accept any shared bit, so check which before passing a
 * mask. Code inside QVX_READ_OR or QVX_RUN_LOGGED logs a DataException and carries on with a
 * fallback or a partial result; elsewhere, as in stackChannels, addBlendingEntry and the
 * createProcedural functions, it reaches the caller.
 */
#include "datautils/src/DataHelpers.h"

#include "data/src/DataContext.h"
#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/MaterialPresenter.h"
#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataSources.h"
#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/OutputDesc.h"

#include <QRegularExpression>
#include <map>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    return DataUtilsChannel::DataHelpers;
}

constexpr unsigned allChannelTypes = 0xFFFFFFFu;

// The first channel of the stack whose type shares a bit with `types`; null when none does.
Object firstChannelSharing(const Object& stack, int types)
{
    for (auto [it, end] = stack.objects("channels"); it != end; ++it) {
        if (it->isValid() && (it->getIntValue("type") & types) != 0)
            return *it;
    }
    return Object();
}

// Ties a usage to two vocabularies: the identifier used for lookups in both directions, and the
// name an input carries as its first channel name.
struct MeshMapNames
{
    MeshMapUsage usage;
    const char* identifier;
    const char* usageName; // in package descriptions
};
// Each usage in usageNameOrder needs a row here, because meshMapUsageOfInput uses the result of
// namesOf without a null test.
const MeshMapNames meshMapNames[] = {
    { MeshMapUsage_ID, "id", "id" },
    { MeshMapUsage_AmbientOcclusion, "ambient_occlusion", "ambientOcclusionBase" },
    { MeshMapUsage_Curvature, "curvature", "curvature" },
    { MeshMapUsage_NormalWorldSpace, "world_space_normals", "normalWS" },
    { MeshMapUsage_Position, "position", "position" },
    { MeshMapUsage_Thickness, "thickness", "thickness" },
    { MeshMapUsage_Normal, "normal_base", "normalBase" },
};
// The order in which the usage names of an input are tried.
const MeshMapUsage usageNameOrder[] = { MeshMapUsage_AmbientOcclusion, MeshMapUsage_ID, MeshMapUsage_Curvature,
    MeshMapUsage_Normal, MeshMapUsage_NormalWorldSpace, MeshMapUsage_Position, MeshMapUsage_Thickness };

const MeshMapNames* namesOf(MeshMapUsage usage)
{
    for (const MeshMapNames& names : meshMapNames) {
        if (names.usage == usage)
            return &names;
    }
    return nullptr;
}

} // namespace

// Compares whole values, so a mask of several bits such as 0x5 is not a color channel even though
// 0x1 and 0x4 both are.
bool isColorChannel(int type)
{
    switch (type) {
    case 0x1:
    case 0x4:
    case 0x10:
    case 0x400:
    case 0x1000000:
        return true;
    default:
        return false;
    }
}

// Lists the types that are not RGB; whatever is absent, including the user channels and masks of
// several bits, counts as RGB. A new single-value type must be added here.
bool isRgbChannel(int type)
{
    switch (type) {
    case 0:
    case 0x2:
    case 0x8:
    case 0x20:
    case 0x40:
    case 0x80:
    case 0x100:
    case 0x1000:
    case 0x2000:
    case 0x800000:
    case 0x2000000:
    case 0x4000000:
    case 0x8000000:
        return false;
    default:
        return true;
    }
}

bool isHeightChannel(int type)
{
    return type == 0x2 || type == 0x20;
}

bool isRgbMeshMap(const MeshMapUsage& usage)
{
    return usage == MeshMapUsage_ID || usage == MeshMapUsage_NormalWorldSpace || usage == MeshMapUsage_Position
        || usage == MeshMapUsage_Normal;
}

// Keeps the stack's order and drops entries of another class, which lets stackChannelTypes use
// as<DataChannel>() without a check.
QList<Object> stackChannels(const Object& stack)
{
    QList<Object> out;
    if (stack.isNull())
        return out;
    for (auto [it, end] = stack.objects("channels"); it != end; ++it) {
        if (it->is<PaintData::DataChannel>())
            out.append(*it);
    }
    return out;
}

// The union of the type bits, for example 0x1 and 0x20 give 0x21; 0 for a null or empty stack.
unsigned stackChannelTypes(const Object& stack)
{
    unsigned types = 0;
    for (const Object& channel : stackChannels(stack))
        types |= static_cast<unsigned>(channel.as<PaintData::DataChannel>()->type);
    return types;
}

// The XOR acts as a complement within the 28 channel bits: a stack holding 0x1 and 0x2 gives
// 0xFFFFFFC.
unsigned missingChannelTypes(const Object& stack)
{
    return stackChannelTypes(stack) ^ allChannelTypes;
}

Object findChannel(const Object& stack, int type)
{
    return QVX_READ_OR(channel(), Object(), [&] {
        // A quick way out when the type is absent. Type 0 shares no bit with anything and so
        // always ends here with a null object.
        if ((static_cast<unsigned>(type) & stackChannelTypes(stack)) == 0)
            return Object();
        for (auto [it, end] = stack.objects("channels"); it != end; ++it) {
            // The match is exact, unlike firstChannelSharing: a mask of several bits finds no
            // channel of a single type.
            if (it->isValid() && it->getIntValue("type") == type)
                return *it;
        }
        return Object();
    }());
}

bool isStackChannelRgb(const Object& stack, int types)
{
    if (!stack.isValid())
        return false;
    return QVX_READ_OR(channel(), false, [&] {
        const Object found = firstChannelSharing(stack, types);
        // The even format numbers are the RGB ones, from 0 (sRGB8) to 8 (RGB32F). The
        // missing-format value 9 is odd and gives false.
        return found.isValid() && found.getIntValue("format") % 2 == 0;
    }());
}

bool isStackChannelFloat(const Object& stack, int types)
{
    if (!stack.isValid())
        return false;
    return QVX_READ_OR(channel(), false, [&] {
        const Object found = firstChannelSharing(stack, types);
        if (!found.isValid())
            return false;
        const int format = found.getIntValue("format");
        // The floating-point formats are the block 5 to 8; 9, for no format, stays outside it.
        return format >= 5 && format <= 8;
    }());
}

// The union is gathered outside the logged block, so when one output fails to read, the bits of
// the outputs before it are still returned.
unsigned proceduralOutputsChannelTypes(const Object& procedural)
{
    unsigned types = 0;
    QVX_RUN_LOGGED(channel(), {
        const std::size_t count = procedural.arraySize("outputs");
        for (std::size_t i = 0; i < count; ++i)
            types |= procedural.getStructAt("outputs", static_cast<int32_t>(i))
                         .getPrimitive("channelTypes")
                         .uint32Value();
    });
    return types;
}

PaintData::Float3 defaultUniformColor(const UniformValue& key)
{
    // Built once on the first call and only read afterwards.
    static const std::map<UniformValue, PaintData::Float3> table = [] {
        const auto grey = [](float v) { return PaintData::Float3(v, v, v); };
        std::map<UniformValue, PaintData::Float3> t;
        t[transparentSourceKey] = grey(1.f);
        t[stencilSourceKey] = grey(1.f);
        const std::pair<int, float> channels[] = { { 0x1, 0.5f }, { 0x2, 0.f }, { 0x4, 0.04f }, { 0x8, 1.f },
            { 0x10, 0.f }, { 0x20, 0.f }, { 0x40, 0.7f }, { 0x80, 0.3f }, { 0x100, 0.f }, { 0x200, 0.f },
            { 0x400, 0.f }, { 0x8000000, 0.f }, { 0x800, 0.f }, { 0x1000, 0.5f }, { 0x2000, 0.f }, { 0x800000, 1.f },
            { 0x1000000, 0.5f }, { 0x2000000, 0.5f }, { 0x4000000, 0.f } };
        for (const auto& [type, value] : channels)
            t[UniformValue::channelDefault(type)] = grey(value);
        // The only default that is not grey: a normal pointing straight out, (0, 0, 1), stored as
        // 0.5 + 0.5 * n.
        t[UniformValue::channelDefault(0x400000)] = PaintData::Float3(0.5f, 0.5f, 1.f);
        // The eight user channels take the bits 0x4000 to 0x200000, all white.
        for (int user = 0; user < 8; ++user)
            t[UniformValue::channelDefault(0x4000 << user)] = grey(1.f);
        return t;
    }();
    const auto it = table.find(key);
    // A key without an entry gives black.
    return it == table.end() ? PaintData::Float3(0.f, 0.f, 0.f) : it->second;
}

PaintData::Float3 defaultChannelColor(int channelTypes)
{
    return defaultUniformColor(UniformValue::channelDefault(channelTypes));
}

// Reads an entry such as "defaultcolor = (255, 0, 51)" from the input's user tag, which gives (1,
// 0, 0.2); "(1.0, 0.0, 0.2)" gives the same. The leading ".*" is greedy, so the last well-formed
// entry wins. No entry, mixed notation or an unreadable number gives no color.
std::optional<PaintData::Float3> parseDefaultColor(const TavrelAir::InputDescBase& input)
{
    // Each component stops at a comma or a parenthesis, so a later "(...)" entry of the tag cannot be swallowed.
    static const QRegularExpression pattern(
        QStringLiteral("^.*defaultcolor\\s*=\\s*\\(([^,()]+),([^,()]+),([^,()]+)\\).*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString tag = QString::fromUtf8(input.userTag.c_str(), static_cast<int>(input.userTag.size()));
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch())
        return std::nullopt;
    // Exactly one dot makes a component floating. The notation decides the scale, so "1" means
    // 1/255 while "1.0" means full intensity.
    const auto isFloating = [](const QString& text) { return text.split(QLatin1Char('.')).size() == 2; };
    const bool floating = isFloating(match.captured(1));
    // The first component sets the notation and the other two must follow it, since a mix such as
    // "(1, 0.5, 0)" leaves the scale undecided.
    for (int i = 1; i < 3; ++i) {
        if (isFloating(match.captured(i + 1)) != floating) {
            logWarning(channel(),
                QStringLiteral("Default color value of the input '%1' couldn't be decoded: it mixes both integer "
                               "and floating values (%2)")
                    .arg(QString::fromUtf8(input.label.c_str()), match.captured(0)));
            return std::nullopt;
        }
    }
    float rgb[3];
    for (int i = 0; i < 3; ++i) {
        const QString text = match.captured(i + 1);
        bool ok = false;
        rgb[i] = floating ? text.toFloat(&ok) : static_cast<float>(text.toInt(&ok, 10)) / 255.f;
        if (!ok)
            return std::nullopt;
    }
    return PaintData::Float3(rgb[0], rgb[1], rgb[2]);
}

QString meshMapUsageIdentifier(const MeshMapUsage& usage)
{
    const MeshMapNames* names = namesOf(usage);
    return names ? QString::fromLatin1(names->identifier) : QString();
}

// On a miss usage keeps its old value, so callers must test the result.
bool meshMapUsageFromIdentifier(const QString& identifier, MeshMapUsage& usage)
{
    for (const MeshMapNames& names : meshMapNames) {
        if (identifier.compare(QLatin1String(names.identifier), Qt::CaseInsensitive) == 0) {
            usage = names.usage;
            return true;
        }
    }
    return false;
}

// The first channel name decides, and the input's identifier is tried only when that name matches
// no usage. Both comparisons ignore case.
bool meshMapUsageOfInput(const TavrelAir::InputDescBase& input, MeshMapUsage& usage)
{
    // The placeholder equals none of the usage names, so an input without channel names goes on to
    // its identifier.
    const QString first = input.channelNames.empty() ? QStringLiteral("UNKNOWN")
                                                     : QString::fromUtf8(input.channelNames.front().c_str());
    for (const MeshMapUsage candidate : usageNameOrder) {
        if (first.compare(QLatin1String(namesOf(candidate)->usageName), Qt::CaseInsensitive) == 0) {
            usage = candidate;
            return true;
        }
    }
    return meshMapUsageFromIdentifier(QString::fromUtf8(input.identifier.c_str()), usage);
}

// Works even when the package does not describe the input: the identifier alone is then tried as a
// mesh map identifier.
bool meshMapUsageOfPackageInput(
    const std::vector<const TavrelAir::InputDescBase*>& inputs, const QString& inputIdentifier, MeshMapUsage& usage)
{
    for (const TavrelAir::InputDescBase* input : inputs) {
        if (input && QString::fromUtf8(input->identifier.c_str()) == inputIdentifier) {
            // An image input settles the answer here, even when it is false.
            if (input->isImage())
                return meshMapUsageOfInput(*input, usage);
            // The first input with this identifier ends the search; one that is not an image
            // leaves the decision to the identifier.
            break;
        }
    }
    return meshMapUsageFromIdentifier(inputIdentifier, usage);
}

void addBlendingEntry(const Object& target, unsigned channelTypes, int blendingMode)
{
    Struct entry = target.context()->createStruct(PaintData::DataBlending::staticDescriptor()->name);
    entry.setPrimitive("blendingMode", Primitive(PaintData::EnumBase(blendingMode)));
    entry.setPrimitive("channelTypes", Primitive(uint32_t(channelTypes)));
    entry.setPrimitive("opacity", Primitive(1.0f));
    // Inserted at index 0, so entries end up in the reverse of the order in which they were added.
    Object(target).insertStruct("perChannelBlending", 0, entry);
}

// Adds to the entries already present and clears none, so calling it twice on one object doubles
// them.
void setDefaultBlending(const Object& object, bool single)
{
    QVX_RUN_LOGGED(channel(), {
        if (single) {
            // One entry with the mask 0 stands in place of the entries per channel. The return
            // below leaves only the lambda made by the macro.
            addBlendingEntry(object, 0, PaintData::DataBlendingMode_Normal);
            return;
        }
        addBlendingEntry(object, PaintData::DataChannelType_Height, PaintData::DataBlendingMode_LinearDodge);
        addBlendingEntry(object, PaintData::DataChannelType_Normal, PaintData::DataBlendingMode_NM_Oriented);
        addBlendingEntry(object, PaintData::DataChannelType_AO, PaintData::DataBlendingMode_Multiply);
        constexpr unsigned ownModes
            = PaintData::DataChannelType_Height | PaintData::DataChannelType_Normal | PaintData::DataChannelType_AO;
        for (int i = 0; i < PaintData::channelTypeCount; ++i) {
            // The three channels with their own mode were added above; skipping them here keeps it
            // to one entry per channel.
            const unsigned bit = 1u << i;
            if (!(bit & ownModes))
                addBlendingEntry(object, bit, PaintData::DataBlendingMode_Normal);
        }
    });
}

// Switches the layer and its mask on, then fills the blending list: the given mode for every
// channel, or the per-channel defaults without one. The steps are not undone on failure, so a
// logged error can leave the layer partly set up.
void initializeLayer(const Object& layer, std::optional<int> blendingMode)
{
    QVX_RUN_LOGGED(channel(), {
        Object target(layer);
        target.setPrimitive("enabled", Primitive(true));
        target.setPrimitive("enabledUVTileDefault", Primitive(true));
        target.setPrimitive("maskEnabled", Primitive(true));
        target.setPrimitive("maskInitial", Primitive(PaintData::EnumBase(PaintData::DataMaskInitial_All)));
        if (!blendingMode) {
            setDefaultBlending(layer, false);
            return;
        }
        for (int i = 0; i < PaintData::channelTypeCount; ++i)
            addBlendingEntry(layer, 1u << i, *blendingMode);
    });
}

// Levels that change nothing: input 0 to 1 maps to output 0 to 1 with gamma 1 and no clamping. The
// result is null when the object cannot be created.
Object createLevels(DataContext& context)
{
    Object levels;
    QVX_RUN_LOGGED(channel(), {
        levels = context.createObject(PaintData::DataLevels::staticDescriptor()->name);
        PaintData::DataLevels* values = levels.as<PaintData::DataLevels>();
        values->inputMinimum = PaintData::Float3(0.f, 0.f, 0.f);
        values->inputMaximum = PaintData::Float3(1.f, 1.f, 1.f);
        values->gamma = PaintData::Float3(1.f, 1.f, 1.f);
        values->outputMinimum = PaintData::Float3(0.f, 0.f, 0.f);
        values->outputMaximum = PaintData::Float3(1.f, 1.f, 1.f);
        values->clamp = PaintData::DataLevelsClamp_None;
    });
    return levels;
}

// Builds a free-standing struct that the caller has to insert. A DataException passes to the
// caller.
Struct createProceduralInput(
    DataContext& context, const TavrelAir::InputDescBase& color, const TavrelAir::InputDescBase* alpha, int channelType)
{
    Struct input = context.createStruct(PaintData::DataProceduralInput::staticDescriptor()->name);
    input.setPrimitive("identifier", Primitive(std::string(color.identifier.c_str(), color.identifier.size())));
    // A null alpha means the input has no separate alpha, and the member keeps its initial value.
    if (alpha)
        input.setPrimitive(
            "identifierAlpha", Primitive(std::string(alpha->identifier.c_str(), alpha->identifier.size())));
    input.setPrimitive("channelType", Primitive(PaintData::EnumBase(channelType)));
    return input;
}

// The counterpart of createProceduralInput, except that channelTypes is a mask, so one output can
// feed several channels.
Struct createProceduralOutput(
    DataContext& context, const TavrelAir::OutputDesc& color, const TavrelAir::OutputDesc& alpha, unsigned channelTypes)
{
    Struct output = context.createStruct(PaintData::DataProceduralOutput::staticDescriptor()->name);
    output.setPrimitive("identifier", Primitive(std::string(color.identifier.c_str(), color.identifier.size())));
    // Here alpha is a reference, so an empty identifier, not a null pointer, marks its absence.
    if (!alpha.identifier.empty())
        output.setPrimitive(
            "identifierAlpha", Primitive(std::string(alpha.identifier.c_str(), alpha.identifier.size())));
    output.setPrimitive("channelTypes", Primitive(uint32_t(channelTypes)));
    return output;
}

// Points the bitmap at the mesh map that the texture set holds for this usage. When the texture
// set gives no valid presenter the bitmap keeps its URL, and nothing is logged.
void bindBitmapToMeshMap(const Object& bitmap, const Object& textureSet, const MeshMapUsage& usage)
{
    QVX_RUN_LOGGED(channel(), {
        const MaterialPresenter material(textureSet);
        if (!material.isValid())
            return;
        Object(bitmap).setPrimitive("urlToBitmapRes", Primitive(material.meshMapUrl(usage).toUtf8().toStdString()));
    });
}

} // namespace Qvx
