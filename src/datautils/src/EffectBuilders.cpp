// The procedural effects of a layer: their instance, input structs and rebuild for another package, over the
// channel mapping of the package's graph against the stack.

#include "data/src/DataContext.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MeshMapReferences.h"
#include "datautils/src/ProceduralChannelMapping.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "datautils/src/SourceBuilders.h"
#include "tavrelair/src/GraphDesc.h"

#include <memory>

namespace Qvx {

namespace {

// The match of the referenced graph with the reference's stack; empty when the graph cannot be read.
EffectChannelMatch matchOf(const ProceduralResourceRef& ref)
{
    // Without a graph there is nothing to match, and the callers work with a default-constructed
    // match instead of an error.
    const std::optional<TavrelAir::GraphDesc> graph = proceduralGraphDescription(ref.resource());
    if (!graph)
        return EffectChannelMatch();
    return matchEffectChannels(ref.resource(), *graph, ref.stack());
}

} // namespace

// Inputs that match no channel become sources inside the procedural here, while the matched ones
// are left to createEffectInputs, which builds them for the effect itself. Both functions compute
// the match from the same reference, so their results belong together and must be installed as a
// pair.
Object createEffectProcedural(DataContext& context, const ProceduralResourceRef& ref)
{
    Object procedural = createProcedural(context, ref, 0);
    const EffectChannelMatch match = matchOf(ref);
    for (const EffectChannelMatch::InputPair& input : match.unmatchedInputs())
        procedural.appendObject("sourcesInputs", createInputsSource(context, *input.color, input.alpha));
    // A generic match has one output, written with channel type 0. A per-channel match writes one
    // output struct for each matched output, with the type found for it against the reference's
    // stack.
    if (match.kind() == EffectChannelMatch::Generic) {
        const EffectChannelMatch::OutputPair& output = match.genericOutput();
        procedural.appendStruct("outputs", createProceduralOutput(context, output.color, output.alpha, 0));
    } else if (match.kind() == EffectChannelMatch::PerChannel) {
        for (const EffectChannelMatch::OutputPair& output : match.channelOutputs())
            procedural.appendStruct("outputs",
                createProceduralOutput(
                    context, output.color, output.alpha, outputChannelType(output.color, ref.stack())));
    }
    return procedural;
}

// Mirrors the outputs of createEffectProcedural: one struct of type 0 for a generic match, one
// typed struct for each matched input of a per-channel match, and an empty list for any other
// kind.
QList<Struct> createEffectInputs(DataContext& context, const ProceduralResourceRef& ref)
{
    QList<Struct> inputs;
    const EffectChannelMatch match = matchOf(ref);
    if (match.kind() == EffectChannelMatch::Generic) {
        const EffectChannelMatch::InputPair& input = match.genericInput();
        inputs.append(createProceduralInput(context, *input.color, input.alpha, 0));
    } else if (match.kind() == EffectChannelMatch::PerChannel) {
        for (const EffectChannelMatch::InputPair& input : match.channelInputs())
            inputs.append(createProceduralInput(
                context, *input.color, input.alpha, static_cast<int>(inputChannelType(*input.color, ref.stack()))));
    }
    return inputs;
}

// Replaces the inputs, the channel types and the procedural of an effect, all derived from the
// same reference. They describe one graph together, so changing only some of them would leave the
// effect with inputs or channels of the former graph.
void setProceduralEffect(const Object& effect, const ProceduralResourceRef& reference, DataModifier* modifier)
{
    // Owns the modifier made when the caller passes none, and keeps it alive until the last edit
    // below. A caller that wants these edits in its own macro must pass its modifier.
    std::unique_ptr<DataModifier> temporary;
    if (!modifier) {
        temporary = std::make_unique<DataModifier>();
        modifier = temporary.get();
    }
    DataContext& context = *effect.context();
    // Counted once: inside an open macro the removals are only collected.
    const std::size_t count = effect.arraySize("inputs");
    // The old inputs are removed before the new ones are added, so that the list ends up with
    // those of the new graph only.
    for (std::size_t i = 0; i < count; ++i)
        modifier->removeStruct(effect, QStringLiteral("inputs"), -1);
    for (const Struct& input : createEffectInputs(context, reference))
        modifier->addStruct(effect, QStringLiteral("inputs"), -1, input);
    // The procedural is completed while still detached, mesh maps included, and then handed to the
    // modifier as a single change. Updating the maps after the last step would alter an object
    // already in the effect, outside the modifier.
    const Object procedural = createEffectProcedural(context, reference);
    const Object material = MaterialPresenter::findMaterial(reference.stack());
    // A stack that lies in no texture set has no material to take mesh maps from, so that step is
    // skipped.
    if (material.isValid())
        updateLayerMeshMaps(procedural, material);
    modifier->setPrimitive(
        effect, QStringLiteral("channelTypes"), Primitive(uint32_t(enabledOutputChannels(reference))));
    modifier->setObject(effect, QStringLiteral("procedural"), procedural);
}

// Creates the bare filter through the overload that takes a flag, then fills it as if its graph
// were being replaced, so new and rebuilt effects get their contents from the same code. No
// modifier is passed, so the filling uses a temporary one.
Object createProceduralFilter(DataContext& context, const ProceduralResourceRef& ref)
{
    const Object filter = createProceduralFilter(context, false);
    setProceduralEffect(filter, ref);
    return filter;
}

// Hands the builders and channel rules of this module to code that reaches them through hooks. The
// lambdas capture nothing, so they stay callable after this function returns.
void installProceduralBuilderHooks()
{
    ProceduralChannelMapping::Hooks mapping;
    mapping.inputChannelType
        = [](const TavrelAir::InputDescBase& input, const Object& stack) { return inputChannelType(input, stack); };
    mapping.outputChannelType
        = [](const TavrelAir::OutputDesc& output, const Object& stack) { return outputChannelType(output, stack); };
    ProceduralChannelMapping::setHooks(std::move(mapping));

    // Starts from the hooks now in place and replaces two of them, so that hooks set elsewhere
    // survive the write back.
    ResourceReplacementHooks hooks = resourceReplacementHooks();
    hooks.createProceduralSource = [](DataContext* context, AbstractResource* graph, const Object& stack, int mode) {
        const auto ref = ProceduralResourceRef::create(graph, stack);
        return createProceduralSource(*context, *ref, mode);
    };
    // Unlike the source hook this one takes no mode, since createEffectProcedural always builds
    // with mode 0.
    hooks.createProceduralEffect = [](DataContext* context, AbstractResource* graph, const Object& stack) {
        const auto ref = ProceduralResourceRef::create(graph, stack);
        return createProceduralFilter(*context, *ref);
    };
    setResourceReplacementHooks(std::move(hooks));
}

} // namespace Qvx
