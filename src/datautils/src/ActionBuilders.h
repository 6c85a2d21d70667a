#pragma once

// Builders of the actions of a layer (fills and generators, action groups, the levels, compare-mask,
// colour-selection and procedural effects) and of the brush, stroke and physics emitters of tools. Each
// creates detached objects in the given context and writes their starting values straight into them; the
// caller inserts the result with one DataModifier command, which is the single undo step.
//
// Actions meant for a mask get the channel mask 0 and one blending entry; content actions every channel and
// the full default blending. Builders of one object catch the data framework's failures, log them on
// "Data helpers" and return what they built; the others say so. GUI thread only.

#include "data/src/DataType.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"

#include <QList>
#include <map>
#include <string>

namespace Qvx {

class AbstractResource;
class DataContext;
class DataModifier;
class ProceduralResourceRef;

// The starting colour of a fill's source, by channel-type bit.
using ChannelColors = std::map<unsigned, PaintData::Float3>;

// A fill of the channels of `channelTypes` (one uniform source per channel bit, lowest first, coloured from
// `colors` or the channel default), a mask fill for 0, or a generator (tag 4, no source). Lets failures through.
Object createFillAction(DataContext& context, unsigned channelTypes, bool asGenerator, const ChannelColors& colors);
// An empty group; with `passThrough` one Passthru entry per channel type, else the default blending.
Object createActionGroup(DataContext& context, bool inMask, bool passThrough);
Object createLevelsFilter(DataContext& context, unsigned channelTypes);
Object createCompareFilter(DataContext& context, bool inMask);
Object createColorSelectionFilter(DataContext& context, bool inMask);
// An empty procedural effect, or one rebuilt for the referenced package (that form lets failures through).
Object createProceduralFilter(DataContext& context, bool inMask);
Object createProceduralFilter(DataContext& context, const ProceduralResourceRef& ref);

// The instance of a procedural effect for the referenced package and its input structs, over the package's
// channel mapping against the reference's stack (nothing mapped when the package is neither generic nor per
// channel). Let failures through.
Object createEffectProcedural(DataContext& context, const ProceduralResourceRef& ref);
QList<Struct> createEffectInputs(DataContext& context, const ProceduralResourceRef& ref);
// Rebuilds the effect for the referenced package, every edit through `modifier` (a temporary one without undo
// stack when null): its inputs replaced, a new instance whose mesh-map inputs follow the texture set of the
// reference's stack, and the channels the package leaves enabled. Lets failures through.
void setProceduralEffect(
    const Object& effect, const ProceduralResourceRef& reference, DataModifier* modifier = nullptr);
// Installs the channel classification of procedural inputs and outputs into the channel mapping, and the
// procedural-source and effect builders into the resource replacement. Once, at start-up (GUI thread).
void installProceduralBuilderHooks();

// A brush with its stroke emitter, the stroke emitter alone; null after a failure.
Object createBrush(DataContext& context);
Object createStrokeEmitter(DataContext& context);
// A physics emitter pointed at the emitter and receiver particle effects (either may be null); null after a
// failure.
Object createPhysicsEmitter(DataContext& context, AbstractResource* emitter, AbstractResource* receiver);
// Stores the particle effect's URL in `urlMember` and appends one tweak per attribute of the effect (read under
// its read lock) to `tweaksMember`; nothing for a null resource. Existing tweaks stay. Logs failures.
void setEmitterResource(const Object& emitter, const std::string& tweaksMember, const std::string& urlMember,
    AbstractResource* resource, DataContext& context);

} // namespace Qvx
