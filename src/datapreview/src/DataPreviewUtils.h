#pragma once

// Builders of the small documents that previews are rendered from, never the user's project: a document with
// one texture set whose main stack receives the previewed content, the brush action with its fixed sample
// stroke, and the binding of a preview mesh's baked maps to the preview texture set.
//
// Each call runs on its caller's thread and touches only the preview document it is given; a preview document is
// used by one thread at a time. createPreviewDocument holds the scene's read lock while it reads the materials.
#include "data/src/Object.h"
#include "renderservice/src/RenderResultWrapper.h"

#include <QSize>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {

class AbstractResource;
class DataContext;
class IEngineFrontEnd;
class ProceduralResourceRef;
class ResourceScene;

// A new context whose root document holds one texture set made for the scene's first material (lowest uid) at
// `resolutionLog2` (base-2 logarithms, width then height); `stack` receives its main stack, whose channels and layers
// are emptied. A data error (or a scene without materials) is logged on "DataPreviewUtils" and gives null, `stack`
// untouched.
std::shared_ptr<DataContext> createPreviewDocument(ResourceScene* scene, const QSize& resolutionLog2, Object* stack);
// The same for a scene material given by uid and name (a preview whose mesh is not there yet).
std::shared_ptr<DataContext> createPreviewDocument(
    uint64_t sceneMaterialUid, const std::string& sceneMaterialName, const QSize& resolutionLog2, Object* stack);

// Puts `layer` into the preview stack: the stack's channels become exactly those the layer's first action's
// sources paint (formats from `referenceStack` where it has the channel), the layer goes on top and the texture
// set gets `resolutionLog2`; the layer's procedural sources read the texture set's mesh maps. A data error is
// logged on "DataPreviewUtils" and ends the call.
void addPreviewLayer(
    const Object& layer, const QSize& resolutionLog2, const Object& stack, const Object& referenceStack = Object());
// Appends one channel per channel type of `channelTypes`, lowest first: with the reference's format and no user
// name where `referenceStack` (a DataMaterialStack, may be null) has that channel, else the default channel. A
// data error (a channel the stack already has among them) is logged on "DataPreviewUtils" and stops the loop;
// the channels appended before it stay.
void copyStackChannels(const Object& stack, uint32_t channelTypes, const Object& referenceStack = Object());
// A colour layer holding one fill with a uniform source per channel type at its default (one basecolor source
// for 0); `action` receives the fill. A data error is logged on "DataPreviewUtils" and gives null, `action` as
// it was.
Object createPreviewFillLayer(DataContext& context, uint32_t channelTypes, Object* action);
// The fill layer of a procedural resource: one procedural source of it, restricted to basecolor when it names no
// channels, copied into a fill over the channels it paints. Null (logged) on a data error.
Object createProceduralPreviewLayer(DataContext& context, AbstractResource* procedural, Object* action);
// The fill layer a procedural material is previewed with: one procedural source of the pair's graph whose outputs
// take the channels they map to (basecolor when none maps), copied into a fill over those channels. Null (logged)
// on a data error.
Object createProceduralFillLayer(DataContext& context, const ProceduralResourceRef& ref, Object* action);

// Gives the preview context a new stroke object.
using PreviewStrokeFactory = std::function<Object(DataContext&)>;

// The brush action a tool is previewed with, in `context`: eraser, smudge and clone become a plain paint action
// with the tool's brush, transparency source and opacity, other tools are copied. The brush is four times the
// tool's unless its emitter is a physics one, and at least 0.02. It holds one stroke from `strokeFactory` (seed
// 123, a widening sine across the unit square drawn in one second, pressure from 0.25 to 1) and one white uniform
// source for `channelTypes`. Data errors reach the caller; an empty factory raises std::bad_function_call.
Object createStrokePreviewAction(
    DataContext& context, const Object& tool, uint32_t channelTypes, const PreviewStrokeFactory& strokeFactory);

// Points the texture set's mesh maps of each usage of `maps` at that resource's absolute URL, without undo.
// Data errors reach the caller.
void setPreviewMeshMaps(const Object& material, const std::map<int, AbstractResource*>& maps);

// Gives a source that names no channels (0 or every bit) the channels of `channelTypes`, and a procedural source
// the same on its first output too; false, with nothing changed, when the source already names its channels.
// Data errors reach the caller.
bool restrictSourceChannelTypes(const Object& source, uint32_t channelTypes);

// One rendered channel of a preview stack: its channel type (0 for the single output of an empty mask) and the
// engine's output, owned by the result wrapper.
struct PreviewChannelOutput
{
    uint32_t channelType = 0;
    RenderResultPtr result;
};

// Hands `document` (a DataDocument) to `engine`, registers one output of the preview stack's layer stack per
// channel type of `channelTypes` at `resolutionLog2`, renders and blocks until the engine is idle. Channels the
// engine refuses are left out; entries come in ascending channel-type order. A null or non-document `document`
// raises its data error. Not on the engine's own thread; the results are released with a GL context current.
std::vector<PreviewChannelOutput> renderStackChannels(const Object& document, const Object& stack,
    uint32_t channelTypes, IEngineFrontEnd& engine, const QSize& resolutionLog2);

} // namespace Qvx
