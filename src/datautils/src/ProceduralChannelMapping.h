#pragma once

#include "data/src/Object.h"
#include "tavrelair/src/GraphDesc.h"

#include <QList>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace Qvx {

class AbstractResource;
class ResourceTavrel;

// How the image inputs and outputs of one procedural graph meet the channels of a layer stack: each colour
// input or output with its "_alpha" companion, the generic "input"/"output" pair, the rest by the channel
// type they feed. Decides whether the graph can serve as a filter effect (Generic or PerChannel).
//
// Built in one go on the calling thread (the GUI thread) from a copy of the graph's description, taken by the
// caller under the resource's read lock; it follows no later change. The classifying calls come through
// process-wide hooks installed at start-up.
class ProceduralChannelMapping
{
public:
    enum Kind
    {
        Invalid = 0,
        Generic = 1,
        PerChannel = 2,
    };

    struct InputPair
    {
        const TavrelAir::InputDescBase* color = nullptr;
        const TavrelAir::InputDescBase* alpha = nullptr;
    };
    struct OutputPair
    {
        TavrelAir::OutputDesc color;
        TavrelAir::OutputDesc alpha; // empty identifier when there is none
    };

    // What the mapping asks of the layer-stack and procedural layers: the channel type an input or output
    // feeds in the stack (0 for none) and the mesh-data kind of an input (0 when it is not fed with mesh data).
    // Unset channel hooks answer 0; the unset mesh-data hook recognises a first channel name starting with
    // "mesh" or an identifier starting with "mesh_".
    struct Hooks
    {
        std::function<uint32_t(const TavrelAir::InputDescBase&, const Object& stack)> inputChannelType;
        std::function<uint32_t(const TavrelAir::OutputDesc&, const Object& stack)> outputChannelType;
        std::function<int(const TavrelAir::InputDescBase&)> meshDataInputKind;
    };
    static void setHooks(Hooks hooks);
    static int meshDataInputKind(const TavrelAir::InputDescBase& input);

    // An empty mapping: nothing defined, Invalid.
    ProceduralChannelMapping();
    // The mapping of a graph description for the stack; `resource` (not owned, may be null) is the graph
    // resource the description was copied from.
    ProceduralChannelMapping(const AbstractResource* resource, const TavrelAir::GraphDesc& graph, const Object& stack);
    // The mapping of a graph resource for the stack: its description is copied under its read lock (the
    // resource is loaded first when needed). A null resource gives an empty mapping.
    ProceduralChannelMapping(const ResourceTavrel* resource, const Object& stack);
    ~ProceduralChannelMapping();
    ProceduralChannelMapping(ProceduralChannelMapping&&) noexcept;
    ProceduralChannelMapping& operator=(ProceduralChannelMapping&&) noexcept;
    ProceduralChannelMapping(const ProceduralChannelMapping&) = delete;
    ProceduralChannelMapping& operator=(const ProceduralChannelMapping&) = delete;

    Kind kind() const;
    // A graph was given and the kind is not Invalid.
    bool isValid() const;
    // Why the mapping is not usable, in a fixed order; empty for Generic and PerChannel.
    QStringList errors() const;

    const AbstractResource* resource() const;
    bool hasGraph() const;
    const InputPair& genericInput() const;
    const OutputPair& genericOutput() const;
    const QList<InputPair>& channelInputs() const;
    const QList<OutputPair>& channelOutputs() const;
    const QList<InputPair>& unmatchedInputs() const;
    const QList<const TavrelAir::InputDescBase*>& parameterInputs() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

using EffectChannelMatch = ProceduralChannelMapping;

inline ProceduralChannelMapping matchEffectChannels(
    const AbstractResource* resource, const TavrelAir::GraphDesc& graph, const Object& stack)
{
    return ProceduralChannelMapping(resource, graph, stack);
}

} // namespace Qvx
