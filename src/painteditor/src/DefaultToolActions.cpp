/*
 * Builds the starting action objects for the paint tools. Except for the decal, the factories
 * create an object by class name and pass it to setUpBrushAction for the brush defaults and
 * transparency source. Paint and projection then add colour sources from a table chosen by the
 * edition mode, while smudge and clone adjust the brush afterwards. The shape comes from
 * defaultShape(), so a DefaultToolResources holder has to be alive for the actions to get it.
 * DataExceptions stop in the function that meets them and are logged there.
 */
#include "painteditor/src/DefaultToolActions.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/SourceBuilders.h"
#include "log/src/LogManager.h"
#include "paintdata/src/PaintDataClasses.h"
#include "painteditor/src/DefaultToolResources.h"
#include "resources/src/ResourceTavrel.h"

namespace Qvx {

const QString& toolEditorChannel()
{
    static const QString channel = QStringLiteral("Tool editor");
    return channel;
}

namespace {

using namespace PaintData;

// The caller passes its own line because __LINE__ written here would give the same number for each
// failure. __FILE__ can stay here since the callers are in the same source file.
void logFailure(const DataException& error, int line)
{
    logDebugError(toolEditorChannel()) << __FILE__ << line << error.what();
}

// The colour arguments of one addColorSource call. channelTypes is a bit mask, and each row of the
// tables below sets a single bit.
struct ColorRow
{
    uint32_t channelTypes;
    float red, green, blue;
};

// One source per usual material channel on a layer, height first.
const ColorRow kLayerColors[] = {
    { 0x2, 0.f, 0.f, 0.f }, // height
    { 0x1, 1.f, 1.f, 1.f }, // base colour
    { 0x1000000, 1.f, 1.f, 1.f }, // diffuse
    { 0x80, 0.3f, 0.3f, 0.3f }, // roughness
    { 0x40, 0.7f, 0.7f, 0.7f }, // glossiness
    { 0x2000, 0.f, 0.f, 0.f }, // metallic
    { 0x400000, 0.5f, 0.5f, 1.f }, // normal
    { 0x4, 0.04f, 0.04f, 0.04f }, // specular
    { 0x2000000, 0.5f, 0.5f, 0.5f }, // specular level
    { 0x4000000, 1.f, 1.f, 1.f }, // blending mask
};
// Masks and the other targets start black.
const ColorRow kMaskColors[] = { { 0x1, 0.f, 0.f, 0.f } };

// Shared body of paint and projection, which differ only in className. Mode 1 appends ten colour
// sources in table order; modes 0 and 2 both take the else branch and get one. For example, mode 0
// gives a single source with mask 0x1, colour (0, 0, 0) and opacity 1.
Object createColorAction(DataContext& context, const char* className, int mode)
{
    try {
        Object action = context.createObject(className);
        setUpBrushAction(action, context);
        if (mode == 1) {
            for (const ColorRow& row : kLayerColors)
                addColorSource(action, context, row.channelTypes, row.red, row.green, row.blue);
        } else {
            for (const ColorRow& row : kMaskColors)
                addColorSource(action, context, row.channelTypes, row.red, row.green, row.blue);
        }
        return action;
    } catch (const DataException& error) {
        // __LINE__ is the line of this handler, so the log tells which function failed but not
        // which statement threw.
        logFailure(error, __LINE__);
        return Object();
    }
}

} // namespace

// Catches its own DataExceptions, so a factory calling it is not told of a failure here and
// carries on with the action as it stands.
void setUpBrushAction(const Object& action, DataContext& context)
{
    try {
        initializePaintAction(action);
        Object source = createSourceForResource(context, defaultShape());
        source.setPrimitive("channelTypes", uint32_t(0xFFFFFFFF));
        // A procedural source has a channel mask on its graph's outputs besides its own. The first
        // output is widened to the same 32 set bits; further outputs keep theirs. The size check
        // comes first because index 0 must exist.
        if (source.typeName() == "DataSourceProcedural") {
            const Object procedural = source.getObject("procedural");
            if (procedural.isValid() && procedural.arraySize("outputs") > 0) {
                Struct output = procedural.getStructAt("outputs", 0);
                output.setPrimitive("channelTypes", uint32_t(0xFFFFFFFF));
            }
        }
        // Emptying the array before appending leaves exactly one transparency source, even if the
        // defaults put some there or the set-up runs twice on the same action. Object(action)
        // gives a non-const handle, since the parameter is const.
        Object(action).clearArray("sourceTransparent");
        Object(action).appendObject("sourceTransparent", source);
    } catch (const DataException& error) {
        logFailure(error, __LINE__);
    }
}

// Appends without looking for an existing entry, so two calls with the same mask leave two
// sources. The colour components are stored as given, without clamping.
void addColorSource(
    const Object& action, DataContext& context, uint32_t channelTypes, float red, float green, float blue)
{
    try {
        Object source = context.createObject("DataSourceUniform");
        source.setPrimitive("channelTypes", channelTypes);
        source.setPrimitive("color", Float3(red, green, blue));
        source.setPrimitive("opacity", 1.0f);
        Object(action).appendObject("sourceColor", source);
    } catch (const DataException& error) {
        logFailure(error, __LINE__);
    }
}

// Takes no mode because no colour source is added: the eraser gets the brush defaults and the
// transparency source alone.
Object createDefaultEraser(DataContext& context)
{
    try {
        Object action = context.createObject("DataActionEraser");
        setUpBrushAction(action, context);
        action.setPrimitive("eraseMode", EnumBase { 1 });
        return action;
    } catch (const DataException& error) {
        logFailure(error, __LINE__);
        return Object();
    }
}

Object createDefaultPaint(DataContext& context, int mode)
{
    return createColorAction(context, "DataActionPaint", mode);
}

Object createDefaultProjection(DataContext& context, int mode)
{
    return createColorAction(context, "DataActionPaintProj", mode);
}

// The shared set-up has to run first: it writes the brush defaults, and the flow and spacing below
// are meant to replace them.
Object createDefaultSmudge(DataContext& context)
{
    try {
        Object action = context.createObject("DataActionSmudge");
        setUpBrushAction(action, context);
        action.as<DataActionSmudge>();
        const Object brush = action.getObject("brush");
        // Flow and spacing are written through typed pointers straight into the record's members,
        // not by name through setPrimitive.
        brush.as<DataBrush>()->flow = 0.5f;
        brush.getObject("stampsEmitter").as<DataEmitterStroke>()->spacing = 0.03f;
        return action;
    } catch (const DataException& error) {
        logFailure(error, __LINE__);
        return Object();
    }
}

// Like smudge, overrides the brush after the shared set-up: the stamp is aligned to the camera
// plane and its size is measured in viewport space.
Object createDefaultClone(DataContext& context)
{
    try {
        Object action = context.createObject("DataActionClone");
        setUpBrushAction(action, context);
        action.as<DataActionClone>();
        DataBrush* brush = action.getObject("brush").as<DataBrush>();
        brush->alignment = DataBrushAlignment_CameraPlane;
        brush->brushSizeSpace = DataBrushSizeSpace_Viewport;
        return action;
    } catch (const DataException& error) {
        logFailure(error, __LINE__);
        return Object();
    }
}

// Does not use setUpBrushAction, so no brush defaults or transparency source are written here. The
// action starts with one white hit.
Object createDefaultDecal(DataContext& context, int mode)
{
    try {
        Object action = context.createObject("DataActionDecal");
        action.setPrimitive("enabled", true);
        // Mode 1 limits the decal to bit 0x1, the base colour bit of the table above; other modes
        // set the full 32-bit mask.
        action.setPrimitive("channelTypes", mode == 1 ? uint32_t(1) : uint32_t(0xFFFFFFFF));
        Object hit = context.createObject("DataDecalHitPunctual");
        hit.setPrimitive("color", Float3(1.f, 1.f, 1.f));
        hit.setPrimitive("granularity", EnumBase { 0 });
        action.appendObject("hits", hit);
        return action;
    } catch (const DataException& error) {
        logFailure(error, __LINE__);
        return Object();
    }
}

} // namespace Qvx
