/*
 * Builds detached document objects from the inside out: layers and channels first, then the stack
 * that holds them, then the texture set around the stack. The layer builders share
 * createPaintLayer, which the fill layer reuses and then refills. Values are written directly into
 * the new objects, so they must be complete before the caller inserts them. The layer and folder
 * builders catch and log failures, while the channel, stack and texture set builders pass them on.
 */
#include "datautils/src/DocumentBuilders.h"

#include "data/src/DataContext.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/LayerLabels.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataLayers.h"

namespace Qvx {

namespace {

const LogChannel& channel()
{
    return DataUtilsChannel::DataHelpers;
}

// The low 28 bits; createChannel flips them to turn the types a stack has into the types still
// free.
constexpr unsigned channelTypeBits = 0xFFFFFFFu;

// The channels of a new texture set, in order.
constexpr int materialChannels[] = { 0x1, 0x2000, 0x80, 0x400000, 0x2 };

template <typename T> Object newObject(DataContext& context)
{
    return context.createObject(T::staticDescriptor()->name);
}

// A new paint layer labelled as the first layer of a stack.
Object firstPaintLayer(DataContext& context)
{
    const Object layer = createPaintLayer(context);
    setDefaultLayerLabel(Object(), layer);
    return layer;
}

} // namespace

// The new channel is created in the stack's own data context, but the stack is only read;
// appending the result is left to the caller.
Object createChannel(const ChannelPresenter& channel, const Object& stack)
{
    if (!channel.isValid())
        return Object();
    const unsigned type = static_cast<unsigned>(channel.type());
    // The XOR leaves the bits of the free types, and the AND tests the wanted one. With 0x1 and
    // 0x2000 present the free bits are 0xFFFDFFE: asking for 0x2000 gives 0 and a null result,
    // asking for 0x80 gives 0x80 and goes on. Type 0 gives 0 whatever the stack holds.
    if (((stackChannelTypes(stack) ^ channelTypeBits) & type) == 0)
        return Object();
    Object made = stack.context()->createObject(PaintData::DataChannel::staticDescriptor()->name);
    made.setPrimitive("type", Primitive(PaintData::EnumBase(channel.type())));
    made.setPrimitive(
        "format", Primitive(PaintData::EnumBase(channel.hasChannel() ? channel.format() : channel.defaultFormat())));
    made.setPrimitive("userName", Primitive(std::string()));
    return made;
}

Object createChannel(const Object& stack, int type)
{
    return createChannel(ChannelPresenter::createForType(type), stack);
}

Object createMaterial(
    DataContext& context, quint64 sceneMaterialUid, const std::string& sceneMaterialName, const QSize& resolutionLog2)
{
    // The first layer is made by a builder that logs its own failures, whereas a failure in the
    // steps below reaches the caller.
    const Object layer = firstPaintLayer(context);
    Object layers = newObject<PaintData::DataStackLayers>(context);
    layers.insertObject("items", 0, layer);
    Object stack = newObject<PaintData::DataMaterialStack>(context);
    stack.setPrimitive("label", Primitive(std::string()));
    // Each createChannel call reads the channels appended so far, so the stack must exist before
    // its channels. The five types are distinct bits, so none of them makes a later one count as
    // already present.
    for (const int type : materialChannels)
        stack.appendObject("channels", createChannel(stack, type));
    stack.setObject("stack", layers);
    Object material = newObject<PaintData::DataMaterial>(context);
    material.setPrimitive("sceneMaterialUID", Primitive(uint64_t(sceneMaterialUid)));
    material.setPrimitive("sceneMaterialName", Primitive(sceneMaterialName));
    material.appendObject("stacks", stack);
    material.setPrimitive(
        "resolutionLog2", Primitive(PaintData::Int2(resolutionLog2.width(), resolutionLog2.height())));
    material.setObject("normalMapBitmap", newObject<PaintData::DataBitmap>(context));
    material.setPrimitive(
        "additionalNormalMapBlending", Primitive(PaintData::EnumBase(PaintData::DataBlendingMode_NM_Combine)));
    material.setPrimitive(
        "additionalAmbientOcclusionMapBlending", Primitive(PaintData::EnumBase(PaintData::DataBlendingMode_Multiply)));
    material.setPrimitive("paddingMode", Primitive(PaintData::EnumBase(PaintData::DataPaddingMode_Dilation3D)));
    return material;
}

Object createMaterialStack(DataContext& context, const std::string& label)
{
    const Object layer = firstPaintLayer(context);
    Object layers = newObject<PaintData::DataStackLayers>(context);
    layers.appendObject("items", layer);
    Object stack = newObject<PaintData::DataMaterialStack>(context);
    stack.setPrimitive("label", Primitive(label));
    stack.setObject("stack", layers);
    return stack;
}

Object createPaintLayer(DataContext& context)
{
    // Declared outside the logged block so that a failure part way still returns the layer as far
    // as it was built, or a null object when its creation failed. The other two logged builders
    // follow the same pattern.
    Object layer;
    QVX_RUN_LOGGED(channel(), {
        layer = newObject<PaintData::DataLayerColor>(context);
        initializeLayer(layer);
        Object actions = newObject<PaintData::DataStackActions>(context);
        layer.setObject("actions", actions);
        actions.appendObject("items", createActionGroup(context, false, true));
    });
    return layer;
}

// Starts from a paint layer to share its initialization and its actions stack. The action group
// that came with it is cleared before the fill is added; otherwise the layer would hold both.
Object createFillLayer(DataContext& context, unsigned channelTypes, const ChannelColors& colors)
{
    Object layer;
    QVX_RUN_LOGGED(channel(), {
        layer = createPaintLayer(context);
        Object actions = layer.getObject("actions");
        actions.clearArray("items");
        actions.appendObject("items", createFillAction(context, channelTypes, false, colors));
    });
    return layer;
}

Object createFolder(DataContext& context)
{
    Object folder;
    QVX_RUN_LOGGED(channel(), {
        folder = newObject<PaintData::DataLayerGroup>(context);
        initializeLayer(folder);
        folder.setObject("subStack", newObject<PaintData::DataStackLayers>(context));
        folder.setPrimitive("GUIcollapsedState", Primitive(true));
    });
    return folder;
}

} // namespace Qvx
