#pragma once

// Questions about channels, default colours and mesh maps that builders, panels, exporters and scripts ask:
// which channel types a stack or a procedural holds, whether a channel is a colour or a three-component one,
// what colour a new uniform source starts with, what default colour a procedural package asks for one of its
// inputs, and which mesh map a procedural input stands for. The catching functions log on "Data helpers".
// GUI thread only.

#include "data/src/DataType.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/UniformValue.h"

#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace TavrelAir {
class InputDescBase;
struct OutputDesc;
} // namespace TavrelAir

namespace Qvx {

class AbstractResource;
class DataContext;

// basecolor, specular, emissive, transmissive, diffuse.
bool isColorChannel(int type);
// Three-component channels, and any value that is no one-component channel.
bool isRgbChannel(int type);
// height or displacement.
bool isHeightChannel(int type);
// ID, world-space normal, position, normal.
bool isRgbMeshMap(const MeshMapUsage& usage);

// The DataChannel elements of the stack's "channels"; these three let the framework's failures through.
QList<Object> stackChannels(const Object& stack);
unsigned stackChannelTypes(const Object& stack);
unsigned missingChannelTypes(const Object& stack);
// The first channel whose type is exactly `type`; null for a mask of several bits or an absent type.
Object findChannel(const Object& stack, int type);
// Of the first channel sharing a bit with `types`: a three-component format, a floating-point format.
bool isStackChannelRgb(const Object& stack, int types);
bool isStackChannelFloat(const Object& stack, int types);
// The channel types of a DataProcedural's outputs.
unsigned proceduralOutputsChannelTypes(const Object& procedural);

PaintData::Float3 defaultUniformColor(const UniformValue& key);
PaintData::Float3 defaultChannelColor(int channelTypes);
// The "defaultcolor=(r,g,b)" of an input's user tag: 0..255 integers or floating values, not mixed.
std::optional<PaintData::Float3> parseDefaultColor(const TavrelAir::InputDescBase& input);

// "id", "ambient_occlusion", "curvature", "world_space_normals", "position", "thickness", "normal_base".
QString meshMapUsageIdentifier(const MeshMapUsage& usage);
// Ignoring case.
bool meshMapUsageFromIdentifier(const QString& identifier, MeshMapUsage& usage);
// By the input's first usage name, else by its identifier.
bool meshMapUsageOfInput(const TavrelAir::InputDescBase& input, MeshMapUsage& usage);
// The graph inputs of a package, in order: the input with that identifier decides when it is an image input;
// otherwise the identifier itself does.
bool meshMapUsageOfPackageInput(
    const std::vector<const TavrelAir::InputDescBase*>& inputs, const QString& inputIdentifier, MeshMapUsage& usage);

// Layer and folder defaults, written straight into an object that is not in the document yet: enabled, UV tile
// default and mask enabled, mask initial "all", then one blending entry per channel type with `blendingMode`
// (highest bit first) or, without one, the default blending. Log on "Data helpers" and stop at a failure.
void initializeLayer(const Object& layer, std::optional<int> blendingMode = std::nullopt);
// The default per-channel blending of a layer, fill or group: {Normal, mask 0} alone when `single`, else the
// list of every channel type (height LinearDodge, normal "Normal map detail", ambient occlusion Multiply, the
// others Normal). Logs and stops at a failure.
void setDefaultBlending(const Object& object, bool single);
// Inserts {blendingMode, channelTypes, opacity 1} at index 0 of the target's "perChannelBlending", so the
// entry added last comes first. Lets the data framework's failures through.
void addBlendingEntry(const Object& target, unsigned channelTypes, int blendingMode);

// A neutral DataLevels: input 0 to 1, gamma 1, output 0 to 1, no clamp. Logs on "Data helpers" and returns what
// was built (null when the object could not be made).
Object createLevels(DataContext& context);
// The input struct of a procedural effect for a colour input and an optional alpha input, and the output
// struct for a colour output and its alpha output (an empty identifier for none). Let failures through.
Struct createProceduralInput(DataContext& context, const TavrelAir::InputDescBase& color,
    const TavrelAir::InputDescBase* alpha, int channelType);
Struct createProceduralOutput(DataContext& context, const TavrelAir::OutputDesc& color,
    const TavrelAir::OutputDesc& alpha, unsigned channelTypes);
// Points the bitmap at the texture set's map of `usage` (its alias URL when it has none); nothing when
// `textureSet` is no DataMaterial. Logs and stops at a failure.
void bindBitmapToMeshMap(const Object& bitmap, const Object& textureSet, const MeshMapUsage& usage);

} // namespace Qvx
