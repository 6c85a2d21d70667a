// Procedural packages meeting layer stacks: which channel an output fills or an input reads, which channels a
// package disables, the sources and instances built for a package, and the reduction of a tool to one source.

#include "DocumentFixture.h"
#include "NamedResources.h"
#include "ProceduralGraphFixture.h"
#include "TextureSetDocument.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/ToolSourceEdits.h"
#include "paintdata/src/DataSources.h"
#include "resources/src/ResourceImage.h"
#include "paintdata/src/DataTweaks.h"

using namespace Qvx;
using namespace DataUtilsTest;

namespace {

TavrelAir::OutputDesc outputWith(const std::string& identifier, const std::string& usage)
{
    FakeGraph graph;
    graph.output(identifier, usage);
    return graph.graph.outputs.front();
}

// Gives one entry for each listed output in array order; 0 stands for an output that fills no
// channel.
std::vector<uint32_t> outputChannels(const Object& procedural)
{
    std::vector<uint32_t> out;
    for (std::size_t i = 0; i < procedural.arraySize("outputs"); ++i)
        out.push_back(
            procedural.getStructAt("outputs", static_cast<int32_t>(i)).getPrimitive("channelTypes").uint32Value());
    return out;
}

std::vector<std::string> outputIdentifiers(const Object& procedural)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < procedural.arraySize("outputs"); ++i)
        out.push_back(
            procedural.getStructAt("outputs", static_cast<int32_t>(i)).getPrimitive("identifier").stringValue());
    return out;
}

class Procedurals : public ::testing::Test
{
protected:
    // The main stack holds basecolor and height; a user channel named "dirt" is added.
    Procedurals() { document.addChannel(document.stack, 0x4000, 1, "dirt"); }

    // Declaration order matters: the hooks are in place before the document is built and go after
    // it, and context is a reference into document, so it has to be declared last.
    FakeGraphHooks hooks;
    TextureSetDocument document;
    DataContext& context = document.context;
};

} // namespace

TEST(ChannelMatching, UsageCodesAndUserTags)
{
    const std::pair<int, unsigned> usages[]
        = { { 0, 0x1000000 }, { 1, 0x1 }, { 4, 0 }, { 7, 0x400000 }, { 12, 0x2000000 }, { 13, 0x4 }, { 22, 0x1000 },
              { 23, 0x8000000 }, { 24, 0 }, { 28, 0x2000 }, { 30, 0 }, { 31, 0 }, { -1, 0 } };
    for (const auto& [usage, type] : usages)
        EXPECT_EQ(channelTypeForUsage(usage), type) << usage;

    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // An empty segment is kept as a pair of empty strings, and a word without = serves as its own
    // value, so three segments give three pairs.
    EXPECT_EQ(parseUserTag("a=1;;b"), (Pairs { { "a", "1" }, { "", "" }, { "b", "b" } }));
    // Keys and values are lower-cased and trimmed at their ends, and only the first = splits:
    // k=a=b gives the value a=b. An empty tag gives no pair at all, not one empty pair.
    EXPECT_EQ(parseUserTag(" Disable = (BaseColor,Height) ; k=a=b"),
        (Pairs { { "disable", "(basecolor,height)" }, { "k", "a=b" } }));
    EXPECT_TRUE(parseUserTag("").empty());
}

TEST_F(Procedurals, OutputsAndInputsFindTheirChannel)
{
    // The usage is tried first, and the identifier only when the usage gives no channel: x with
    // specularColor gives 0x4, while height with the usage any falls back to the name and gives
    // 0x2. User channels can be matched only when a stack is passed.
    struct Row
    {
        std::string identifier, usage;
        Object stack;
        unsigned type;
        bool found;
    } rows[] = {
        { "x", "specularColor", Object(), 0x4, true },
        { "x", "scattering1", Object(), 0, false }, // no channel: the identifier decides
        { "height", "any", Object(), 0x2, true },
        { "Roughness", "", Object(), 0x80, true },
        { "weathering", "", Object(), 0, false },
        { "x", "Dirt", document.stack, 0x4000, true }, // a custom usage finds the user channel named like it
        { "x", "Dirt", Object(), 0, false },
    };
    for (const Row& row : rows) {
        bool found = !row.found;
        EXPECT_EQ(outputChannelType(outputWith(row.identifier, row.usage), row.stack, &found), row.type)
            << row.identifier << " " << row.usage;
        EXPECT_EQ(found, row.found) << row.identifier << " " << row.usage;
    }
    // Case and spaces in the name do not matter. The last argument has to be the stack itself: the
    // texture set around it gives 0 for the same user channel.
    EXPECT_EQ(channelTypeForUsageName("DIRT", document.stack), 0x4000u);
    EXPECT_EQ(channelTypeForUsageName("Base Color", document.stack), 0x1u);
    EXPECT_EQ(channelTypeForUsageName("dirt", document.material), 0u);

    FakeGraph graph;
    // Input 0 is matched by its usage, input 1 by its own identifier and input 2 by neither: its
    // identifier names no channel, and the usage added to it is ignored.
    graph.imageInput("mask_in", "normal").numericInput<float>("normal", 0, 1.f).numericInput<float>("amount", 0, 1.f);
    graph.graph.inputs[2]->channelNames.emplace_back("normal"); // usages of a numeric input do not count
    EXPECT_EQ(inputChannelType(*graph.graph.inputs[0], Object()), 0x400000u);
    EXPECT_EQ(inputChannelType(*graph.graph.inputs[1], Object()), 0x400000u);
    bool found = true;
    EXPECT_EQ(inputChannelType(*graph.graph.inputs[2], Object(), &found), 0u);
    EXPECT_FALSE(found);
}

TEST_F(Procedurals, ChannelTypeOfSearchesThePackageThenTheIdentifier)
{
    FakeGraph withOutput;
    // The name grunge belongs to an output and to an image input with different usages. The second
    // argument of channelTypeOf picks the side: 1 gives the output's roughness, 0x80, and 0 gives
    // the input's height, 0x2.
    withOutput.output("normal", "normal").output("grunge", "roughness").imageInput("grunge", "height");
    FakeGraph without;
    without.output("basecolor", "baseColor");
    const auto ref = ProceduralResourceRef::create(&withOutput, document.stack);
    const auto other = ProceduralResourceRef::create(&without, document.stack);
    const auto none = ProceduralResourceRef::create(nullptr, Object());
    bool found = false;
    EXPECT_EQ(ref->channelTypeOf("normal", 1, &found), 0x400000u);
    EXPECT_TRUE(found);
    found = false;
    // This package has no output called normal, so the identifier itself is matched. The same
    // fallback serves the reference without a graph further down.
    EXPECT_EQ(other->channelTypeOf("normal", 1, &found), 0x400000u);
    EXPECT_TRUE(found);
    EXPECT_EQ(ref->channelTypeOf("grunge", 1), 0x80u);
    EXPECT_EQ(ref->channelTypeOf("grunge", 0), 0x2u); // the input of that name
    EXPECT_EQ(none->channelTypeOf("metallic", 1), 0x2000u);
    EXPECT_EQ(ref->stack(), document.stack);
}

TEST_F(Procedurals, UserTagsDisableChannels)
{
    // disable=true clears the channel of the output that carries the tag; a list clears the
    // channels it names, whatever the output fills. So metallic on a basecolor output clears
    // 0x2000 and leaves 0x1 enabled.
    struct Row
    {
        std::string usage, tag;
        unsigned cleared;
    } rows[] = {
        { "baseColor", "disable=true", 0x1 },
        { "baseColor", "Disable = (BaseColor,Height)", 0x3 },
        { "baseColor", "disable=(basecolor, height)", 0x1 }, // " height" names no channel
        { "scattering2", "disable=true", 0 },
        { "baseColor", "hint=1;disable=metallic", 0x2000 },
        { "baseColor", "hint=disable", 0 },
    };
    for (const Row& row : rows) {
        FakeGraph graph;
        // The numeric output asks to disable normal and is ignored; if it counted, 0x400000 would
        // be missing from each result too. For a cleared mask of 0x3 the expected value is
        // 0xFFFFFFFC.
        graph.output("out", row.usage, row.tag).output("numbers", "", "disable=normal", 0);
        EXPECT_EQ(enabledOutputChannels(*ProceduralResourceRef::create(&graph, Object())), ~row.cleared) << row.tag;
    }
    FakeGraph plain;
    plain.output("basecolor", "baseColor");
    EXPECT_EQ(enabledOutputChannels(*ProceduralResourceRef::create(&plain, Object())), 0xFFFFFFFFu);
    EXPECT_EQ(enabledOutputChannels(*ProceduralResourceRef::create(nullptr, Object())), 0u);
}

TEST_F(Procedurals, MaterialSourcesGiveEachChannelToItsFirstOutput)
{
    // With these the stack has a channel for each usage in the graph, so a 0 in the result can
    // come only from a repeated or a disabled channel.
    document.addChannel(document.stack, 0x80, 1);
    document.addChannel(document.stack, 0x2000, 1);
    document.addChannel(document.stack, 0x400000, 6);
    FakeGraph graph;
    graph.output("color", "baseColor")
        .output("rough", "roughness")
        .output("metal", "metallic")
        .output("mean", "", "", 0) // a numeric output is never listed
        .output("nrm", "normal")
        .output("tint", "baseColor")
        .output("wear", "height", "disable=true");
    const auto ref = ProceduralResourceRef::create(&graph, document.stack);
    const Object source = createProceduralSource(context, *ref, 1);
    ASSERT_TRUE(source.is<PaintData::DataSourceProcedural>());
    const Object procedural = source.getObject("procedural");
    EXPECT_EQ(
        outputIdentifiers(procedural), (std::vector<std::string> { "color", "rough", "metal", "nrm", "tint", "wear" }));
    // tint asks for basecolor, which color has already taken, and wear switches its own channel
    // off. Both stay in the list with 0, so positions still follow the non-numeric outputs of the
    // graph.
    EXPECT_EQ(outputChannels(procedural), (std::vector<uint32_t> { 0x1, 0x80, 0x2000, 0x400000, 0, 0 }));
    EXPECT_EQ(source.getPrimitive("channelTypes").uint32Value(), 0x1u | 0x80 | 0x2000 | 0x400000);
    // This is an index into the listed outputs, where mean is left out: color 0, rough 1, metal 2,
    // nrm 3, tint 4. An output counts here even if it got no channel.
    EXPECT_EQ(procedural.getPrimitive("monoChannelOutputIndex").uint32Value(), 4u); // the last basecolor output
    EXPECT_EQ(procedural.getByteArray("outputIdentifierAlpha"), "channels_Alpha");
    EXPECT_EQ(procedural.getByteArray("urlToTvsRes"), graph.resourceUrl().absolute().toString().toStdString());
    EXPECT_FLOAT_EQ(source.getPrimitive("opacity").floatValue(), 1.f);
    EXPECT_EQ(source.getIntValue("mode"), 0);
    EXPECT_EQ(source.getPrimitive("stampCycleCount").uint32Value(), 16u);

    // Dropped as a resource: no output gets a channel.
    const Object dropped = createSourceForResource(context, &graph);
    EXPECT_EQ(outputChannels(dropped.getObject("procedural")), (std::vector<uint32_t>(6, 0)));
    EXPECT_EQ(dropped.getPrimitive("channelTypes").uint32Value(), 0u);

    FakeGraph noColor;
    // Without a basecolor output the last diffuse one is taken, index 3 of a, d, b, e; with
    // neither of them the index is 0.
    noColor.output("a", "roughness").output("d", "diffuse").output("b", "height").output("e", "diffuse");
    const Object diffuse = createProcedural(context, *ProceduralResourceRef::create(&noColor, Object()), 7);
    EXPECT_EQ(diffuse.getPrimitive("monoChannelOutputIndex").uint32Value(), 3u);
    FakeGraph neither;
    neither.output("a", "roughness");
    const Object plain = createProcedural(context, *ProceduralResourceRef::create(&neither, Object()), 7);
    EXPECT_EQ(plain.getPrimitive("monoChannelOutputIndex").uint32Value(), 0u);
    // The last argument controls what gets filled in. With 0 the procedural is created but its
    // outputs stay empty, so code that is handed one must not assume that an output exists.
    const Object bare = createProcedural(context, *ProceduralResourceRef::create(&neither, Object()), 0);
    EXPECT_EQ(bare.arraySize("outputs"), 0u);
    EXPECT_EQ(bare.getByteArray("outputIdentifierAlpha"), "");
}

TEST_F(Procedurals, InputsBecomeTweaksAndInputSources)
{
    FakeGraph graph;
    graph.output("basecolor", "baseColor")
        .numericInput<float>("amount", 0, 0.25f)
        .numericInput<TavrelAir::Math::Vector3<float>>("tint", 2, { 0.1f, 0.2f, 0.3f })
        .numericInput<TavrelAir::Math::Vector2<int>>("tiles", 8, { 2, 3 })
        .stringInput("label", "abc")
        .imageInput("ao", "ambientOcclusionBase")
        .imageInput("paint", "", "defaultcolor=(255,0,0)")
        .imageInput("plain")
        .imageInput("mesh_position")
        .numericInput<int>("stampIndex", 4, 0)
        .numericInput<int>("stampCycleCount", 4, 4);
    const auto ref = ProceduralResourceRef::create(&graph, document.stack);
    const Object source = createProceduralSource(context, *ref, 1);
    // The graph's count of 4 replaces the default of 16 only because stampIndex is there as well;
    // the last graph of this test has the count alone and keeps 16.
    EXPECT_EQ(source.getPrimitive("stampCycleCount").uint32Value(), 4u);
    const Object procedural = source.getObject("procedural");

    // Six of the ten inputs become tweaks: the five numeric ones and the string, in input order.
    // The four image inputs are handled through sourcesInputs instead.
    ASSERT_EQ(procedural.arraySize("tweaks"), 6u);
    const Object amount = procedural.getObjectAt("tweaks", 0);
    EXPECT_TRUE(amount.is<PaintData::DataTweakFloat>());
    EXPECT_EQ(amount.getByteArray("identifier"), "amount");
    EXPECT_FLOAT_EQ(amount.getPrimitive("value").floatValue(), 0.25f);
    EXPECT_EQ(
        procedural.getObjectAt("tweaks", 1).getPrimitive("value").float3Value(), PaintData::Float3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(procedural.getObjectAt("tweaks", 2).getPrimitive("value").int2Value(), PaintData::Int2(2, 3));
    const Object label = procedural.getObjectAt("tweaks", 3);
    EXPECT_TRUE(label.is<PaintData::DataTweakByteArray>());
    EXPECT_EQ(label.getByteArray("value"), "abc");

    // The mesh-attribute input gets no input source.
    ASSERT_EQ(procedural.arraySize("sourcesInputs"), 3u);
    // An entry keeps the source that feeds it apart from the inputs it serves. Positions skip
    // mesh_position: 0 is ao, 1 is paint and 2 is plain.
    const auto fedBy = [&](int i) { return procedural.getObjectAt("sourcesInputs", i).getObject("source"); };
    EXPECT_EQ(
        procedural.getObjectAt("sourcesInputs", 0).getStructAt("inputs", 0).getPrimitive("identifier").stringValue(),
        "ao");
    EXPECT_TRUE(fedBy(0).is<PaintData::DataSourceBitmap>());
    // An input with a mesh-map usage starts on a bitmap source with an alias URL, which
    // bindMeshMapInputs can later replace with the image of a texture set.
    EXPECT_EQ(fedBy(0).getObject("bitmap").getByteArray("urlToBitmapRes"),
        meshMapAliasUrl(MeshMapUsage_AmbientOcclusion).toStdString());
    // The tag counts to 255 and the source holds floats, so (255,0,0) becomes (1,0,0). An input
    // without a tag is fed plain white.
    EXPECT_EQ(fedBy(1).getPrimitive("color").float3Value(), PaintData::Float3(1.f, 0.f, 0.f));
    EXPECT_EQ(fedBy(1).getPrimitive("channelTypes").uint32Value(), 0u);
    EXPECT_EQ(fedBy(2).getPrimitive("color").float3Value(), PaintData::Float3(1.f, 1.f, 1.f));

    FakeGraph onlyCount;
    onlyCount.output("basecolor", "baseColor").numericInput<int>("stampCycleCount", 4, 4);
    EXPECT_EQ(createProceduralSource(context, *ProceduralResourceRef::create(&onlyCount, Object()), 1)
                  .getPrimitive("stampCycleCount")
                  .uint32Value(),
        16u);
}

TEST_F(Procedurals, TweaksAndInputSourcesRefuseWhatTheyCannotHold)
{
    FakeGraph graph;
    graph.imageInput("img").stringInput("s", "x");
    graph.graph.inputs[1]->type = 7; // a code with no tweak class
    // Neither an image input nor a type code without a tweak class raises; both give a null
    // handle, so the result has to be checked before it is used.
    EXPECT_TRUE(createTweakForInput(context, *graph.graph.inputs[0]).isNull());
    EXPECT_TRUE(createTweakForInput(context, *graph.graph.inputs[1]).isNull());
    // The string input is refused in either place, as the main input and as the alpha input. One
    // image input may fill both, as the next call shows.
    EXPECT_TRUE(createInputsSource(context, *graph.graph.inputs[1], nullptr).isNull());
    EXPECT_TRUE(createInputsSource(context, *graph.graph.inputs[0], graph.graph.inputs[1].get()).isNull());
    const Object withAlpha = createInputsSource(context, *graph.graph.inputs[0], graph.graph.inputs[0].get());
    EXPECT_EQ(withAlpha.getStructAt("inputs", 0).getPrimitive("identifierAlpha").stringValue(), "img");

    EXPECT_TRUE(createSourceForResource(context, nullptr).isNull());
    const auto noGraph = ProceduralResourceRef::create(nullptr, document.stack);
    // A reference without a graph raises, while a null resource, or one that no source can be
    // built for, gives a null handle.
    EXPECT_THROW(createProcedural(context, *noGraph, 7), DataException);
    EXPECT_THROW(createProceduralSource(context, *noGraph, 1), DataException);
    NamedResources shelf;
    EXPECT_TRUE(createSourceForResource(context, shelf.add("brushes/round")).isNull());
}

TEST_F(Procedurals, BitmapAndUniformAndReferenceSources)
{
    const Object bitmap = createBitmapSource(context, "resource://shelf/wood.png");
    EXPECT_EQ(bitmap.getPrimitive("channelTypes").uint32Value(), 0u);
    EXPECT_FLOAT_EQ(bitmap.getPrimitive("opacity").floatValue(), 1.f);
    EXPECT_EQ(bitmap.getObject("bitmap").getByteArray("urlToBitmapRes"), "resource://shelf/wood.png");
    const Object roughness = createUniformSource(context, UniformValue::channelDefault(0x80));
    EXPECT_EQ(roughness.getPrimitive("channelTypes").uint32Value(), 0x80u);
    EXPECT_EQ(roughness.getPrimitive("color").float3Value(), PaintData::Float3(0.3f, 0.3f, 0.3f));
    const Object stencil = createUniformSource(context, stencilSourceKey);
    EXPECT_EQ(stencil.getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);

    // The anchor lies in the content of a layer of the main stack (basecolor, height, dirt).
    Object anchor = context.createObject("DataActionAnchor");
    // This has to come before the reference is created, because the channel bits are taken from
    // the stack that the anchor lies in. Here 0x1, 0x2 and the fixture's 0x4000 give 0x4003.
    document.layer(0).getObject("actions").appendObject("items", anchor);
    const Object reference = createReferenceSource(context, anchor);
    EXPECT_EQ(reference.getPrimitive("channelTypes").uint32Value(), 0x1u | 0x2 | 0x4000);
    EXPECT_EQ(reference.getIntValue("alphaMatte"), 0);
    EXPECT_EQ(reference.getObject("reference").getPrimitive("source").weakRefValue().uid, anchor.uid());
    EXPECT_EQ(reference.getObject("levels").getPrimitive("gamma").float3Value(), PaintData::Float3(1.f, 1.f, 1.f));
    // For an anchor in layer content a call with 0x1 adds nothing, and a call with 0 adds one
    // binding with source 1 and output 0.
    addReferenceBinding(reference, 0x1);
    EXPECT_EQ(reference.getObject("reference").arraySize("bindings"), 0u);
    addReferenceBinding(reference, 0);
    ASSERT_EQ(reference.getObject("reference").arraySize("bindings"), 1u);
    const Struct binding = reference.getObject("reference").getStructAt("bindings", 0);
    EXPECT_EQ(binding.getPrimitive("source").enumValue().value, 1);
    EXPECT_EQ(binding.getPrimitive("output").enumValue().value, 0);

    Object mask = context.createObject("DataStackActions");
    // The member that holds the action stack makes the difference: under maskActions the anchor
    // counts as part of a mask, and the binding that layer content gets for 0 is left out.
    document.layer(1).setObject("maskActions", mask);
    Object maskAnchor = context.createObject("DataActionAnchor");
    mask.appendObject("items", maskAnchor);
    const Object inMask = createReferenceSource(context, maskAnchor);
    addReferenceBinding(inMask, 0);
    EXPECT_EQ(inMask.getObject("reference").arraySize("bindings"), 0u);
}

TEST_F(Procedurals, ToolsAreReducedToOneSource)
{
    const auto tool = [&](std::initializer_list<Object> sources) {
        Object paint = context.createObject("DataActionPaint");
        for (const Object& source : sources)
            paint.appendObject("sourceColor", source);
        return paint;
    };
    const auto uniform = [&](uint32_t types, float r, float g, float b) {
        Object source = createUniformSource(context, r, g, b);
        source.setPrimitive("channelTypes", Primitive(types));
        return source;
    };
    // Uses EXPECT because the ASSERT macros return without a value and so can't stand in a lambda
    // that returns an object.
    const auto onlySource = [](const Object& paint) {
        EXPECT_EQ(paint.arraySize("sourceColor"), 1u);
        return paint.getObjectAt("sourceColor", 0);
    };

    const Object base = uniform(0x1, 0.5f, 0.5f, 0.5f);
    // A basecolor source wins wherever it stands, here second. Its grey stays at 0.5; the luma
    // weights used further down add up to 1, so they would not change it either.
    Object first = tool({ uniform(0x80, 0.3f, 0.3f, 0.3f), base });
    EXPECT_TRUE(reduceToSingleSource(first));
    EXPECT_EQ(onlySource(first), base);
    EXPECT_EQ(base.getPrimitive("color").float3Value(), PaintData::Float3(0.5f, 0.5f, 0.5f));

    // Without a basecolor source a diffuse one, 0x1000000, is preferred to height, and of two the
    // last is kept, like the output index chosen by createProcedural.
    const Object secondDiffuse = createBitmapSource(context, "b");
    secondDiffuse.as<PaintData::DataSourceBitmap>()->channelTypes = 0x1000000;
    const Object firstDiffuse = createBitmapSource(context, "a");
    firstDiffuse.as<PaintData::DataSourceBitmap>()->channelTypes = 0x1000000;
    Object diffuse = tool({ firstDiffuse, secondDiffuse, uniform(0x2, 0, 0, 0) });
    EXPECT_TRUE(reduceToSingleSource(diffuse));
    EXPECT_EQ(onlySource(diffuse), secondDiffuse);

    Object red = tool({ uniform(0x2, 1.f, 0.f, 0.f) });
    reduceToSingleSource(red);
    const float luma = 0.299f; // 0.299 * 1 + 0.587 * 0 + 0.114 * 0
    EXPECT_EQ(onlySource(red).getPrimitive("color").float3Value(), PaintData::Float3(luma, luma, luma));

    FakeGraph graph;
    graph.output("a", "roughness").output("b", "height").output("c", "metallic");
    const Object procedural = createProceduralSource(context, *ProceduralResourceRef::create(&graph, Object()), 1);
    Object withProcedural = tool({ procedural });
    // The surviving procedural is cut down in place as well. It keeps one output, a, which agrees
    // with its monoChannelOutputIndex: 0, since the graph has neither a basecolor nor a diffuse
    // output.
    reduceToSingleSource(withProcedural);
    EXPECT_EQ(outputIdentifiers(procedural.getObject("procedural")), (std::vector<std::string> { "a" }));

    LogCapture log;
    FakeGraph empty;
    const Object noOutputs = createProceduralSource(context, *ProceduralResourceRef::create(&empty, Object()), 1);
    // There is no basecolor or diffuse source in this list, and the first one is kept even though
    // it has no outputs. That is reported in the log and still counts as success.
    Object withEmpty = tool({ noOutputs, uniform(0x2, 0, 0, 0) });
    EXPECT_TRUE(reduceToSingleSource(withEmpty));
    EXPECT_EQ(onlySource(withEmpty), noOutputs);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().contains("Procedural source pushed without outputs.")) << lines.front().toStdString();

    Object eraser = context.createObject("DataActionErase");
    EXPECT_TRUE(reduceToSingleSource(eraser));
    EXPECT_FALSE(reduceToSingleSource(tool({})));
}

TEST_F(Procedurals, MeshMapInputsBindToTheTextureSetsMaps)
{
    NamedResources shelf;
    shelf.owners.push_back(ResourceImage::create("maps/curvature.png", QUrl("/curvature.png"), shelf.shelf, "v1"));
    AbstractResource* curvature = shelf.owners.back().get();
    UrlLookup lookup;
    FakeGraph graph;
    graph.output("basecolor", "baseColor")
        .imageInput("plain")
        .imageInput("curv", "curvature")
        .imageInput("ao", "ambientOcclusionBase")
        .imageInput("thick", "thickness");
    const Object source = createProceduralSource(context, *ProceduralResourceRef::create(&graph, Object()), 1);
    const Object procedural = source.getObject("procedural");
    // The procedural refers to its graph by URL, so the graph has to be found through the lookup
    // before the usages of its inputs can be read.
    lookup.byUrl.insert(QString::fromStdString(procedural.getByteArray("urlToTvsRes")), &graph);
    const QString curvatureUrl = QString::fromStdString(curvature->resourceUrl().toStdString());
    lookup.byUrl.insert(curvatureUrl, curvature);
    // Only curvature gets a map. ao and thick have mesh-map usages but no map, so they are the
    // cases that must stay as they were.
    MaterialPresenter(document.material).setMeshMapUrl(curvatureUrl, MeshMapUsage_Curvature);

    const auto fedBy = [&](int i) { return procedural.getObjectAt("sourcesInputs", i).getObject("source"); };
    const Object thicknessBefore = fedBy(3);
    bindMeshMapInputs(source, document.material);
    EXPECT_TRUE(fedBy(0).is<PaintData::DataSourceUniform>()); // no mesh map
    // Only a map the texture set has is bound, as a bitmap source of its image; the others keep their source.
    EXPECT_EQ(fedBy(1).getObject("bitmap").getByteArray("urlToBitmapRes"), curvature->resourceUrl().toStdString());
    EXPECT_EQ(fedBy(2).getObject("bitmap").getByteArray("urlToBitmapRes"),
        meshMapAliasUrl(MeshMapUsage_AmbientOcclusion).toStdString());
    EXPECT_EQ(fedBy(3), thicknessBefore);

    Object tool = context.createObject("DataActionPaint");
    tool.appendObject("sourceColor", source);
    EXPECT_TRUE(usesMeshMapInput(tool));

    // The walk stops at the first input source without inputs.
    const Object unbound = createProceduralSource(context, *ProceduralResourceRef::create(&graph, Object()), 1);
    // The copied handle still refers to the same object, so the stored input source loses its
    // inputs. It is entry 0, and curv at entry 1, which would otherwise be bound, keeps its alias
    // URL.
    Object(unbound.getObject("procedural").getObjectAt("sourcesInputs", 0)).clearArray("inputs");
    bindMeshMapInputs(unbound, document.material);
    EXPECT_TRUE(unbound.getObject("procedural")
                    .getObjectAt("sourcesInputs", 1)
                    .getObject("source")
                    .getObject("bitmap")
                    .getByteArray("urlToBitmapRes")
        == meshMapAliasUrl(MeshMapUsage_Curvature).toStdString());

    // A graph that cannot be found binds nothing and is not a mesh-map user.
    lookup.byUrl.clear();
    const Object lost = createProceduralSource(context, *ProceduralResourceRef::create(&graph, Object()), 1);
    bindMeshMapInputs(lost, document.material);
    EXPECT_EQ(lost.getObject("procedural")
                  .getObjectAt("sourcesInputs", 1)
                  .getObject("source")
                  .getObject("bitmap")
                  .getByteArray("urlToBitmapRes"),
        meshMapAliasUrl(MeshMapUsage_Curvature).toStdString());
    // The same tool gave true above and only the lookup has been emptied since, so the answer
    // depends on the graph being found at the time of the call.
    EXPECT_FALSE(usesMeshMapInput(tool));
}

TEST_F(Procedurals, UniformFedMeshMapInputsAreNoMeshMapUse)
{
    UrlLookup lookup;
    FakeGraph graph;
    graph.output("basecolor", "baseColor").imageInput("curv", "curvature");
    const Object source = createProceduralSource(context, *ProceduralResourceRef::create(&graph, Object()), 1);
    lookup.byUrl.insert(QString::fromStdString(source.getObject("procedural").getByteArray("urlToTvsRes")), &graph);
    // The input keeps its curvature usage, but a uniform colour now feeds it. The feeding source
    // decides, so the usage alone does not make the tool a mesh-map user.
    Object(source.getObject("procedural").getObjectAt("sourcesInputs", 0))
        .setObject("source", createUniformSource(context, 1, 1, 1));
    Object tool = context.createObject("DataActionPaint");
    tool.appendObject("sourceColor", source);
    EXPECT_FALSE(usesMeshMapInput(tool));

    LogCapture log;
    Object notProcedural = createBitmapSource(context, "x");
    bindMeshMapInputs(notProcedural, document.material); // its procedural is null: logged, nothing bound
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().contains("Null object access")) << lines.front().toStdString();
}
