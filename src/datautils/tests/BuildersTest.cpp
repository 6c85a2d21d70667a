// The starting values of new texture sets, stacks, channels, layers, folders, actions, effects, brushes and
// paint tools, and the inversion of masks.

#include "DocumentFixture.h"
#include "ProceduralGraphFixture.h"
#include "TextureSetDocument.h"
#include "data/src/IDataSerializer.h"
#include "data/src/TranslatedValue.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/ChannelTypeRange.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/SourceBuilders.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataTweaks.h"
#include "paintdata/src/PaintDataVersion.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUndoStack>
#include <QUuid>
#include <sstream>

using namespace Qvx;
using namespace DataUtilsTest;

namespace {

using Blending = std::vector<std::pair<int, uint32_t>>; // mode, channel types

// Lists the blending entries in array order, so comparing the result also checks their order. It
// checks on the way that each opacity is 1; a mismatch fails the calling test but does not stop
// the listing.
Blending blendingOf(const Object& object)
{
    Blending out;
    for (std::size_t i = 0; i < object.arraySize("perChannelBlending"); ++i) {
        const Struct entry = object.getStructAt("perChannelBlending", static_cast<int32_t>(i));
        EXPECT_FLOAT_EQ(entry.getPrimitive("opacity").floatValue(), 1.f);
        out.emplace_back(
            entry.getPrimitive("blendingMode").enumValue().value, entry.getPrimitive("channelTypes").uint32Value());
    }
    return out;
}

// Written out: every channel bit Normal from the highest down, without AO, normal and height, which come last
// with their own modes.
Blending defaultLayerBlending()
{
    Blending out;
    // The loop covers 28 bits and leaves out three, giving 25 entries; the three appended below
    // bring the list back to 28.
    for (int bit = 27; bit >= 0; --bit) {
        const uint32_t type = 1u << bit;
        if (type != 0x800000 && type != 0x400000 && type != 0x2)
            out.emplace_back(2, type);
    }
    out.emplace_back(4, 0x800000);
    out.emplace_back(27, 0x400000);
    out.emplace_back(10, 0x2);
    return out;
}

// Mode 25 for each of the 28 channel bits, highest first; here no channel has a mode of its own.
Blending passthruBlending()
{
    Blending out;
    for (int bit = 27; bit >= 0; --bit)
        out.emplace_back(25, 1u << bit);
    return out;
}

std::vector<float> components(const PaintData::Float3& v)
{
    return { v.x(), v.y(), v.z() };
}

std::vector<float> float3Of(const Object& o, const std::string& member)
{
    return components(o.getPrimitive(member).float3Value());
}

// The types are kept in array order, so the tests pin the order of the channels as well as the
// set.
std::vector<int> channelTypesOf(const Object& stack)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < stack.arraySize("channels"); ++i)
        out.push_back(stack.getObjectAt("channels", static_cast<int32_t>(i)).getIntValue("type"));
    return out;
}

// Two particle effects: one without attributes, one with a Float, an Int2 and an attribute of an unknown kind.
// Their attributes are handed out only while the effect is read-locked.
class NamedParticles
{
public:
    // Installs a particle hook for the lifetime of this object. The hooks found at construction
    // are kept and put back by the destructor, so tests that run later do not see the fake
    // effects. The hook captures this object, so it must not be called after that.
    NamedParticles()
        : saved_(resourceReplacementHooks())
    {
        // Starting from a copy of the current hooks leaves those not replaced here in force.
        ResourceReplacementHooks hooks = saved_;
        hooks.particleAttributes = [this](AbstractResource* resource) {
            // A held read lock makes the write lock unavailable.
            if (resource->readWriteLock()->tryLockForWrite()) {
                // Getting the write lock proves that nobody held the effect. It is released at
                // once, or later locking of the same effect would block, and the empty answer
                // makes the missing lock show up in the test.
                resource->readWriteLock()->unlock();
                return std::vector<ParticleAttribute>();
            }
            // Counted before the effect is told apart, so a properly locked read of the bare
            // effect counts too.
            ++lockedReads;
            if (resource != &rich)
                return std::vector<ParticleAttribute>();
            // The second value of each attribute is its kind: the tests expect a float tweak for
            // kind 0, an Int2 tweak for kind 5 and nothing for kind 9.
            return std::vector<ParticleAttribute> { { "size", 0, Primitive(2.5f) },
                { "grid", 5, Primitive(PaintData::Int2(2, 3)) }, { "odd", 9, Primitive(1.f) } };
        };
        setResourceReplacementHooks(std::move(hooks));
    }
    ~NamedParticles() { setResourceReplacementHooks(saved_); }

    FakeGraph bare { "effects/bare" };
    FakeGraph rich { "effects/rich" };
    int lockedReads = 0;

private:
    ResourceReplacementHooks saved_;
};

// Each test gets a fresh document. The document must be declared before the context, since the
// reference is bound to a member of it.
class Builders : public ::testing::Test
{
protected:
    TextureSetDocument document;
    DataContext& context = document.context;
};

} // namespace

TEST(ChannelTypeRangeTest, YieldsTheSharedSingleBitsLowestFirst)
{
    std::vector<unsigned> bits;
    // Bit 31 of the first mask lies outside the second, so 0x80000081 and 0xFFFFFFF share only
    // 0x81, which splits into 0x1 and 0x80.
    for (const unsigned bit : ChannelTypeRange(0x80000081u, 0xFFFFFFFu))
        bits.push_back(bit);
    EXPECT_EQ(bits, (std::vector<unsigned> { 0x1, 0x80 }));
    // 0x10 and 0x1 have no bit in common, so the range has nothing to walk.
    EXPECT_TRUE(ChannelTypeRange(0x10, 0x1).empty());
    unsigned count = 0;
    // The mask 0xFFFFFFF has seven hexadecimal digits of four set bits each, hence 28 steps. A
    // step that yielded zero would not be counted.
    for (const unsigned bit : ChannelTypeRange(0xFFFFFFFFu, 0xFFFFFFFu))
        count += bit != 0;
    EXPECT_EQ(count, 28u);
}

TEST_F(Builders, NewTextureSetHasItsMainStackChannelsLayerAndSettings)
{
    const Object material = createMaterial(context, 0, "default_material", QSize(11, 11));
    ASSERT_TRUE(material.is<PaintData::DataMaterial>());
    EXPECT_TRUE(material.parent().isNull());
    EXPECT_EQ(material.getPrimitive("sceneMaterialUID").uint64Value(), 0u);
    EXPECT_EQ(material.getByteArray("sceneMaterialName"), "default_material");
    // The size is stored just as it was passed, 11 by 11, with no conversion on the way.
    EXPECT_EQ(material.getPrimitive("resolutionLog2").int2Value(), PaintData::Int2(11, 11));
    EXPECT_EQ(material.getIntValue("paddingMode"), 1);
    EXPECT_EQ(material.getIntValue("additionalNormalMapBlending"), 26);
    EXPECT_EQ(material.getIntValue("additionalAmbientOcclusionMapBlending"), 4);
    const Object normalMap = material.getObject("normalMapBitmap");
    ASSERT_TRUE(normalMap.is<PaintData::DataBitmap>());
    EXPECT_EQ(normalMap.getByteArray("urlToBitmapRes"), "");

    // Counts are asserted before an element is read: a wrong count ends the test here, before the
    // code indexes into an array that may be empty.
    ASSERT_EQ(material.arraySize("stacks"), 1u);
    const Object stack = material.getObjectAt("stacks", 0);
    EXPECT_EQ(stack.getByteArray("label"), "");
    EXPECT_EQ(channelTypesOf(stack), (std::vector<int> { 0x1, 0x2000, 0x80, 0x400000, 0x2 }));
    // Entry i belongs to channel i of the list above: 0x1 has format 0, 0x2000 and 0x80 have
    // format 1, 0x400000 has 6 and 0x2 has 5. The user names all start empty.
    const std::vector<std::pair<int, std::string>> formats = { { 0, "" }, { 1, "" }, { 1, "" }, { 6, "" }, { 5, "" } };
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const Object channel = stack.getObjectAt("channels", static_cast<int32_t>(i));
        EXPECT_EQ(channel.getIntValue("format"), formats[i].first) << i;
        EXPECT_EQ(channel.getByteArray("userName"), formats[i].second) << i;
    }
    const Object layers = stack.getObject("stack");
    ASSERT_EQ(layers.arraySize("items"), 1u);
    const Object layer = layers.getObjectAt("items", 0);
    EXPECT_EQ(layer.getByteArray("label"), "Layer 1");
    const Object actions = layer.getObject("actions");
    ASSERT_EQ(actions.arraySize("items"), 1u);
    // The first layer comes with one action group, and that group uses the pass-through blending
    // rather than the layer defaults.
    const Object group = actions.getObjectAt("items", 0);
    EXPECT_TRUE(group.is<PaintData::DataActionGroup>());
    EXPECT_EQ(blendingOf(group), passthruBlending());
}

TEST_F(Builders, ChannelsAreRefusedForTypeZeroAndTypesTheStackHas)
{
    // The fixture's main stack holds basecolor (sRGB8) and height (L16F).
    const Object roughness = createChannel(document.stack, 0x80);
    ASSERT_TRUE(roughness.is<PaintData::DataChannel>());
    EXPECT_EQ(roughness.getIntValue("type"), 0x80);
    EXPECT_EQ(roughness.getIntValue("format"), 1);
    EXPECT_EQ(roughness.getByteArray("userName"), "");
    // The builder only creates the channel. The stack still has its two channels, so adding the
    // new one is left to the caller.
    EXPECT_EQ(document.stack.arraySize("channels"), 2u);

    // The stack already has a channel of type 0x1, and type 0 names no channel; both are refused
    // with a null object, not with an exception.
    EXPECT_TRUE(createChannel(document.stack, 0x1).isNull());
    EXPECT_TRUE(createChannel(document.stack, 0).isNull());

    // An existing channel's format is copied: the second stack has no height.
    const Object height = document.addChannel(document.otherStack, 0x2, 3);
    // Format 3 differs from the 5 that a new texture set gives its 0x2 channel, so finding 3 here
    // shows that the format came from the given channel.
    const Object copied = createChannel(ChannelPresenter::create(height), document.second);
    ASSERT_TRUE(copied.isValid());
    EXPECT_EQ(copied.getIntValue("type"), 0x2);
    EXPECT_EQ(copied.getIntValue("format"), 3);
    // A null stack is treated differently from a refused type: it raises.
    EXPECT_THROW(createChannel(Object(), 0x80), DataException);
}

TEST_F(Builders, LayersFoldersAndStacksStartWithTheirDefaults)
{
    const Object paint = createPaintLayer(context);
    ASSERT_TRUE(paint.is<PaintData::DataLayerColor>());
    EXPECT_TRUE(paint.getBool("enabled"));
    EXPECT_TRUE(paint.getBool("enabledUVTileDefault"));
    EXPECT_TRUE(paint.getBool("maskEnabled"));
    EXPECT_EQ(paint.getIntValue("maskInitial"), 1);
    EXPECT_EQ(paint.getByteArray("label"), "");
    EXPECT_EQ(blendingOf(paint), defaultLayerBlending());
    const Object group = paint.getObject("actions").getObjectAt("items", 0);
    // The group is open to all 32 bits, although the blending list has entries for 28 channel bits
    // only.
    EXPECT_EQ(group.getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);
    EXPECT_EQ(group.getObject("subStack").arraySize("items"), 0u);

    // A fill layer holds a fill action as its single item, where the paint layer above holds a
    // group.
    const Object fillLayer = createFillLayer(context, 0x81, {});
    const Object actions = fillLayer.getObject("actions");
    ASSERT_EQ(actions.arraySize("items"), 1u);
    EXPECT_TRUE(actions.getObjectAt("items", 0).is<PaintData::DataActionFill>());

    const Object folder = createFolder(context);
    ASSERT_TRUE(folder.is<PaintData::DataLayerGroup>());
    EXPECT_TRUE(folder.getBool("GUIcollapsedState"));
    EXPECT_EQ(folder.getObject("subStack").arraySize("items"), 0u);
    EXPECT_EQ(blendingOf(folder), defaultLayerBlending());

    // The given label goes to the stack; the layer inside it is still called "Layer 1". No
    // channels are created, unlike in the stack of a new texture set.
    const Object stack = createMaterialStack(context, "Mask");
    EXPECT_EQ(stack.getByteArray("label"), "Mask");
    EXPECT_EQ(stack.arraySize("channels"), 0u);
    ASSERT_EQ(stack.getObject("stack").arraySize("items"), 1u);
    EXPECT_EQ(stack.getObject("stack").getObjectAt("items", 0).getByteArray("label"), "Layer 1");
}

TEST_F(Builders, BlendingEntriesAndSmallBuilders)
{
    const Object instance = context.createObject("DataLayerInstance");
    // One mode passed to the layer initialiser applies to every channel bit, so 25 gives the
    // pass-through list.
    initializeLayer(instance, 25);
    EXPECT_EQ(blendingOf(instance), passthruBlending());

    const Object group = context.createObject("DataActionGroup");
    // The entry added last is listed first, so entries go in at the front. Code that adds several
    // must do so in reverse of the wanted order.
    addBlendingEntry(group, 0x1, 2);
    addBlendingEntry(group, 0x2, 10);
    EXPECT_EQ(blendingOf(group), (Blending { { 10, 0x2 }, { 2, 0x1 } }));
    const Object single = context.createObject("DataActionGroup");
    // With the flag set there is one entry for mask 0 instead of one per channel, the same form
    // that the mask effects use.
    setDefaultBlending(single, true);
    EXPECT_EQ(blendingOf(single), (Blending { { 2, 0 } }));

    // Input and output both run from 0 to 1 with gamma 1, so new levels start out neutral.
    const Object levels = createLevels(context);
    ASSERT_TRUE(levels.is<PaintData::DataLevels>());
    EXPECT_EQ(float3Of(levels, "inputMinimum"), (std::vector<float> { 0, 0, 0 }));
    EXPECT_EQ(float3Of(levels, "inputMaximum"), (std::vector<float> { 1, 1, 1 }));
    EXPECT_EQ(float3Of(levels, "gamma"), (std::vector<float> { 1, 1, 1 }));
    EXPECT_EQ(float3Of(levels, "outputMinimum"), (std::vector<float> { 0, 0, 0 }));
    EXPECT_EQ(float3Of(levels, "outputMaximum"), (std::vector<float> { 1, 1, 1 }));
    EXPECT_EQ(levels.getIntValue("clamp"), 0);

    FakeGraph graph;
    // The order of these calls fixes the indices used below: input 0 is "dirt" and input 1 its
    // alpha, and the outputs follow the same pattern.
    graph.imageInput("dirt").imageInput("dirt_alpha").output("color").output("color_alpha").output("bare");
    const Struct input = createProceduralInput(context, *graph.graph.inputs[0], graph.graph.inputs[1].get(), 0x2);
    EXPECT_EQ(input.getPrimitive("identifier").stringValue(), "dirt");
    EXPECT_EQ(input.getPrimitive("identifierAlpha").stringValue(), "dirt_alpha");
    EXPECT_EQ(input.getPrimitive("channelType").enumValue().value, 0x2);
    // The alpha partner is optional; a null pointer leaves its identifier empty.
    const Struct noAlpha = createProceduralInput(context, *graph.graph.inputs[0], nullptr, 0);
    EXPECT_EQ(noAlpha.getPrimitive("identifierAlpha").stringValue(), "");
    const Struct output = createProceduralOutput(context, graph.graph.outputs[0], graph.graph.outputs[1], 0x81);
    EXPECT_EQ(output.getPrimitive("identifier").stringValue(), "color");
    EXPECT_EQ(output.getPrimitive("identifierAlpha").stringValue(), "color_alpha");
    EXPECT_EQ(output.getPrimitive("channelTypes").uint32Value(), 0x81u);
}

TEST_F(Builders, BitmapsBindToTheTextureSetsMeshMapOrItsAlias)
{
    // Only the curvature map is set, so the thickness binding below has no map to use and falls
    // back to the alias URL.
    MaterialPresenter(document.material).setMeshMapUrl("resource://project/curvature.png", MeshMapUsage_Curvature);
    Object bitmap = context.createObject("DataBitmap");
    bindBitmapToMeshMap(bitmap, document.material, MeshMapUsage_Curvature);
    EXPECT_EQ(bitmap.getByteArray("urlToBitmapRes"), "resource://project/curvature.png");
    bindBitmapToMeshMap(bitmap, document.material, MeshMapUsage_Thickness);
    EXPECT_EQ(bitmap.getByteArray("urlToBitmapRes"), meshMapAliasUrl(MeshMapUsage_Thickness).toStdString());
    // The bitmap still holds the thickness alias at this point. Asking for curvature on a stack
    // must leave it alone; a binding that went through would show another URL.
    bindBitmapToMeshMap(bitmap, document.stack, MeshMapUsage_Curvature); // not a texture set
    EXPECT_EQ(bitmap.getByteArray("urlToBitmapRes"), meshMapAliasUrl(MeshMapUsage_Thickness).toStdString());
}

TEST_F(Builders, FillsOfChannelsOfMasksAndGenerators)
{
    // Pairs each source's channel mask with its colour, in array order, so one comparison checks
    // the number, order and content of the sources.
    const auto sourcesOf = [](const Object& fill) {
        std::vector<std::pair<uint32_t, std::vector<float>>> out;
        for (auto [it, end] = fill.objects("sources"); it != end; ++it)
            out.emplace_back(it->getPrimitive("channelTypes").uint32Value(), float3Of(*it, "color"));
        return out;
    };
    using Sources = std::vector<std::pair<uint32_t, std::vector<float>>>;

    // The mask 0x81 gives one source for 0x1 and one for 0x80, each with its channel's starting
    // colour. The mask selects the sources only: the action itself is open to every channel.
    const Object fill = createFillAction(context, 0x81, false, {});
    EXPECT_EQ(fill.getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);
    EXPECT_EQ(sourcesOf(fill), (Sources { { 0x1, { 0.5f, 0.5f, 0.5f } }, { 0x80, { 0.3f, 0.3f, 0.3f } } }));
    EXPECT_EQ(blendingOf(fill), defaultLayerBlending());
    EXPECT_TRUE(fill.getBool("enabled"));
    EXPECT_EQ(fill.getIntValue("projection"), 0);
    EXPECT_EQ(fill.getIntValue("dddWrap"), 1);
    EXPECT_EQ(fill.getIntValue("filtering"), 2);
    EXPECT_EQ(fill.getIntValue("uvSamplingWrap"), 3);
    EXPECT_EQ(float3Of(fill, "dddSize"), (std::vector<float> { 1, 1, 1 }));
    EXPECT_FLOAT_EQ(fill.getPrimitive("depthCullingHardness").floatValue(), 0.75f);
    EXPECT_TRUE(fill.getBool("depthCulling"));
    EXPECT_FALSE(fill.getBool("backfaceCulling"));
    // Both UV transformations start alike; the member name in the message tells which of them
    // failed.
    for (const char* member : { "uvTransformation0", "uvTransformation1" }) {
        const Struct t = fill.getStruct(member);
        EXPECT_EQ(t.getPrimitive("scale").float2Value(), PaintData::Float2(1.f, 1.f)) << member;
        EXPECT_EQ(t.getPrimitive("GUIPivot").float2Value(), PaintData::Float2(0.5f, 0.5f)) << member;
        EXPECT_TRUE(t.getPrimitive("GUIScaleRatioLocked").boolValue()) << member;
    }

    // A colour given for 0x80 replaces the starting colour of that channel alone, so 0x1 keeps its
    // 0.5 grey.
    const Object coloured = createFillAction(context, 0x81, false, { { 0x80, PaintData::Float3(0.8f, 0.8f, 0.8f) } });
    EXPECT_EQ(sourcesOf(coloured), (Sources { { 0x1, { 0.5f, 0.5f, 0.5f } }, { 0x80, { 0.8f, 0.8f, 0.8f } } }));

    // A channel mask of 0 makes a fill for a mask: it still gets one source, on 0x1, while the
    // action's own mask is 0 and its blending is the single entry.
    const Object mask = createFillAction(context, 0, false, {});
    EXPECT_EQ(mask.getPrimitive("channelTypes").uint32Value(), 0u);
    EXPECT_EQ(sourcesOf(mask), (Sources { { 0x1, { 0.5f, 0.5f, 0.5f } } }));
    EXPECT_EQ(blendingOf(mask), (Blending { { 2, 0 } }));

    // For a generator the requested channels create no sources. What sets it apart is tag 4; its
    // blending list is that of an ordinary fill.
    const Object generator = createFillAction(context, 0x1, true, {});
    EXPECT_EQ(generator.getPrimitive("tags").uint32Value(), 4u);
    EXPECT_EQ(generator.getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);
    EXPECT_EQ(generator.arraySize("sources"), 0u);
    EXPECT_EQ(blendingOf(generator), defaultLayerBlending());
}

TEST_F(Builders, GroupsAndEffectsForContentAndMasks)
{
    // The second argument chooses between mask and content, the third asks for pass-through
    // blending.
    const Object passThrough = createActionGroup(context, false, true);
    EXPECT_EQ(blendingOf(passThrough), passthruBlending());
    const Object maskGroup = createActionGroup(context, true, false);
    EXPECT_EQ(maskGroup.getPrimitive("channelTypes").uint32Value(), 0u);
    EXPECT_EQ(blendingOf(maskGroup), (Blending { { 2, 0 } }));
    EXPECT_TRUE(maskGroup.getBool("enabled"));

    const Object compare = createCompareFilter(context, false);
    EXPECT_EQ(compare.getIntValue("operandLeft"), 1);
    EXPECT_EQ(compare.getIntValue("operandRight"), 0);
    EXPECT_EQ(compare.getIntValue("operation"), 2);
    EXPECT_FLOAT_EQ(compare.getPrimitive("tolerance").floatValue(), 0.1f);
    EXPECT_FLOAT_EQ(compare.getPrimitive("hardness").floatValue(), 0.9f);
    EXPECT_FLOAT_EQ(compare.getPrimitive("constantValue").floatValue(), 0.5f);
    EXPECT_EQ(compare.getIntValue("layerChannel"), 2);
    EXPECT_TRUE(compare.getBool("enabled"));
    EXPECT_EQ(compare.getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);
    EXPECT_EQ(blendingOf(compare), defaultLayerBlending());
    // Both forms come from the same builder. In a mask the channel mask becomes 0 and the blending
    // list shrinks to the single entry.
    const Object maskCompare = createCompareFilter(context, true);
    EXPECT_EQ(maskCompare.getPrimitive("channelTypes").uint32Value(), 0u);
    EXPECT_EQ(blendingOf(maskCompare), (Blending { { 2, 0 } }));

    // This builder takes the channel mask itself rather than a flag, so 0 is what a mask passes.
    const Object levels = createLevelsFilter(context, 0);
    EXPECT_TRUE(levels.getBool("enabled"));
    EXPECT_EQ(levels.getPrimitive("channelTypes").uint32Value(), 0u);
    EXPECT_EQ(float3Of(levels.getObject("levels"), "outputMaximum"), (std::vector<float> { 1, 1, 1 }));
    EXPECT_EQ(levels.getObject("levels").getIntValue("clamp"), 0);

    // The flag means a mask here too, which is why the channel mask is expected to be 0.
    const Object selection = createColorSelectionFilter(context, true);
    EXPECT_EQ(selection.getPrimitive("channelTypes").uint32Value(), 0u);
    EXPECT_EQ(float3Of(selection, "outputColor"), (std::vector<float> { 1, 1, 1 }));
    EXPECT_FLOAT_EQ(selection.getPrimitive("hardness").floatValue(), 1.f);
    EXPECT_TRUE(selection.getObject("sourceBitmap").is<PaintData::DataBitmap>());

    const Object procedural = createProceduralFilter(context, false);
    EXPECT_EQ(procedural.getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);
    EXPECT_TRUE(procedural.getBool("enabled"));
}

TEST_F(Builders, BrushesEmittersAndPaintTools)
{
    Object action = context.createObject("DataActionPaint");
    initializePaintAction(action);
    EXPECT_TRUE(action.getBool("enabled"));
    EXPECT_FLOAT_EQ(action.getPrimitive("opacity").floatValue(), 1.f);
    EXPECT_EQ(action.getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);
    EXPECT_EQ(action.getIntValue("projSamplingWrap"), 0);
    EXPECT_TRUE(action.getBool("projDuplicates"));
    EXPECT_TRUE(action.getBool("stencilPostBlending"));
    const PaintData::Matrix3 matrix = action.getPrimitive("projMatrix").matrix3Value();
    // The nine values are read column by column: the first two columns scale by 0.5 and the third
    // adds 0.5. A coordinate of -1 becomes 0 and 1 becomes 1, so the matrix takes the range -1 to
    // 1 onto 0 to 1.
    EXPECT_EQ(std::vector<float>(matrix.data(), matrix.data() + 9),
        (std::vector<float> { 0.5f, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 1 }));
    // Column-major: the offset sits in the last column.
    EXPECT_FLOAT_EQ(matrix(0, 2), 0.5f);
    ASSERT_EQ(action.arraySize("sourceTransparent"), 1u);
    // The transparent source is a uniform black for all channels. There has to be exactly one,
    // because the presenter's getter answers null for any other number.
    const Object transparent = action.getObjectAt("sourceTransparent", 0);
    EXPECT_TRUE(transparent.is<PaintData::DataSourceUniform>());
    EXPECT_EQ(transparent.getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);
    EXPECT_EQ(float3Of(transparent, "color"), (std::vector<float> { 0, 0, 0 }));
    EXPECT_FLOAT_EQ(transparent.getPrimitive("opacity").floatValue(), 1.f);

    const Object brush = action.getObject("brush");
    ASSERT_TRUE(brush.is<PaintData::DataBrush>());
    EXPECT_FLOAT_EQ(brush.getPrimitive("flow").floatValue(), 1.f);
    EXPECT_EQ(brush.getIntValue("alignment"), 3);
    EXPECT_EQ(brush.getIntValue("filtering"), 0);
    EXPECT_TRUE(brush.getBool("cullingEnabled"));
    EXPECT_FLOAT_EQ(brush.getPrimitive("brushSize").floatValue(), 0.1f);
    EXPECT_EQ(brush.getIntValue("brushSizeSpace"), 1);
    const Object stroke = brush.getObject("stampsEmitter");
    ASSERT_TRUE(stroke.is<PaintData::DataEmitterStroke>());
    EXPECT_FLOAT_EQ(stroke.getPrimitive("spacing").floatValue(), 0.2f);
    EXPECT_FLOAT_EQ(stroke.getPrimitive("aspectRatio").floatValue(), 1.f);
    EXPECT_FLOAT_EQ(stroke.getPrimitive("pressure2Size").floatValue(), 1.f);
    EXPECT_FALSE(stroke.getBool("followPath"));

    // Without particle effects the emitter is still complete: its own settings have their starting
    // values, the emitter URL is empty and there are no tweaks.
    const Object physics = createPhysicsEmitter(context, nullptr, nullptr);
    ASSERT_TRUE(physics.is<PaintData::DataEmitterPhysics>());
    EXPECT_FLOAT_EQ(physics.getPrimitive("deltaTime").floatValue(), 0.05f);
    EXPECT_EQ(physics.getIntValue("source"), 1);
    EXPECT_EQ(physics.getByteArray("urlEmitter"), "");
    // The sizes are unsigned, so a sum of zero means that both lists are empty.
    EXPECT_EQ(physics.arraySize("tweaksEmitter") + physics.arraySize("tweaksReceiver"), 0u);
}

TEST_F(Builders, PaintToolFailureIsLoggedAndStops)
{
    // The capture has to exist before the failing call, or the logged line would be missed.
    LogCapture log;
    // A fill action has "enabled" but no "opacity", so the initialiser gets through its first
    // write and then fails.
    Object fill = context.createObject("DataActionFill"); // no "opacity" member
    initializePaintAction(fill);
    // What was written before the failure stays; nothing is rolled back.
    EXPECT_TRUE(fill.getBool("enabled"));
    EXPECT_EQ(fill.arraySize("sources"), 0u);
    const QStringList lines = log.lines();
    // Exactly one line is expected, and this is asserted first because front() needs a line to
    // read.
    ASSERT_EQ(lines.size(), 1);
    // The line has to name the log channel, the source file and the missing member, which is what
    // someone needs to trace the failure.
    EXPECT_TRUE(lines.front().contains("Data helpers")) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().contains("PaintToolDefaults.cpp")) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().contains("opacity")) << lines.front().toStdString();
}

TEST_F(Builders, EmittersTakeTheParticleEffectsUrlAndOneTweakPerAttribute)
{
    // The fake effects and the hook must stay alive until the last read, so they live for the
    // whole test.
    NamedParticles particles;
    Object physics = createPhysicsEmitter(context, nullptr, nullptr);
    setEmitterResource(physics, "tweaksEmitter", "urlEmitter", &particles.bare, context);
    EXPECT_EQ(physics.getByteArray("urlEmitter"), particles.bare.resourceUrl().toStdString());
    EXPECT_EQ(physics.arraySize("tweaksEmitter"), 0u);

    // The member names are passed in, so the same function fills either the emitter side or the
    // receiver side. The emitter side set above is a separate pair of members.
    setEmitterResource(physics, "tweaksReceiver", "urlReceiver", &particles.rich, context);
    EXPECT_EQ(physics.getByteArray("urlReceiver"), particles.rich.resourceUrl().toStdString());
    ASSERT_EQ(physics.arraySize("tweaksReceiver"), 2u); // the attribute of an unknown kind gives none
    // Tweaks follow the order of the attributes, and the attribute's default becomes the tweak's
    // value: "size" starts at 2.5.
    const Object size = physics.getObjectAt("tweaksReceiver", 0);
    EXPECT_TRUE(size.is<PaintData::DataTweakFloat>());
    EXPECT_EQ(size.getByteArray("identifier"), "size");
    EXPECT_FLOAT_EQ(size.getPrimitive("value").floatValue(), 2.5f);
    EXPECT_TRUE(physics.getObjectAt("tweaksReceiver", 1).is<PaintData::DataTweakInt2>());
    EXPECT_EQ(particles.lockedReads, 2); // both effects were read under their lock
}

TEST_F(Builders, MaskInversionTogglesALevelsEffectOnTop)
{
    Object layer = document.layer(0);
    Object mask = context.createObject("DataStackActions");
    // The stack is attached as the layer's mask before it is inverted; the end of this test shows
    // that a content stack is left alone.
    layer.setObject("maskActions", mask);
    // The undo stack is declared before the modifier that points to it, so it is destroyed after
    // it.
    QUndoStack undo;
    DataModifier modifier(&undo);

    // An empty mask gets a levels effect whose output runs from 1 down to 0, which turns a value
    // of 0.2 into 0.8. This takes one undo step.
    invertMask(mask, modifier);
    ASSERT_EQ(mask.arraySize("items"), 1u);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), "Add to items");
    const Object levels = mask.getObjectAt("items", 0).getObject("levels");
    EXPECT_EQ(float3Of(levels, "outputMinimum"), (std::vector<float> { 1, 1, 1 }));
    EXPECT_EQ(float3Of(levels, "outputMaximum"), (std::vector<float> { 0, 0, 0 }));

    // A second inversion swaps the outputs of the effect that is already there. The item count
    // stays 1, and the handle taken above sees the new values because the object was not replaced.
    invertMask(mask, modifier);
    EXPECT_EQ(mask.arraySize("items"), 1u);
    EXPECT_EQ(float3Of(levels, "outputMinimum"), (std::vector<float> { 0, 0, 0 }));
    EXPECT_EQ(float3Of(levels, "outputMaximum"), (std::vector<float> { 1, 1, 1 }));
    // One undo takes back the second inversion only: the effect is still in the mask and its
    // output maximum is 0 again.
    undo.undo();
    EXPECT_EQ(float3Of(levels, "outputMaximum"), (std::vector<float> { 0, 0, 0 }));

    const Object content = layer.getObject("actions");
    const std::size_t before = content.arraySize("items");
    // The layer's content is no mask, so the call must add nothing to it.
    invertMask(content, modifier);
    EXPECT_EQ(content.arraySize("items"), before);
}

TEST_F(Builders, NewTextureSetSurvivesTheBinaryCodecAsReadIndependently)
{
    // The test uses a context of its own, apart from the fixture's, because the encoded document
    // needs its own root.
    DataContext own;
    Object doc = own.createObject("DataDocument");
    own.setRoot(doc);
    doc.appendObject("materials", createMaterial(own, 0, "default_material", QSize(11, 11)));
    std::ostringstream out;
    // The encoder writes to memory first; the same bytes then go to a file, where a reader in
    // another process can open them.
    IDataSerializer::binaryEncode(out, TranslatedValue(doc), PaintData::paintDataVersion);
    const std::string bytes = out.str();

    // A fresh uuid in the folder name keeps runs that share the temporary directory from
    // overwriting each other's file.
    const QString folder = testTempDir() + "/builders-" + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(folder);
    QFile file(folder + "/doc.bin");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Closing flushes the buffered bytes; the reader starts afterwards and must find the complete
    // file.
    file.close();
    QProcess reader;
    // The file is decoded by a separate Python script, not by the application's own decoder, so an
    // error made alike in encoding and decoding cannot hide itself.
    reader.start("python3", { QString(LIMNEX_SOURCE_DIR) + "/src/data/tests/codec/read_codec.py", file.fileName() });
    // The wait is limited to 60 seconds, so a hanging reader, or one that cannot be started, fails
    // the test instead of blocking it.
    ASSERT_TRUE(reader.waitForFinished(60000));
    // The script's error output goes into the failure message, as the exit code alone would not
    // tell what it could not read.
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // The reader prints each object as its "class" and its "members", so every step down into the
    // document goes through "members" again.
    const QJsonObject root = QJsonDocument::fromJson(reader.readAllStandardOutput()).object().value("root").toObject();
    ASSERT_EQ(root.value("class").toString(), "DataDocument");
    const QJsonObject material
        = root.value("members").toObject().value("materials").toArray().at(0).toObject().value("members").toObject();
    EXPECT_EQ(material.value("sceneMaterialName").toString(), "default_material");
    EXPECT_EQ(material.value("resolutionLog2").toArray(), (QJsonArray { 11, 11 }));
    EXPECT_EQ(material.value("paddingMode").toInt(), 1);
    EXPECT_EQ(material.value("additionalNormalMapBlending").toInt(), 26);
    EXPECT_EQ(material.value("additionalAmbientOcclusionMapBlending").toInt(), 4);
    // A missing key gives an empty JSON value rather than an error, so a wrong path shows up in
    // the comparisons below and not at this point.
    const QJsonObject stack = material.value("stacks").toArray().at(0).toObject().value("members").toObject();
    EXPECT_EQ(stack.value("label").toString(), "");
    QList<int> types, formats;
    for (const QJsonValue& channel : stack.value("channels").toArray()) {
        types << channel.toObject().value("members").toObject().value("type").toInt();
        formats << channel.toObject().value("members").toObject().value("format").toInt();
    }
    // Types and formats are those that the builder test expects in memory, so a difference here
    // points to the encoding.
    EXPECT_EQ(types, (QList<int> { 0x1, 0x2000, 0x80, 0x400000, 0x2 }));
    EXPECT_EQ(formats, (QList<int> { 0, 1, 1, 6, 5 }));
    const QJsonObject layer
        = stack.value("stack").toObject().value("members").toObject().value("items").toArray().at(0).toObject();
    EXPECT_EQ(layer.value("class").toString(), "DataLayerColor");
    const QJsonObject layerMembers = layer.value("members").toObject();
    EXPECT_EQ(layerMembers.value("label").toString(), "Layer 1");
    EXPECT_EQ(layerMembers.value("maskInitial").toInt(), 1);
    // One entry for each channel bit from 0 to 27. Only the number is checked here, since the
    // modes are compared in the tests above.
    EXPECT_EQ(layerMembers.value("perChannelBlending").toArray().size(), 28);
    const QJsonArray actions
        = layerMembers.value("actions").toObject().value("members").toObject().value("items").toArray();
    // The count is asserted before the first action is looked at, as the last two checks describe
    // that one group.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.at(0).toObject().value("class").toString(), "DataActionGroup");
    EXPECT_EQ(actions.at(0).toObject().value("members").toObject().value("perChannelBlending").toArray().size(), 28);
}
