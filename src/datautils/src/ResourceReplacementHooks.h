#pragma once

// What the resource replacement needs of the particle kind and of the procedural-source helpers, which do not
// live below this module, and the graph kind's two questions: installed once at start-up by the modules that
// own them, read on the GUI thread. Unset particle and creation hooks answer "not of that kind" or a null
// object; unset graph hooks answer from ResourceTavrel itself (its description read under its read lock).

#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "tavrelair/src/GraphDesc.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace Qvx {

class AbstractResource;
class DataContext;

// One attribute of a particle effect: its name, its type (0 Float … 3 Float4, 4 Int … 7 Int4, 8 any other
// kind), its default, and its range: bit 0 of `rangeFlags` when it has a minimum, bit 1 a maximum.
struct ParticleAttribute
{
    enum RangeFlag : int
    {
        HasMinimum = 1,
        HasMaximum = 2,
    };
    QString name;
    int type = 0;
    Primitive defaultValue;
    int rangeFlags = 0;
    Primitive minimum {};
    Primitive maximum {};
};

struct ResourceReplacementHooks
{
    // Whether the resource is one graph of a procedural package, and a copy of its description taken under
    // its read lock (none when it cannot be read). Unset: a ResourceTavrel, and its graphDesc.
    std::function<bool(const AbstractResource*)> isProceduralGraph;
    std::function<std::optional<TavrelAir::GraphDesc>(AbstractResource*)> graphDescription;
    // A fresh detached DataSourceProcedural (mode 1 for a generator) or DataActionFilterProcedural of the graph
    // for the stack, in the context.
    std::function<Object(DataContext*, AbstractResource* graph, const Object& stack, int mode)> createProceduralSource;
    std::function<Object(DataContext*, AbstractResource* graph, const Object& stack)> createProceduralEffect;
    // Whether the resource is a particle effect, whether it is a receiver, and its attributes in order; the
    // last two are asked while the effect is read-locked.
    std::function<bool(const AbstractResource*)> isParticleEffect;
    std::function<bool(AbstractResource*)> isReceiver;
    std::function<std::vector<ParticleAttribute>(AbstractResource*)> particleAttributes;
};

void setResourceReplacementHooks(ResourceReplacementHooks hooks);
const ResourceReplacementHooks& resourceReplacementHooks();

// The graph questions through the hooks, or ResourceTavrel when they are unset.
bool isProceduralGraph(const AbstractResource* resource);
std::optional<TavrelAir::GraphDesc> proceduralGraphDescription(AbstractResource* resource);

// A new detached tweak of the attribute's type (DataTweakFloat … DataTweakInt4) whose value is the attribute's
// default and whose identifier is its name; a null Object for another type or a default of another kind.
Object createParticleTweak(DataContext* context, const ParticleAttribute& attribute);

} // namespace Qvx
