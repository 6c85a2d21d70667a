#pragma once

// Builders of sources (bitmap, uniform colour, procedural, reference), of the procedural instance a
// procedural source carries, and of the tweaks that hold the parameter values of procedural packages and
// particle effects. Each creates detached objects in the given context and writes their starting values
// straight into them; the caller inserts the result with one DataModifier command.
//
// Which builders catch the data framework's failures (logging on "Data helpers" and returning what was
// built) and which let them through is said at each. GUI thread only; a graph's description is read under
// its resource's read lock.

#include "data/src/DataType.h"
#include "data/src/Object.h"
#include "datautils/src/UniformValue.h"

#include <string>

namespace TavrelAir {
class InputDescBase;
} // namespace TavrelAir

namespace Qvx {

class AbstractResource;
class DataContext;
class ProceduralResourceRef;
struct ParticleAttribute;

// The bits of `createProcedural`'s flags.
enum ProceduralBuildFlag : int
{
    MakeInputSources = 1,
    MakeOutputs = 2,
    AssignOutputChannels = 4, // with MakeOutputs
};

// Opacity 1 and the bitmap's URL; channel types 0. Catches.
Object createBitmapSource(DataContext& context, const std::string& url);
// The key's channel mask and default colour. Lets failures through.
Object createUniformSource(DataContext& context, const UniformValue& key);
// That colour for channel types 0. Catches.
Object createUniformSource(DataContext& context, float red, float green, float blue);
// A bitmap source for an image resource, a procedural source without channel types for a graph resource, a
// null handle for anything else. Lets failures through.
Object createSourceForResource(DataContext& context, AbstractResource* resource);
// The instance of the referenced graph; `flags` are ProceduralBuildFlag bits. The graph's read lock is held
// throughout. Lets failures through; a pair without resource raises "Null object access".
Object createProcedural(DataContext& context, const ProceduralResourceRef& ref, int flags);
// A procedural source (mode unknown) whose outputs have channel types only when `materialMode` is 1, each
// restricted to the channels the package leaves enabled. Lets failures through.
Object createProceduralSource(DataContext& context, const ProceduralResourceRef& ref, const int& materialMode);
// The source of an image input (and its optional alpha input): the mesh map's alias bitmap, else the input's
// default colour, else white; null when an input is not an image input. Catches.
Object createInputsSource(
    DataContext& context, const TavrelAir::InputDescBase& input, const TavrelAir::InputDescBase* alphaInput);
// The tweak of a numeric or string input holding its default; null for an image input or another type.
Object createTweakForInput(DataContext& context, const TavrelAir::InputDescBase& input);
// The tweak of a particle-effect attribute holding its value; null for another kind.
Object createTweakForValue(DataContext& context, const ParticleAttribute& attribute);
// A reference to `referenced` for the channels of its stack, with neutral levels. Catches.
Object createReferenceSource(DataContext& context, const Object& referenced);
// Adds the binding {1, 0} at the front when the referenced object lies outside a mask and `channelTypes` is 0.
// Catches.
void addReferenceBinding(const Object& referenceSource, unsigned channelTypes);

} // namespace Qvx
