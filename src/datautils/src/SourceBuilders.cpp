/*
 * Builds the data objects that describe a source: bitmap, uniform, procedural, procedural input
 * and reference. createSourceForResource picks the builder from the resource's class. For a graph,
 * createProceduralSource calls createProcedural, which reads the graph description under a read
 * lock and turns inputs into tweaks or inputs sources and outputs into output structs, then
 * narrows the channels to the enabled ones. Some builders run their steps in a logged block and
 * return what they have, while others let exceptions reach the caller, so check which kind you
 * call.
 */
#include "datautils/src/SourceBuilders.h"

#include "data/src/DataContext.h"
#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataTweaks.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/MeshDataInputKind.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/InputDescNumerical.h"
#include "tavrelair/src/InputDescString.h"

#include <optional>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    return DataUtilsChannel::DataHelpers;
}

// Used whenever a graph gives no usable count of its own, and also when the graph is not loaded.
constexpr uint32_t defaultStampCycleCount = 16;

// Copies by pointer and size, so the identifier does not depend on a terminating zero.
template <typename Desc> std::string identifierOf(const Desc& desc)
{
    return std::string(desc.identifier.c_str(), desc.identifier.size());
}

// Gives null when the description is not numerical with exactly this T. The pointer leads into the
// input and is valid only as long as the input is.
template <typename T> const T* defaultOf(const TavrelAir::InputDescBase& input)
{
    const auto* numerical = dynamic_cast<const TavrelAir::InputDescNumerical<T>*>(&input);
    return numerical ? &numerical->defaultValue : nullptr;
}

// Copies component by component. Value must have at least Vector::size components, which nothing
// here checks.
template <typename Vector, typename Value> Value toValue(const Vector& vector)
{
    Value value;
    for (int i = 0; i < Vector::size; ++i)
        value[i] = vector[i];
    return value;
}

// The tweak class and default value of an input's type code; none for image inputs and unknown codes, and for
// a description whose default is not of its type code.
std::optional<std::pair<const char*, Primitive>> tweakOfInput(const TavrelAir::InputDescBase& input)
{
    using namespace TavrelAir::Math;
    using Result = std::optional<std::pair<const char*, Primitive>>;
    // The pointer from defaultOf carries the type check: null means the description does not match
    // its type code, and no tweak is offered then.
    const auto numerical = [&](const char* className, const auto* value, auto convert) -> Result {
        if (!value)
            return std::nullopt;
        return std::make_pair(className, Primitive(convert(*value)));
    };
    const auto same = [](const auto& v) { return v; };
    switch (input.type) {
    case 0:
        return numerical("DataTweakFloat", defaultOf<float>(input), same);
    case 1:
        return numerical("DataTweakFloat2", defaultOf<Vector2<float>>(input),
            [](const auto& v) { return toValue<Vector2<float>, PaintData::Float2>(v); });
    case 2:
        return numerical("DataTweakFloat3", defaultOf<Vector3<float>>(input),
            [](const auto& v) { return toValue<Vector3<float>, PaintData::Float3>(v); });
    case 3:
        return numerical("DataTweakFloat4", defaultOf<Vector4<float>>(input),
            [](const auto& v) { return toValue<Vector4<float>, PaintData::Float4>(v); });
    case 4:
        return numerical("DataTweakInt", defaultOf<int>(input), [](int v) { return int32_t(v); });
    case 6: {
        const auto* text = dynamic_cast<const TavrelAir::InputDescString*>(&input);
        // The type code alone is not relied on; the description must really be a string input for
        // its default to be read.
        if (!text)
            return std::nullopt;
        return std::make_pair("DataTweakByteArray",
            Primitive(PaintData::ByteArray(text->defaultValue.c_str(), text->defaultValue.size())));
    }
    case 8:
        return numerical("DataTweakInt2", defaultOf<Vector2<int>>(input),
            [](const auto& v) { return toValue<Vector2<int>, PaintData::Int2>(v); });
    case 9:
        return numerical("DataTweakInt3", defaultOf<Vector3<int>>(input),
            [](const auto& v) { return toValue<Vector3<int>, PaintData::Int3>(v); });
    case 10:
        return numerical("DataTweakInt4", defaultOf<Vector4<int>>(input),
            [](const auto& v) { return toValue<Vector4<int>, PaintData::Int4>(v); });
    default:
        return std::nullopt;
    }
}

// Returns the first input with this identifier, or null. The pointer leads into the graph's own
// input list, so the graph must outlive its use.
const TavrelAir::InputDescBase* findInput(const TavrelAir::GraphDesc& graph, const char* identifier)
{
    for (const auto& input : graph.inputs) {
        if (input && input->identifier == identifier)
            return input.get();
    }
    return nullptr;
}

// The default of an integer "stampCycleCount" input in a graph that also has "stampIndex", else 16.
uint32_t stampCycleCount(const TavrelAir::GraphDesc& graph)
{
    const TavrelAir::InputDescBase* count = findInput(graph, "stampCycleCount");
    if (!findInput(graph, "stampIndex") || !count || count->type != 4)
        return defaultStampCycleCount;
    const int* value = defaultOf<int>(*count);
    return value ? static_cast<uint32_t>(*value) : defaultStampCycleCount;
}

} // namespace

Object createBitmapSource(DataContext& context, const std::string& url)
{
    // Declared outside the logged block so that it can be returned after a failure; the caller may
    // then get an invalid or partly filled object.
    Object source;
    QVX_RUN_LOGGED(channel(), {
        source = context.createObject(PaintData::DataSourceBitmap::staticDescriptor()->name);
        const Object bitmap = context.createObject(PaintData::DataBitmap::staticDescriptor()->name);
        source.setObject("bitmap", bitmap);
        source.as<PaintData::DataSourceBitmap>()->opacity = 1.0f;
        bitmap.as<PaintData::DataBitmap>()->urlToBitmapRes = url;
    });
    return source;
}

// Unlike the overload taking three floats, this one has no logged block, so an exception from any
// step reaches the caller.
Object createUniformSource(DataContext& context, const UniformValue& key)
{
    Object source = context.createObject(PaintData::DataSourceUniform::staticDescriptor()->name);
    source.setPrimitive("channelTypes", Primitive(static_cast<uint32_t>(key.channelTypes())));
    source.setPrimitive("color", Primitive(defaultUniformColor(key)));
    source.setPrimitive("opacity", Primitive(1.0f));
    return source;
}

Object createUniformSource(DataContext& context, float red, float green, float blue)
{
    Object source;
    // The channel mask is written as 0: the source carries a colour but names no channels.
    // createInputsSource uses it in this form to feed graph inputs.
    QVX_RUN_LOGGED(channel(), {
        source = context.createObject(PaintData::DataSourceUniform::staticDescriptor()->name);
        source.setPrimitive("channelTypes", Primitive(uint32_t(0)));
        source.setPrimitive("color", Primitive(PaintData::Float3(red, green, blue)));
        source.setPrimitive("opacity", Primitive(1.0f));
    });
    return source;
}

// A null resource, or one that is neither an image nor a procedural graph, gives an invalid
// object, so callers have to test the result.
Object createSourceForResource(DataContext& context, AbstractResource* resource)
{
    if (!resource)
        return Object();
    if (qobject_cast<ResourceImage*>(resource))
        return createBitmapSource(context, resource->resourceUrl().toStdString());
    if (isProceduralGraph(resource)) {
        // The reference is made with an empty object for its stack, and mode 0 leaves the outputs'
        // channels unassigned by createProcedural.
        const auto ref = ProceduralResourceRef::create(resource, Object());
        return createProceduralSource(context, *ref, 0);
    }
    return Object();
}

// Tweaks are made whatever the flags say. MakeInputSources adds sources for the image inputs and
// MakeOutputs adds the outputs; AssignOutputChannels has an effect only together with MakeOutputs.
// Exceptions are not caught here.
Object createProcedural(DataContext& context, const ProceduralResourceRef& ref, int flags)
{
    // Callers always hold a graph; a pair without one is refused rather than followed.
    if (!ref.resource())
        throw DataException("Null object access");
    Object procedural = context.createObject(PaintData::DataProcedural::staticDescriptor()->name);
    procedural.setPrimitive(
        "urlToTvsRes", Primitive(ref.resource()->resourceUrl().absolute().toString().toUtf8().toStdString()));
    // Held until the function returns, so the resource stays read-locked while the inputs and
    // outputs are converted. createProceduralSource takes its own read lock only after this call
    // has ended, so the two do not nest.
    const ResourceLockGuard guard(ResourceLockGuard::Read, ref.resource());
    // A resource without a description counts as an empty graph: the result then has its URL but
    // no tweaks, input sources or outputs.
    const TavrelAir::GraphDesc graph = proceduralGraphDescription(ref.resource()).value_or(TavrelAir::GraphDesc());
    for (const auto& input : graph.inputs) {
        if (!input)
            continue;
        if (input->isNumerical() || input->isString()) {
            const Object tweak = createTweakForInput(context, *input);
            // Inputs whose type code has no tweak class come back as an invalid object and are
            // left out.
            if (tweak.isValid())
                procedural.appendObject("tweaks", tweak);
        } else if ((flags & MakeInputSources) && !meshDataInputKind(*input).first) {
            // Inputs that meshDataInputKind recognises do not get here, so they receive neither a
            // tweak nor a source.
            procedural.appendObject("sourcesInputs", createInputsSource(context, *input, nullptr));
        }
    }
    // Leaving here also skips the alpha identifier and the mono channel index, which are written
    // only along with the outputs.
    if (!(flags & MakeOutputs))
        return procedural;
    const bool assignChannels = (flags & AssignOutputChannels) != 0;
    unsigned used = 0;
    int baseIndex = -1;
    int diffuseIndex = -1;
    // Counts the entries appended so far, not the graph's outputs, because outputs of another type
    // are skipped. If the first graph output is skipped and the third is the base one, baseIndex
    // becomes 1, its position in the "outputs" array.
    int appended = 0;
    for (const TavrelAir::OutputDesc& output : graph.outputs) {
        if (output.type != 5)
            continue;
        Struct entry = context.createStruct(PaintData::DataProceduralOutput::staticDescriptor()->name);
        entry.setPrimitive("identifier", Primitive(identifierOf(output)));
        const unsigned type = outputChannelType(output, ref.stack());
        if (assignChannels) {
            // Each channel goes to the first output that claims it.
            const bool free = type != 0 && (type & used) == 0;
            // Claims are all or nothing. Outputs of types 0x1, 0x1 and 0x2 get 0x1, 0 and 0x2; an
            // output of type 0x3 coming after 0x1 gets 0, since one of its bits is taken. A
            // refused output is still appended.
            entry.setPrimitive("channelTypes", Primitive(uint32_t(free ? type : 0u)));
            if (free)
                used |= type;
        }
        if (type == 0x1)
            baseIndex = appended;
        else if (type == 0x1000000)
            diffuseIndex = appended;
        procedural.appendStruct("outputs", entry);
        ++appended;
    }
    procedural.setPrimitive("outputIdentifierAlpha", Primitive(std::string("channels_Alpha")));
    // The base output is preferred, then the diffuse one, then index 0. With no base output and
    // the diffuse one at position 2, the result is 2. Index 0 is also written when no output was
    // appended.
    const int mono = baseIndex >= 0 ? baseIndex : (diffuseIndex >= 0 ? diffuseIndex : 0);
    procedural.setPrimitive("monoChannelOutputIndex", Primitive(static_cast<uint32_t>(mono)));
    return procedural;
}

// Only materialMode 1 has createProcedural share out the channels among the outputs; any other
// value leaves that step out. A reference without a resource makes createProcedural throw before
// anything else is read from it.
Object createProceduralSource(DataContext& context, const ProceduralResourceRef& ref, const int& materialMode)
{
    Object source = context.createObject(PaintData::DataSourceProcedural::staticDescriptor()->name);
    const int flags = materialMode == 1 ? (MakeInputSources | MakeOutputs | AssignOutputChannels)
                                        : (MakeInputSources | MakeOutputs);
    const Object procedural = createProcedural(context, ref, flags);
    source.setObject("procedural", procedural);
    const unsigned enabled = enabledOutputChannels(ref);
    const std::size_t outputs = procedural.arraySize("outputs");
    for (std::size_t i = 0; i < outputs; ++i) {
        Struct output = procedural.getStructAt("outputs", static_cast<int32_t>(i));
        // Keeps only the channels that are both assigned and enabled: an output with 0x3 where 0x1
        // is enabled ends up with 0x1, and one with no enabled channel ends up with 0 but stays in
        // the list.
        output.setPrimitive(
            "channelTypes", Primitive(uint32_t(output.getPrimitive("channelTypes").uint32Value() & enabled)));
    }
    // Worked out from the outputs, so it has to follow the masking loop; computed earlier, it
    // could include channels that the loop has just removed.
    source.setPrimitive("channelTypes", Primitive(uint32_t(proceduralOutputsChannelTypes(procedural))));
    source.setPrimitive("opacity", Primitive(1.0f));
    uint32_t cycles = defaultStampCycleCount;
    {
        // The lock covers only the reading of the graph and is released before the remaining
        // members are written. An unloaded resource, or one without a description, keeps the
        // default count.
        const ResourceLockGuard guard(ResourceLockGuard::Read, ref.resource());
        if (ref.resource() && ref.resource()->isLoaded()) {
            if (const auto graph = proceduralGraphDescription(ref.resource()))
                cycles = stampCycleCount(*graph);
        }
    }
    source.setPrimitive("stampCycleCount", Primitive(cycles));
    source.setPrimitive("mode", Primitive(PaintData::EnumBase(PaintData::DataSourceMode_UNKNOWN)));
    return source;
}

// alphaInput may be null. When it is given, both inputs must be images; otherwise the result is an
// invalid object.
Object createInputsSource(
    DataContext& context, const TavrelAir::InputDescBase& input, const TavrelAir::InputDescBase* alphaInput)
{
    if (!input.isImage() || (alphaInput && !alphaInput->isImage()))
        return Object();
    // Lives outside the logged block, so a failure halfway can return an object that has its input
    // entry but no source yet.
    Object inputsSource;
    QVX_RUN_LOGGED(channel(), {
        const Struct entry = createProceduralInput(context, input, alphaInput, 0);
        inputsSource = context.createObject(PaintData::DataProceduralInputsSource::staticDescriptor()->name);
        inputsSource.appendStruct("inputs", entry);
        Object source;
        MeshMapUsage usage;
        if (meshMapUsageOfInput(input, usage)) {
            // A mesh map usage takes precedence over a default colour. usage has no initial value
            // and is read only after the test has succeeded.
            source = createBitmapSource(context, meshMapAliasUrl(usage).toUtf8().toStdString());
        } else if (const std::optional<PaintData::Float3> color = parseDefaultColor(input)) {
            // The default colour from the description comes second, and its three components are
            // passed on unchanged.
            source = createUniformSource(context, color->x(), color->y(), color->z());
        } else {
            // Last resort: an input with neither a mesh map usage nor a readable default colour is
            // fed plain white.
            source = createUniformSource(context, 1.f, 1.f, 1.f);
        }
        inputsSource.setObject("source", source);
    });
    return inputsSource;
}

// Gives an invalid object for image inputs and for inputs that tweakOfInput does not support.
// createProcedural depends on this to leave them out.
Object createTweakForInput(DataContext& context, const TavrelAir::InputDescBase& input)
{
    if (input.isImage())
        return Object();
    const auto tweakKind = tweakOfInput(input);
    if (!tweakKind)
        return Object();
    // The class name and the value come from the same pair, so the value written below has the
    // type that belongs to the tweak class.
    Object tweak = context.createObject(tweakKind->first);
    tweak.setPrimitive("value", tweakKind->second);
    tweak.setPrimitive("identifier", Primitive(identifierOf(input)));
    return tweak;
}

Object createTweakForValue(DataContext& context, const ParticleAttribute& attribute)
{
    return createParticleTweak(&context, attribute);
}

// The referenced object is stored by its uid as a weak reference, so the new source does not own
// it. The channel mask is taken from the referenced object's stack once, at creation; nothing here
// updates it later.
Object createReferenceSource(DataContext& context, const Object& referenced)
{
    Object source;
    QVX_RUN_LOGGED(channel(), {
        source = context.createObject(PaintData::DataSourceReference::staticDescriptor()->name);
        const MaterialStackPresenter stack(MaterialStackPresenter::findStack(referenced));
        source.setPrimitive("channelTypes", Primitive(static_cast<uint32_t>(stack.channelTypes())));
        source.setPrimitive("opacity", Primitive(1.0f));
        const Object reference = context.createObject(PaintData::DataReference::staticDescriptor()->name);
        Object(reference).setPrimitive("source", Primitive(PaintData::DataWeakRefBase(referenced.uid())));
        source.setObject("reference", reference);
        source.setObject("levels", createLevels(context));
        source.setPrimitive("alphaMatte", Primitive(PaintData::EnumBase(PaintData::DataAlphaMatte_Passthru)));
    });
    return source;
}

// Expects a source with the layout createReferenceSource builds, where "reference" holds the
// target under "source". A binding is added only if the target is outside a mask and channelTypes
// is 0; in other cases the reference is left as it is. The new binding goes in at index 0, ahead
// of those already there.
void addReferenceBinding(const Object& referenceSource, unsigned channelTypes)
{
    QVX_RUN_LOGGED(channel(), {
        Object reference = referenceSource.getObject("reference");
        const Object target = reference.getObject("source");
        if (isInMask(target) || channelTypes != 0)
            return;
        Struct binding = reference.context()->createStruct(PaintData::DataReferenceBinding::staticDescriptor()->name);
        binding.setPrimitive("source", Primitive(PaintData::EnumBase(1)));
        binding.setPrimitive("output", Primitive(PaintData::EnumBase(0)));
        reference.insertStruct("bindings", 0, binding);
    });
}

} // namespace Qvx
