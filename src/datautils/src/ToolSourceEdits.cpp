/*
 * Edits sources in place through plain setters, and inspects procedural sources through the
 * description of their graph. The graph paths share one sequence: resolve the resource from the
 * source's URL, take its read lock, fetch the description, then match an input source's first
 * identifier against the graph's inputs. Reducing a tool to one source needs no graph: it picks a
 * source by channel bits, simplifies it according to its type, and rebuilds the member with that
 * source alone.
 */
#include "datautils/src/ToolSourceEdits.h"

#include "data/src/DataContext.h"
#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/ResourceLookup.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/DataSources.h"
#include "resources/src/ResourceLockGuard.h"
#include "tavrelair/src/GraphDesc.h"

#include <optional>
#include <vector>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    return DataUtilsChannel::DataHelpers;
}

// The graph resource of a procedural source, found from its URL in the resource context of its procedural's
// data; a source without procedural raises "Null object access".
AbstractResource* graphOfSource(const Object& source)
{
    const SourcePresenter presenter(source);
    void* context = presenter.procedural().context()->userData();
    const IResourceLookup* lookup = resourceLookup();
    // No installed lookup, an unknown URL and a resource that is not a procedural graph all end
    // the same way for the callers: a null resource.
    AbstractResource* resource = lookup ? lookup->findResourceByUrl(presenter.resourceUrl(), context, 1) : nullptr;
    return isProceduralGraph(resource) ? resource : nullptr;
}

// The pointers are borrowed from the description, so the graph must outlive the returned vector.
std::vector<const TavrelAir::InputDescBase*> inputsOf(const TavrelAir::GraphDesc& graph)
{
    std::vector<const TavrelAir::InputDescBase*> inputs;
    for (const auto& input : graph.inputs)
        inputs.push_back(input.get());
    return inputs;
}

// The identifier of an input source's first input; none when it has no input.
std::optional<QString> firstInputIdentifier(const Object& inputsSource)
{
    if (inputsSource.arraySize("inputs") == 0)
        return std::nullopt;
    const PaintData::ByteArray identifier
        = inputsSource.getStructAt("inputs", 0).getPrimitive("identifier").stringValue();
    return QString::fromUtf8(identifier.data(), static_cast<int>(identifier.size()));
}

void reduceToFirstOutput(const Object& source)
{
    Object procedural = source.getObject("procedural");
    if (procedural.arraySize("outputs") == 0) {
        logDebugWarning(channel()) << "Procedural source pushed without outputs.";
        return;
    }
    // The first output is taken out before the array is cleared, then appended as its only
    // element.
    const Struct first = procedural.getStructAt("outputs", 0);
    procedural.clearArray("outputs");
    procedural.appendStruct("outputs", first);
}

void reduceToLuma(const Object& source)
{
    // This is a reference into the source's own data, so the assignment below changes the source
    // itself.
    PaintData::Float3& color = source.as<PaintData::DataSourceUniform>()->color;
    // The weights add up to 1, so a grey keeps its value: 0.5 in each component stays 0.5, while
    // pure red (1, 0, 0) becomes 0.299.
    const float luma = 0.299f * color.x() + 0.587f * color.y() + 0.114f * color.z();
    color = PaintData::Float3(luma, luma, luma);
}

} // namespace

bool reduceToSingleSource(const Object& tool)
{
    const ToolPresenter presenter(tool);
    const ObjectSlot slot = presenter.sourcesSlot();
    if (!slot.isValid())
        return true;
    // The handles are collected first because the choice walks them in both directions.
    std::vector<Object> sources;
    for (auto [it, end] = presenter.sources(); it != end; ++it)
        sources.push_back(*it);
    if (sources.empty())
        return false;
    const auto hasBit = [](const Object& source, uint32_t bit) {
        return source.isValid() && (source.getPrimitive("channelTypes").uint32Value() & bit) != 0;
    };
    Object chosen;
    // The bit is tested, not the whole mask, so a source for 0x81 also counts. The first match in
    // array order wins.
    for (const Object& source : sources) {
        if (hasBit(source, 0x1)) {
            chosen = source;
            break;
        }
    }
    // Walking backwards and stopping once something is chosen yields the last match. With masks
    // 0x2, 0x1000000 and 0x1000080, the third source is taken.
    for (auto it = sources.rbegin(); chosen.isNull() && it != sources.rend(); ++it) {
        if (hasBit(*it, 0x1000000))
            chosen = *it;
    }
    if (chosen.isNull())
        chosen = sources.front();
    // Type names are compared exactly; a source of any other type is kept as it is.
    if (chosen.typeName() == PaintData::DataSourceProcedural::staticDescriptor()->name)
        reduceToFirstOutput(chosen);
    else if (chosen.typeName() == PaintData::DataSourceUniform::staticDescriptor()->name)
        reduceToLuma(chosen);
    Object owner = slot.owner();
    const std::string member = slot.memberName().toStdString();
    // The chosen source is held by its handle while the member is emptied, then goes back as the
    // only element.
    owner.clearArray(member);
    owner.appendObject(member, chosen);
    return true;
}

void bindMeshMapInputs(const Object& source, const Object& material)
{
    QVX_RUN_LOGGED(channel(), {
        AbstractResource* resource = graphOfSource(source);
        const ResourceLockGuard guard(ResourceLockGuard::Read, resource);
        const std::optional<TavrelAir::GraphDesc> graph = proceduralGraphDescription(resource);
        if (!graph)
            return;
        const auto inputs = inputsOf(*graph);
        const MaterialPresenter textureSet(material);
        for (auto [it, end] = SourcePresenter(source).sourcesInputs(); it != end; ++it) {
            Object inputsSource = *it;
            const std::optional<QString> identifier = firstInputIdentifier(inputsSource);
            // An input source without inputs ends the whole walk, but bindings made for earlier
            // ones stay.
            if (!identifier)
                return;
            MeshMapUsage usage;
            // An input that is no mesh map is skipped and the walk goes on.
            if (!meshMapUsageOfPackageInput(inputs, *identifier, usage))
                continue;
            // When the texture set has no map for this usage, the input keeps the source it had.
            if (AbstractResource* map = textureSet.meshMapResource(usage))
                inputsSource.setObject("source", createSourceForResource(*inputsSource.context(), map));
        }
    });
}

bool usesMeshMapInput(const Object& tool)
{
    return QVX_READ_OR(channel(), false, [&] {
        for (auto [it, end] = ToolPresenter(tool).sources(); it != end; ++it) {
            const Object source = *it;
            const SourcePresenter presenter(source);
            if (presenter.sourceType() != SourcePresenter::ProceduralSource)
                continue;
            for (auto [input, inputsEnd] = presenter.sourcesInputs(); input != inputsEnd; ++input) {
                // The cheap checks come first, so the graph is looked up, locked and described
                // only for inputs fed by a bitmap.
                const Object fed = input->getObject("source");
                if (fed.isNull() || fed.typeName() != PaintData::DataSourceBitmap::staticDescriptor()->name)
                    continue;
                const std::optional<QString> identifier = firstInputIdentifier(*input);
                // Unlike in the binding walk, an input source without inputs is passed over and
                // later ones are still examined.
                if (!identifier)
                    continue;
                AbstractResource* resource = graphOfSource(source);
                // The lock is taken anew for each candidate input and released at the end of its
                // iteration.
                const ResourceLockGuard guard(ResourceLockGuard::Read, resource);
                const std::optional<TavrelAir::GraphDesc> graph = proceduralGraphDescription(resource);
                MeshMapUsage usage;
                if (graph && meshMapUsageOfPackageInput(inputsOf(*graph), *identifier, usage))
                    return true;
            }
        }
        return false;
    }());
}

} // namespace Qvx
