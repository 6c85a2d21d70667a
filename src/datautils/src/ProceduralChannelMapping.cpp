/*
 * Sorts the image inputs and outputs of a procedural graph into one generic pair, per-channel
 * pairs and leftovers, then judges from the sorted lists whether the graph can act as a filter.
 * The main constructor splits entries into colour and alpha by name suffix, joins each colour with
 * its companion and hands the pair to the Impl_ helpers, which ask the hooks what channel it
 * feeds. The hooks sit in one mutex-guarded table shared by the process. kind, isValid and errors
 * work out their answer from the filled lists on each call.
 */
#include "datautils/src/ProceduralChannelMapping.h"

#include "log/src/LogManager.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"

#include <QMutex>
#include <QMutexLocker>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("Tavrel Effect Presenter");
const QString kAlphaSuffix = QStringLiteral("_alpha");

struct HookTable
{
    QMutex mutex;
    ProceduralChannelMapping::Hooks hooks;
};

HookTable& hookTable()
{
    // Built on first use, so a caller that runs during static initialisation still finds a
    // constructed mutex.
    static HookTable table;
    return table;
}

// Returns a copy, so the hooks run after the mutex is released. Calling them under the lock would
// deadlock if a hook came back here, since QMutex is not recursive.
ProceduralChannelMapping::Hooks currentHooks()
{
    HookTable& table = hookTable();
    QMutexLocker locker(&table.mutex);
    return table.hooks;
}

QString text(const TavrelAir::string& value)
{
    return QString::fromUtf8(value.data(), int(value.size()));
}

// The names an input can be matched by. The identifier always comes last; image inputs put their
// default channel name before it. With the suffix, "height" becomes "height_alpha", the name its
// companion must carry.
QStringList namesOf(const TavrelAir::InputDescBase& input, bool withAlphaSuffix = false)
{
    QStringList names;
    if (input.isImage())
        names << text(input.defaultChannelName());
    names << text(input.identifier);
    if (withAlphaSuffix) {
        for (QString& name : names)
            name += kAlphaSuffix;
    }
    return names;
}

QStringList namesOf(const TavrelAir::OutputDesc& output, bool withAlphaSuffix = false)
{
    QStringList names { text(output.defaultChannelName()), text(output.identifier) };
    if (withAlphaSuffix) {
        for (QString& name : names)
            name += kAlphaSuffix;
    }
    return names;
}

// One suffixed name is enough: an entry whose identifier ends in "_Alpha" counts as alpha whatever
// its channel name says.
bool anyEndsWithAlpha(const QStringList& names)
{
    for (const QString& name : names) {
        if (name.endsWith(kAlphaSuffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// True when the lists share a name, ignoring case; position does not matter, so a channel name may
// match an identifier.
bool anyEquals(const QStringList& names, const QStringList& others)
{
    for (const QString& name : names) {
        if (others.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool startsWithMesh(const TavrelAir::string& value, const char* prefix)
{
    return text(value).startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

struct ProceduralChannelMapping::Impl_
{
    const AbstractResource* resource = nullptr;
    bool hasGraph = false;
    // Held for the life of the mapping because the input pointers below refer to entries reached
    // through it. Moving the mapping hands over the Impl_ itself, so they stay valid.
    TavrelAir::GraphDesc graph;
    InputPair genericInput;
    QList<InputPair> channelInputs;
    // Inputs that feed no known channel. They do not influence kind or errors.
    QList<InputPair> unmatchedInputs;
    // An empty colour identifier means that no generic output was found; OutputPair holds copies,
    // so there is no pointer to test.
    OutputPair genericOutput;
    QList<OutputPair> channelOutputs;
    QList<const TavrelAir::InputDescBase*> parameterInputs;

    void addInput(const InputPair& pair, const Object& stack, const Hooks& hooks);
    void addOutput(const OutputPair& pair, const Object& stack, const Hooks& hooks);
};

// Replaces the whole set at once; a hook left empty in the argument becomes unset. A mapping under
// construction keeps the channel hooks it already copied.
void ProceduralChannelMapping::setHooks(Hooks hooks)
{
    HookTable& table = hookTable();
    QMutexLocker locker(&table.mutex);
    table.hooks = std::move(hooks);
}

// An installed hook decides alone. The fallback ignores case and tests two different prefixes:
// identifier "Mesh_normal" gives 1, while "meshes" gives 0 unless the channel name starts with
// "mesh".
int ProceduralChannelMapping::meshDataInputKind(const TavrelAir::InputDescBase& input)
{
    const Hooks hooks = currentHooks();
    if (hooks.meshDataInputKind)
        return hooks.meshDataInputKind(input);
    return startsWithMesh(input.defaultChannelName(), "mesh") || startsWithMesh(input.identifier, "mesh_") ? 1 : 0;
}

// Files one colour input with its optional alpha. Mesh-data inputs are dropped first, so they
// never count as generic or channel inputs.
void ProceduralChannelMapping::Impl_::addInput(const InputPair& pair, const Object& stack, const Hooks& hooks)
{
    if (ProceduralChannelMapping::meshDataInputKind(*pair.color) != 0)
        return;
    const bool named = namesOf(*pair.color).contains(QStringLiteral("input"), Qt::CaseInsensitive);
    // Only the first input named "input" becomes generic; a later one is classified by channel
    // type like the rest. Without a hook the type is 0 and the pair ends up unmatched.
    if (!named || genericInput.color) {
        const uint32_t type = hooks.inputChannelType ? hooks.inputChannelType(*pair.color, stack) : 0;
        (type != 0 ? channelInputs : unmatchedInputs).append(pair);
        return;
    }
    genericInput = pair;
}

// Tries the generic slot first, then the channel type. Unlike an input, an output that fits
// neither is logged and dropped.
void ProceduralChannelMapping::Impl_::addOutput(const OutputPair& pair, const Object& stack, const Hooks& hooks)
{
    const QStringList names = namesOf(pair.color);
    if (names.contains(QStringLiteral("output"), Qt::CaseInsensitive) && genericOutput.color.identifier.empty()) {
        genericOutput = pair;
        return;
    }
    if (hooks.outputChannelType && hooks.outputChannelType(pair.color, stack) != 0) {
        channelOutputs.append(pair);
        return;
    }
    // The last name is the identifier, by the order namesOf keeps.
    logWarning(kChannel, QStringLiteral("Output %1 was not recognized").arg(names.last()));
}

ProceduralChannelMapping::ProceduralChannelMapping()
    : impl_(std::make_unique<Impl_>())
{
}

ProceduralChannelMapping::ProceduralChannelMapping(
    const AbstractResource* resource, const TavrelAir::GraphDesc& graph, const Object& stack)
    : impl_(std::make_unique<Impl_>())
{
    impl_->resource = resource;
    impl_->hasGraph = true;
    impl_->graph = graph;
    const Hooks hooks = currentHooks();

    // Both lists keep the graph's order, which decides which "input" takes the generic slot and
    // which alpha is tried first.
    std::vector<const TavrelAir::InputDescBase*> colorInputs, alphaInputs;
    for (const auto& input : impl_->graph.inputs) {
        if (!input)
            continue;
        if (!input->isImage())
            impl_->parameterInputs.append(input.get());
        else
            (anyEndsWithAlpha(namesOf(*input)) ? alphaInputs : colorInputs).push_back(input.get());
    }
    for (const TavrelAir::InputDescBase* color : colorInputs) {
        InputPair pair { color, nullptr };
        // A colour "height" looks for "height_alpha" among the names of the remaining alpha
        // inputs.
        const QStringList wanted = namesOf(*color, true);
        for (auto it = alphaInputs.begin(); it != alphaInputs.end(); ++it) {
            if (anyEquals(namesOf(**it), wanted)) {
                pair.alpha = *it;
                // Removing the match lets an alpha serve one colour only, and leaves just the
                // unpaired ones for the warning below. The erase invalidates the iterator, so the
                // loop must end here.
                alphaInputs.erase(it);
                break;
            }
        }
        impl_->addInput(pair, stack, hooks);
    }
    for (const TavrelAir::InputDescBase* alone : alphaInputs)
        logWarning(kChannel, QStringLiteral("Input %1 has no corresponding channel").arg(text(alone->identifier)));

    std::vector<const TavrelAir::OutputDesc*> colorOutputs, alphaOutputs;
    for (const TavrelAir::OutputDesc& output : impl_->graph.outputs) {
        // Outputs of other types take no part and raise no warning.
        if (output.type != 5)
            continue;
        (anyEndsWithAlpha(namesOf(output)) ? alphaOutputs : colorOutputs).push_back(&output);
    }
    for (const TavrelAir::OutputDesc* color : colorOutputs) {
        OutputPair pair { *color, TavrelAir::OutputDesc() };
        // Readers recognise a missing alpha by its empty identifier, so it is cleared whatever a
        // default description holds.
        pair.alpha.identifier.clear();
        const QStringList wanted = namesOf(*color, true);
        for (auto it = alphaOutputs.begin(); it != alphaOutputs.end(); ++it) {
            if (anyEquals(namesOf(**it), wanted)) {
                pair.alpha = **it;
                alphaOutputs.erase(it);
                break;
            }
        }
        impl_->addOutput(pair, stack, hooks);
    }
    for (const TavrelAir::OutputDesc* alone : alphaOutputs)
        logWarning(kChannel, QStringLiteral("Output %1 has no corresponding channel").arg(text(alone->identifier)));
}

ProceduralChannelMapping::ProceduralChannelMapping(const ResourceTavrel* resource, const Object& stack)
    : ProceduralChannelMapping()
{
    if (!resource)
        return;
    // The copy is taken inside the inner scope and the lock is released at its end, so matching
    // and the hooks run without holding the resource.
    TavrelAir::GraphDesc graph;
    {
        // The guard locks and loads; the description is only read.
        ResourceLockGuard guard(ResourceLockGuard::Read, const_cast<ResourceTavrel*>(resource));
        graph = resource->graphDesc();
    }
    *this = ProceduralChannelMapping(resource, graph, stack);
}

// Defaulted here, where Impl_ is complete; unique_ptr could not delete the incomplete type in the
// header. A moved-from mapping has no Impl_, so it may only be destroyed or assigned to.
ProceduralChannelMapping::~ProceduralChannelMapping() = default;
ProceduralChannelMapping::ProceduralChannelMapping(ProceduralChannelMapping&&) noexcept = default;
ProceduralChannelMapping& ProceduralChannelMapping::operator=(ProceduralChannelMapping&&) noexcept = default;

// Generic and channel entries must not mix, on either side. A generic input and output plus one
// channel input is Invalid, as is a channel input without a channel output.
ProceduralChannelMapping::Kind ProceduralChannelMapping::kind() const
{
    const bool genericIn = impl_->genericInput.color != nullptr;
    const bool genericOut = !impl_->genericOutput.color.identifier.empty();
    const bool channelIn = !impl_->channelInputs.isEmpty();
    const bool channelOut = !impl_->channelOutputs.isEmpty();
    if (genericIn && genericOut && !channelIn && !channelOut)
        return Generic;
    if (channelIn && channelOut && !genericIn && !genericOut)
        return PerChannel;
    return Invalid;
}

bool ProceduralChannelMapping::isValid() const
{
    return impl_->hasGraph && kind() != Invalid;
}

// Gives at least one message exactly when kind is Invalid. A generic input with only channel
// outputs yields the first message alone; an empty mapping yields both "no input defined" and "no
// output defined".
QStringList ProceduralChannelMapping::errors() const
{
    const bool genericIn = impl_->genericInput.color != nullptr;
    const bool genericOut = !impl_->genericOutput.color.identifier.empty();
    QStringList out;
    if (genericIn && !genericOut)
        out << QStringLiteral("generic input is defined and output doesn't match");
    else if (genericOut && !genericIn)
        out << QStringLiteral("generic output is defined and input doesn't match");
    if (genericIn && !impl_->channelInputs.isEmpty())
        out << QStringLiteral("generic and channel inputs are defined");
    if (genericOut && !impl_->channelOutputs.isEmpty())
        out << QStringLiteral("generic and channel outputs are defined");
    if (!genericIn && !genericOut) {
        if (impl_->channelInputs.isEmpty())
            out << QStringLiteral("no input defined");
        if (impl_->channelOutputs.isEmpty())
            out << QStringLiteral("no output defined");
    }
    return out;
}

const AbstractResource* ProceduralChannelMapping::resource() const
{
    return impl_->resource;
}

bool ProceduralChannelMapping::hasGraph() const
{
    return impl_->hasGraph;
}

const ProceduralChannelMapping::InputPair& ProceduralChannelMapping::genericInput() const
{
    return impl_->genericInput;
}

const ProceduralChannelMapping::OutputPair& ProceduralChannelMapping::genericOutput() const
{
    return impl_->genericOutput;
}

const QList<ProceduralChannelMapping::InputPair>& ProceduralChannelMapping::channelInputs() const
{
    return impl_->channelInputs;
}

const QList<ProceduralChannelMapping::OutputPair>& ProceduralChannelMapping::channelOutputs() const
{
    return impl_->channelOutputs;
}

const QList<ProceduralChannelMapping::InputPair>& ProceduralChannelMapping::unmatchedInputs() const
{
    return impl_->unmatchedInputs;
}

const QList<const TavrelAir::InputDescBase*>& ProceduralChannelMapping::parameterInputs() const
{
    return impl_->parameterInputs;
}

} // namespace Qvx
