/*
 * Builds the small documents that previews are rendered from and renders them. On the usual path
 * createPreviewDocument makes a context with one material and an emptied stack, a layer builder or
 * createStrokePreviewAction supplies the content, addPreviewLayer gives the stack matching
 * channels and the layer, and renderStackChannels renders it channel by channel. Channel types
 * travel through these calls as a bit mask, with basecolor as value 1. The document, layer and
 * channel builders catch DataException and log it; the stroke, mesh-map, source and render
 * functions let it through to the caller.
 */
#include "datapreview/src/DataPreviewUtils.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MeshMapReferences.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/src/UniformValue.h"
#include "engineintegration/src/IEngineFrontEnd.h"
#include "log/src/LogManager.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataDocument.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"

#include <cmath>

namespace Qvx {

namespace {

// Built on the first call; C++ makes that initialisation thread-safe, which matters because the
// builders run on their callers' threads.
const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("DataPreviewUtils");
    return name;
}

// Steps of 0.01 from 0 to about 1 need 101 points, counting both ends.
constexpr int kSamplePoints = 101;
constexpr float kMinimumBrushSize = 0.02f;

bool isPlainPaintPreview(ToolPresenter::ToolType type)
{
    return type == ToolPresenter::Eraser || type == ToolPresenter::Smudge || type == ToolPresenter::Clone;
}

// Brush and transparency source are cloned into the preview context, so the later change of brush
// size does not reach the tool itself.
Object plainPaintAction(DataContext& context, const ToolPresenter& tool)
{
    Object action = context.create<PaintData::DataActionPaint>();
    action.setPrimitive("enabled", Primitive(true));
    action.setPrimitive("channelTypes", Primitive(uint32_t(0xffffffffu)));
    action.setObject("brush", tool.brush().clone(&context));
    // Copied when there is exactly one; with none or several the action goes without a
    // transparency source.
    if (tool.object().arraySize("sourceTransparent") == 1)
        action.appendObject("sourceTransparent", tool.object().getObjectAt("sourceTransparent", 0).clone(&context));
    // A tool without an opacity member paints at full opacity.
    const float opacity = tool.object().findMember("opacity") ? getFloatPrimitive(tool.object(), "opacity") : 1.f;
    action.setPrimitive("opacity", Primitive(opacity));
    return action;
}

void addSampleStroke(DataContext& context, Object action, const PreviewStrokeFactory& strokeFactory)
{
    Object stroke = strokeFactory(context);
    stroke.setPrimitive("randomSeed", Primitive(uint32_t(123)));
    // Accumulated in single precision, as the engine's own sample strokes are: the last point is just below 1.
    float m = 0.f;
    // m serves as both x and time. The sine makes 1.8 turns while its amplitude grows from 0.1 to
    // about 0.4, which keeps y between 0.1 and 0.9. At m = 0.5 the sine is about -0.588, times
    // 0.25 plus 0.5 gives y of about 0.353, and the pressure is 0.625.
    for (int i = 0; i < kSamplePoints && m <= 1.f; ++i, m += 0.01f) {
        Struct point = context.createStruct("DataStrokeKey");
        point.setPrimitive(
            "position", Primitive(PaintData::Float2(m, std::sin(m * 3.1415927f * 3.6f) * (m * 0.3f + 0.1f) + 0.5f)));
        point.setPrimitive("time", Primitive(m));
        stroke.appendStruct("points", point);
        Struct pressure = context.createStruct("DataTimelineKey");
        pressure.setPrimitive("x", Primitive(m));
        pressure.setPrimitive("value", Primitive(m * 0.75f + 0.25f));
        stroke.appendStruct("pressure", pressure);
    }
    action.appendObject("strokes", stroke);
}

// The channel-type bits of a mask, lowest first.
std::vector<uint32_t> channelTypeBits(uint32_t channelTypes)
{
    std::vector<uint32_t> bits;
    // The constant covers the low 28 bits, so the loop ends once bit reaches 2^28 and higher mask
    // bits are dropped. A mask of 11 gives 1, 2 and 8; a mask with all 32 bits set gives 28
    // entries.
    for (uint32_t bit = 1; bit & 0xfffffffu; bit <<= 1)
        if (channelTypes & bit)
            bits.push_back(bit);
    return bits;
}

// A null, invalid or differently typed reference counts as having no channels; the null result
// makes copyStackChannels fall back to createChannel.
Object referenceChannel(const Object& referenceStack, uint32_t type)
{
    if (referenceStack.isNull() || !referenceStack.isValid() || referenceStack.typeName() != "DataMaterialStack")
        return {};
    for (size_t i = 0; i < referenceStack.arraySize("channels"); ++i) {
        Object channel = referenceStack.getObjectAt("channels", int32_t(i));
        if (uint32_t(channel.getIntValue("type")) == type)
            return channel;
    }
    return {};
}

// A fill over the channels of one procedural source of the pair's graph (basecolor when it names none), holding
// copies of a paint action's sources. Data errors reach the caller.
Object proceduralFillLayer(DataContext& context, const ProceduralResourceRef& ref, int materialMode, Object* action)
{
    // A scratch action that does not end up in the layer: it yields the channel mask for the fill
    // and is then the origin of the copied sources.
    Object paint = context.create<PaintData::DataActionPaint>();
    initializePaintAction(paint);
    paint.appendObject("sourceColor", createProceduralSource(context, ref, materialMode));
    // Must precede the mask computation below, so that a source naming no channels counts as
    // basecolor. A source that names its own channels keeps them.
    restrictSourceChannelTypes(paint.getObjectAt("sourceColor", 0), 1u);
    Object fill;
    Object layer = createPreviewFillLayer(context, toolSourcesChannelTypes(paint), &fill);
    // createPreviewFillLayer has already logged the error, so nothing is thrown here and it is not
    // logged twice.
    if (layer.isNull())
        return {};
    DataModifier modifier;
    ToolPresenter(fill).copySourcesFrom(paint, &modifier);
    // Written last, so a data error while copying the sources leaves the caller's object as it
    // was.
    if (action)
        *action = fill;
    return layer;
}

} // namespace

void addPreviewLayer(
    const Object& layer, const QSize& resolutionLog2, const Object& stack, const Object& referenceStack)
{
    try {
        const Object action = layer.getObject("actions").getObjectAt("items", 0);
        const uint32_t channelTypes = toolSourcesChannelTypes(action);
        // Object is a handle: the copy drops the const and still edits the same stack.
        Object writableStack = stack;
        // Has to come before copyStackChannels, which treats a channel type already present as a
        // data error.
        writableStack.clearArray("channels");
        // Catches its own data errors, so the layer is still added below when one of the channels
        // fails.
        copyStackChannels(stack, channelTypes, referenceStack);
        stack.getObject("stack").appendObject("items", layer);
        Object material = MaterialPresenter::findMaterial(stack);
        material.setPrimitive(
            "resolutionLog2", Primitive(PaintData::Int2(resolutionLog2.width(), resolutionLog2.height())));
        DataModifier modifier;
        updateLayerMeshMaps(layer, material, &modifier);
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
    }
}

void copyStackChannels(const Object& stack, uint32_t channelTypes, const Object& referenceStack)
{
    try {
        // A mask of 5 appends type 1 and then type 4; if type 4 fails, type 1 stays.
        for (const uint32_t type : channelTypeBits(channelTypes)) {
            Object made;
            if (const Object reference = referenceChannel(referenceStack, type); !reference.isNull()) {
                made = stack.context()->createObject("DataChannel");
                made.setPrimitive("type", reference.getPrimitive("type"));
                made.setPrimitive("format", reference.getPrimitive("format"));
                made.setPrimitive("userName", Primitive(std::string()));
            } else {
                made = createChannel(stack, int(type));
            }
            // The default builder gives none for a channel the stack has: that is a data error, as an append of
            // a second channel of one type is.
            if (made.isNull())
                throw DataException("The preview stack already holds this channel type");
            Object writableStack = stack;
            writableStack.appendObject("channels", made);
        }
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
    }
}

Object createPreviewFillLayer(DataContext& context, uint32_t channelTypes, Object* action)
{
    try {
        // A fill for no channel still shows something: the basecolor.
        Object layer = createFillLayer(context, channelTypes ? channelTypes : 1u, ChannelColors {});
        // Thrown to reach the catch below, so a null layer is logged in the same way as a data
        // error from the builder.
        if (layer.isNull())
            throw DataException("Null object access is invalid.");
        const Object fill = layer.getObject("actions").getObjectAt("items", 0);
        if (action)
            *action = fill;
        return layer;
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
        return {};
    }
}

// Shares proceduralFillLayer with createProceduralFillLayer; this one makes the reference itself
// from the resource and passes mode 0 where the other passes 1.
Object createProceduralPreviewLayer(DataContext& context, AbstractResource* procedural, Object* action)
{
    try {
        const std::unique_ptr<ProceduralResourceRef> ref = ProceduralResourceRef::create(procedural, Object());
        return proceduralFillLayer(context, *ref, 0, action);
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
        return {};
    }
}

Object createProceduralFillLayer(DataContext& context, const ProceduralResourceRef& ref, Object* action)
{
    try {
        return proceduralFillLayer(context, ref, 1, action);
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
        return {};
    }
}

std::shared_ptr<DataContext> createPreviewDocument(ResourceScene* scene, const QSize& resolutionLog2, Object* stack)
{
    uint64_t uid = 0;
    QString name;
    try {
        if (!scene)
            throw DataException("Null object access is invalid.");
        // The lock ends with this try block. uid and name are copied out of it, so the document is
        // built without keeping the scene locked.
        ResourceLockGuard lock(ResourceLockGuard::Read, scene);
        const QMap<uint64_t, QString> materials = scene->materialNames();
        // A scene without materials cannot name the texture set: refuse rather than read past the list.
        if (materials.isEmpty())
            throw DataException("Preview scene has no material");
        // QMap sorts by key, so both calls refer to the same lowest entry: materials 7 "Body" and
        // 3 "Head" give 3 and "Head".
        uid = materials.firstKey();
        name = materials.first();
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
        return {};
    }
    return createPreviewDocument(uid, name.toStdString(), resolutionLog2, stack);
}

std::shared_ptr<DataContext> createPreviewDocument(
    uint64_t sceneMaterialUid, const std::string& sceneMaterialName, const QSize& resolutionLog2, Object* stack)
{
    try {
        auto context = std::make_shared<DataContext>();
        Object root = context->createObject("DataDocument");
        context->setRoot(root);
        const Object material = createMaterial(*context, sceneMaterialUid, sceneMaterialName, resolutionLog2);
        // A handle into the material, so clearing the arrays through it changes the stack that
        // goes into the document.
        Object mainStack = MaterialPresenter(material).defaultStack();
        // The builders put exactly what the preview shows back into it: no channel and no layer of the builder's.
        mainStack.clearArray("channels");
        mainStack.getObject("stack").clearArray("items");
        root.appendObject("materials", material);
        // Assigned after the steps that can throw, which is what keeps the caller's object
        // untouched on a data error.
        if (stack)
            *stack = mainStack;
        return context;
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
        return {};
    }
}

Object createStrokePreviewAction(
    DataContext& context, const Object& tool, uint32_t channelTypes, const PreviewStrokeFactory& strokeFactory)
{
    const ToolPresenter presenter(tool);
    Object action;
    if (isPlainPaintPreview(presenter.toolType())) {
        action = plainPaintAction(context, presenter);
    } else {
        // A copy in the preview context, so the edits below leave the user's tool as it is.
        action = tool.clone(&context);
        // The presenter still reads the original tool; the null object takes the stencil out of
        // the copy alone.
        if (presenter.sourceStencilDisabled())
            action.setObject("sourceStencil", Object());
    }

    Object brush = action.getObject("brush");
    float size = getFloatPrimitive(brush, "brushSize");
    if (presenter.emitterType() != ToolPresenter::PhysicsEmitter)
        size *= 4.f;
    // The negated comparison also catches NaN, which would pass a plain "less than" test. With a
    // non-physics emitter a size of 0.004 becomes 0.016 and is raised to 0.02, while 0.05 becomes
    // 0.2 and stays.
    if (!(size > kMinimumBrushSize))
        size = kMinimumBrushSize;
    brush.setPrimitive("brushSize", Primitive(size));

    addSampleStroke(context, action, strokeFactory);

    // Drops the colour sources that came with a cloned tool, so the white source appended below is
    // the single one.
    action.clearArray("sourceColor");
    // The default gives the source its form for these channels; its colour is then replaced with
    // white.
    Object white = createUniformSource(context, UniformValue::channelDefault(int(channelTypes)));
    white.setPrimitive("color", Primitive(PaintData::Float3(1.f, 1.f, 1.f)));
    action.appendObject("sourceColor", white);
    return action;
}

// The document receives URL text and not the resource pointers. Usages missing from the map keep
// the URL they had.
void setPreviewMeshMaps(const Object& material, const std::map<int, AbstractResource*>& maps)
{
    DataModifier modifier;
    MaterialPresenter presenter(material);
    for (const auto& [usage, resource] : maps) {
        const QString url = AbstractResource::resourceUrl(resource).absolute().toString();
        presenter.setMeshMapUrl(url, MeshMapUsage(usage), &modifier);
    }
}

bool restrictSourceChannelTypes(const Object& source, uint32_t channelTypes)
{
    // Zero and all bits set both count as naming no channels. A source that names 4 is refused
    // when the caller asks for 1, and keeps 4.
    const uint32_t named = source.getIntegerMember("channelTypes");
    if (named != 0 && named != 0xffffffffu)
        return false;
    Object writable = source;
    writable.setPrimitive("channelTypes", Primitive(channelTypes));
    if (source.typeName() == "DataSourceProcedural") {
        const Object procedural = source.getObject("procedural");
        // Outputs after the first are left as they are; a procedural without outputs has just the
        // source's own mask changed.
        if (!procedural.isNull() && procedural.arraySize("outputs") > 0)
            procedural.getStructAt("outputs", 0).setPrimitive("channelTypes", Primitive(channelTypes));
    }
    return true;
}

std::vector<PreviewChannelOutput> renderStackChannels(const Object& document, const Object& stack,
    uint32_t channelTypes, IEngineFrontEnd& engine, const QSize& resolutionLog2)
{
    // The result is dropped: the cast is here to raise its data error before the engine is given
    // the document.
    document.as<PaintData::DataDocument>();
    engine.setDocument(document);
    OutputRequest request;
    // The uid is that of the inner layer stack, not of the material stack object passed in.
    request.uid = stack.getObject("stack").uid();
    request.resolutionLog2 = { { resolutionLog2.width(), resolutionLog2.height() } };
    OutputOptions options;
    options.kind = 1;
    options.option0 = 1;
    options.option1 = 0;
    options.option2 = -1;
    std::vector<uint32_t> types = channelTypeBits(channelTypes);
    // An empty mask still renders the stack once, as its default output.
    if (types.empty())
        types.push_back(0);
    std::vector<PreviewChannelOutput> outputs;
    for (const uint32_t type : types) {
        // channelTypeBits stops at 2^27, so the conversion to a signed number cannot turn
        // negative.
        request.channel = int32_t(type);
        // Outputs are registered before the one render request below, so a single request serves
        // all the channels. A null result is a refused channel and adds no entry, so callers must
        // match by channelType and not by position.
        if (std::unique_ptr<IEngineResult> result = engine.registerOutput(request, options))
            outputs.push_back({ type, RenderResultPtr::create(std::move(result), QSize(-1, -1)) });
    }
    engine.requestRender(RenderOptions {});
    // Blocks so that the wrappers returned below belong to an engine that has finished its work.
    engine.waitIdle();
    return outputs;
}

} // namespace Qvx
