/*
 * Builds detached action, brush and emitter objects in a DataContext and fills in their starting
 * values. The context creates each object by its descriptor's name; members are then set by name
 * through the handle or directly through the typed pointer from as<>(). The choice between mask
 * and content goes through actionChannels() and setDefaultBlending(), or in a fill through
 * channelTypes being 0. After a caught failure, builders using QVX_RUN_LOGGED return the object as
 * far as it was built, while those using QVX_READ_OR return a null one; createFillAction catches
 * nothing.
 */
#include "datautils/src/ActionBuilders.h"

#include "data/src/DataContext.h"
#include "datautils/src/ChannelTypeRange.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "datautils/src/SourceBuilders.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushes.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceLockGuard.h"

namespace Qvx {

namespace {

const LogChannel& channel()
{
    return DataUtilsChannel::DataHelpers;
}

// Stored in an action, this mask stands for every channel. Loops over single channel types use
// channelTypeBits beside it, which covers only bits 0 to 27.
constexpr unsigned everyChannel = 0xFFFFFFFFu;
constexpr unsigned channelTypeBits = 0xFFFFFFFu;

unsigned actionChannels(bool inMask)
{
    return inMask ? 0u : everyChannel;
}

// Leaves UVs where they are: no shift, no rotation, scale 1. The pivot (0.5, 0.5) is the middle of
// the unit square.
Struct identityTransformation(DataContext& context)
{
    Struct transformation = context.createStruct(PaintData::Data2DTransformation::staticDescriptor()->name);
    transformation.setPrimitive("translation", Primitive(PaintData::Float2(0.f, 0.f)));
    transformation.setPrimitive("rotation", Primitive(0.f));
    transformation.setPrimitive("scale", Primitive(PaintData::Float2(1.f, 1.f)));
    transformation.setPrimitive("GUIPivot", Primitive(PaintData::Float2(0.5f, 0.5f)));
    transformation.setPrimitive("GUIScaleRatioLocked", Primitive(true));
    return transformation;
}

} // namespace

// channelTypes plays two parts: being zero or not picks the mask or content settings, and its bits
// pick the sources. asGenerator only does away with the sources, so a generator meant for a mask
// still needs channelTypes 0.
Object createFillAction(DataContext& context, unsigned channelTypes, bool asGenerator, const ChannelColors& colors)
{
    Object fill = context.createObject(PaintData::DataActionFill::staticDescriptor()->name);
    fill.setPrimitive("enabled", Primitive(true));
    fill.setPrimitive("projection", Primitive(PaintData::EnumBase(PaintData::DataProjection_UV)));
    // Each call creates a fresh struct, so the two transformations can be edited independently.
    fill.setStruct("uvTransformation0", identityTransformation(context));
    fill.setStruct("uvTransformation1", identityTransformation(context));
    fill.setPrimitive("dddPosition", Primitive(PaintData::Float3(0.f, 0.f, 0.f)));
    fill.setPrimitive("dddEulerAngles", Primitive(PaintData::Float3(0.f, 0.f, 0.f)));
    fill.setPrimitive("dddSize", Primitive(PaintData::Float3(1.f, 1.f, 1.f)));
    fill.setPrimitive("dddWrap", Primitive(PaintData::EnumBase(PaintData::DataProjection3DWrap_Repeat)));
    fill.setPrimitive("filtering", Primitive(PaintData::EnumBase(PaintData::DataImageFiltering_BilinearHQ)));
    fill.setPrimitive("uvSamplingWrap", Primitive(PaintData::EnumBase(PaintData::DataSamplingWrap_URepeatVRepeat)));
    // The stored mask is all or nothing: channelTypes 0x5 is stored as 0xFFFFFFFF, and the
    // narrower choice shows only in the sources appended below.
    fill.setPrimitive("channelTypes", Primitive(uint32_t(channelTypes != 0 ? everyChannel : 0u)));
    fill.setPrimitive("sideHardness", Primitive(0.5f));
    fill.setPrimitive("depthCulling", Primitive(true));
    fill.setPrimitive("depthCullingHardness", Primitive(0.75f));
    fill.setPrimitive("backfaceCulling", Primitive(false));
    fill.setPrimitive("backfaceCullingAngle", Primitive(0.5f));
    fill.setPrimitive("backfaceCullingHardness", Primitive(0.5f));
    if (asGenerator) {
        fill.setPrimitive("tags", Primitive(uint32_t(PaintData::DataActionTag_Generator)));
    } else if (channelTypes != 0) {
        // For channelTypes 0x5 this appends a source for 0x1, then one for 0x4. An entry of colors
        // overrides the default of its own bit; entries for bits outside channelTypes are not
        // looked up.
        for (const unsigned bit : ChannelTypeRange(channelTypes, channelTypeBits)) {
            Object source = createUniformSource(context, UniformValue::channelDefault(static_cast<int>(bit)));
            const auto color = colors.find(bit);
            if (color != colors.end())
                source.setPrimitive("color", Primitive(color->second));
            fill.appendObject("sources", source);
        }
    } else {
        // A mask fill has a single source, starting from the default of type 0x1; colors is not
        // consulted.
        fill.appendObject("sources", createUniformSource(context, UniformValue::channelDefault(0x1)));
    }
    // Follows channelTypes alone, so generators get mask or content blending by the same test as
    // fills.
    setDefaultBlending(fill, channelTypes == 0);
    return fill;
}

// The group gets its own empty action stack in subStack before its blending is set. With
// passThrough the blending entries are the same whether or not the group is in a mask; inMask then
// affects only channelTypes.
Object createActionGroup(DataContext& context, bool inMask, bool passThrough)
{
    Object group;
    QVX_RUN_LOGGED(channel(), {
        group = context.createObject(PaintData::DataActionGroup::staticDescriptor()->name);
        group.setObject("subStack", context.createObject(PaintData::DataStackActions::staticDescriptor()->name));
        group.setPrimitive("enabled", Primitive(true));
        group.setPrimitive("channelTypes", Primitive(uint32_t(actionChannels(inMask))));
        if (!passThrough) {
            // The bare return after this ends only the logged block; the function still goes on to
            // return the group.
            setDefaultBlending(group, inMask);
            return;
        }
        for (const unsigned bit : ChannelTypeRange(everyChannel, channelTypeBits))
            addBlendingEntry(group, bit, PaintData::DataBlendingMode_Passthru);
    });
    return group;
}

// Takes the channel mask as given instead of deriving it from a mask flag, and adds no blending
// entries here. The object is assigned to the outer variable first, so a failure in createLevels()
// still returns a filter, without its levels.
Object createLevelsFilter(DataContext& context, unsigned channelTypes)
{
    Object filter;
    QVX_RUN_LOGGED(channel(), {
        filter = context.createObject(PaintData::DataActionFilterLevels::staticDescriptor()->name);
        auto* values = filter.as<PaintData::DataActionFilterLevels>();
        values->channelTypes = channelTypes;
        values->enabled = true;
        filter.setObject("levels", createLevels(context));
    });
    return filter;
}

// Starts out comparing whether the layer source is greater than the layer destination. Blending is
// set last, from the same inMask as channelTypes, so that the two agree.
Object createCompareFilter(DataContext& context, bool inMask)
{
    Object filter;
    QVX_RUN_LOGGED(channel(), {
        filter = context.createObject(PaintData::DataActionFilterCompareOp::staticDescriptor()->name);
        auto* values = filter.as<PaintData::DataActionFilterCompareOp>();
        values->enabled = true;
        values->channelTypes = actionChannels(inMask);
        values->operandLeft = PaintData::DataCompareOperand_LayerSource;
        values->operandRight = PaintData::DataCompareOperand_LayerDestination;
        values->operation = PaintData::DataCompareOperation_Greater;
        values->tolerance = 0.1f;
        values->hardness = 0.9f;
        values->constantValue = 0.5f;
        values->layerChannel = PaintData::DataChannelType_Height;
        setDefaultBlending(filter, inMask);
    });
    return filter;
}

// Starts with white as output colour and a newly created bitmap object, into which no pixels are
// put here.
Object createColorSelectionFilter(DataContext& context, bool inMask)
{
    Object filter;
    QVX_RUN_LOGGED(channel(), {
        filter = context.createObject(PaintData::DataActionFilterColorSelection::staticDescriptor()->name);
        filter.setPrimitive("channelTypes", Primitive(uint32_t(actionChannels(inMask))));
        filter.setPrimitive("enabled", Primitive(true));
        filter.setPrimitive("outputColor", Primitive(PaintData::Float3(1.f, 1.f, 1.f)));
        filter.setPrimitive("tolerance", Primitive(0.1f));
        filter.setPrimitive("hardness", Primitive(1.0f));
        filter.setObject("sourceBitmap", context.createObject(PaintData::DataBitmap::staticDescriptor()->name));
    });
    return filter;
}

Object createProceduralFilter(DataContext& context, bool inMask)
{
    Object filter;
    QVX_RUN_LOGGED(channel(), {
        filter = context.createObject(PaintData::DataActionFilterProcedural::staticDescriptor()->name);
        filter.setPrimitive("channelTypes", Primitive(uint32_t(actionChannels(inMask))));
        filter.setPrimitive("enabled", Primitive(true));
    });
    return filter;
}

// The lambda runs inside QVX_READ_OR, so a failure part way drops the half-filled emitter and
// gives the null fallback.
Object createStrokeEmitter(DataContext& context)
{
    return QVX_READ_OR(channel(), Object(), [&] {
        Object emitter = context.createObject(PaintData::DataEmitterStroke::staticDescriptor()->name);
        auto* values = emitter.as<PaintData::DataEmitterStroke>();
        values->spacing = 0.2f;
        values->positionJitter = 0.f;
        values->aspectRatio = 1.0f;
        values->aspectRatioJitter = 0.f;
        values->rotation = 0.f;
        values->rotationJitter = 0.f;
        values->followPath = false;
        values->pressure2Size = 1.0f;
        values->pressure2Flow = 0.f;
        values->tilt2AspectRatio = 0.f;
        return emitter;
    }());
}

Object createBrush(DataContext& context)
{
    return QVX_READ_OR(channel(), Object(), [&] {
        Object brush = context.createObject(PaintData::DataBrush::staticDescriptor()->name);
        auto* values = brush.as<PaintData::DataBrush>();
        values->flow = 1.0f;
        values->flowJitter = 0.f;
        values->alignment = PaintData::DataBrushAlignment_TangentWrap;
        values->filtering = PaintData::DataBrushFiltering_HQ;
        values->cullingEnabled = true;
        values->cullingAngle = 0.5f;
        values->brushSize = 0.1f;
        values->brushSizeSpace = PaintData::DataBrushSizeSpace_Object;
        values->brushSizeJitter = 0.f;
        // createStrokeEmitter() catches its own failures, so this receives a null object then, not
        // an exception.
        brush.setObject("stampsEmitter", createStrokeEmitter(context));
        return brush;
    }());
}

// Each setEmitterResource() call catches its own failures, so trouble with one particle effect
// neither discards the physics object nor keeps the other effect from being attached.
Object createPhysicsEmitter(DataContext& context, AbstractResource* emitter, AbstractResource* receiver)
{
    return QVX_READ_OR(channel(), Object(), [&] {
        Object physics = context.createObject(PaintData::DataEmitterPhysics::staticDescriptor()->name);
        auto* values = physics.as<PaintData::DataEmitterPhysics>();
        values->deltaTime = 0.05f;
        values->time = 0.f;
        values->source = PaintData::DataEmitterPhysicsSource_NearPos;
        setEmitterResource(physics, "tweaksEmitter", "urlEmitter", emitter, context);
        setEmitterResource(physics, "tweaksReceiver", "urlReceiver", receiver, context);
        return physics;
    }());
}

// Works in steps that are not rolled back: the URL is written first, then the tweaks one by one. A
// failure in between leaves the URL and the tweaks appended so far.
void setEmitterResource(const Object& emitter, const std::string& tweaksMember, const std::string& urlMember,
    AbstractResource* resource, DataContext& context)
{
    if (!resource)
        return;
    // The copied handle refers to the same object and is there because the parameter is const. The
    // read lock is held until the block ends, so it covers both reading the attributes and
    // building tweaks from them. Without an installed particleAttributes hook the URL is stored
    // but no tweak is added.
    QVX_RUN_LOGGED(channel(), {
        Object target(emitter);
        target.setPrimitive(urlMember, Primitive(resource->resourceUrl().toStdString()));
        const ResourceLockGuard guard(ResourceLockGuard::Read, resource);
        const auto& attributes = resourceReplacementHooks().particleAttributes;
        if (!attributes)
            return;
        for (const ParticleAttribute& attribute : attributes(resource)) {
            // An attribute for which no valid tweak can be made is skipped, so there may be fewer
            // tweaks than attributes.
            const Object tweak = createTweakForValue(context, attribute);
            if (tweak.isValid())
                target.appendObject(tweaksMember, tweak);
        }
    });
}

} // namespace Qvx
