// Procedural effects built and rebuilt for a package, over its channel mapping against the stack.

#include "DocumentFixture.h"
#include "ProceduralGraphFixture.h"
#include "TextureSetDocument.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/ProceduralChannelMapping.h"
#include "datautils/src/ProceduralResourceRef.h"

#include <QUndoStack>

using namespace Qvx;
using namespace DataUtilsTest;

namespace {

// Flattens an array of structs into pairs of identifier and channel, so one comparison covers
// count, order and content.
std::vector<std::pair<std::string, uint32_t>> structsOf(
    const Object& owner, const std::string& member, const std::string& typeMember)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    for (std::size_t i = 0; i < owner.arraySize(member); ++i) {
        const Struct entry = owner.getStructAt(member, static_cast<int32_t>(i));
        const Primitive type = entry.getPrimitive(typeMember);
        // The two members differ in kind: channelType is an enumeration naming one channel,
        // channelTypes an unsigned mask. Each has to be read with its own accessor.
        out.emplace_back(entry.getPrimitive("identifier").stringValue(),
            typeMember == "channelType" ? static_cast<uint32_t>(type.enumValue().value) : type.uint32Value());
    }
    return out;
}

using Entries = std::vector<std::pair<std::string, uint32_t>>;

class Effects : public ::testing::Test
{
protected:
    Effects()
    {
        // Needed by the last test, which builds through these hooks, and so done before any
        // package is described.
        installProceduralBuilderHooks();
        // Per channel: basecolor and height in and out, a mask image that needs a source, a parameter.
        perChannel.imageInput("basecolor")
            .imageInput("basecolor_alpha")
            .imageInput("height")
            .imageInput("grime")
            .numericInput<float>("amount", 0, 0.5f)
            .output("basecolor", "baseColor")
            .output("height", "height", "disable=true")
            .output("basecolor_alpha");
        // The generic package uses the plain names input and output, tied to no channel, next to
        // the same extra image as the first one.
        generic.imageInput("input").imageInput("grime").output("output").output("output_alpha");
    }
    // These hooks are static state, so they would carry over into the next test. The body runs
    // before the members are destroyed, which means they are cleared while `hooks` is still alive.
    ~Effects() override { ProceduralChannelMapping::setHooks({}); }

    FakeGraphHooks hooks;
    TextureSetDocument document; // main stack: basecolor and height
    // A reference into the document, so it has to be declared after it.
    DataContext& context = document.context;
    FakeGraph perChannel { "filters/dirt" };
    FakeGraph generic { "filters/blur" };
};

} // namespace

TEST_F(Effects, PerChannelPackagesMapEachChannelInAndOut)
{
    // The reference ties the package to a stack, because which channels are mapped depends on what
    // that stack has.
    const auto ref = ProceduralResourceRef::create(&perChannel, document.stack);
    const Object filter = createProceduralFilter(context, *ref);
    // Four image inputs give two entries. The alpha image is folded into the basecolor entry, as
    // the next check shows, and grime matches no channel.
    EXPECT_EQ(structsOf(filter, "inputs", "channelType"), (Entries { { "basecolor", 0x1 }, { "height", 0x2 } }));
    EXPECT_EQ(filter.getStructAt("inputs", 0).getPrimitive("identifierAlpha").stringValue(), "basecolor_alpha");
    // ~0x2 is 0xFFFFFFFD, every bit but the height one. The height output is still listed below;
    // it is only switched off in the mask.
    EXPECT_EQ(filter.getPrimitive("channelTypes").uint32Value(), ~0x2u); // the height output disables itself
    EXPECT_TRUE(filter.getBool("enabled"));
    const Object procedural = filter.getObject("procedural");
    EXPECT_EQ(structsOf(procedural, "outputs", "channelTypes"), (Entries { { "basecolor", 0x1 }, { "height", 0x2 } }));
    EXPECT_EQ(procedural.getStructAt("outputs", 0).getPrimitive("identifierAlpha").stringValue(), "basecolor_alpha");
    // The image that matched no channel becomes an input needing a source of its own, with its
    // identifier one level further down.
    ASSERT_EQ(procedural.arraySize("sourcesInputs"), 1u);
    EXPECT_EQ(
        procedural.getObjectAt("sourcesInputs", 0).getStructAt("inputs", 0).getPrimitive("identifier").stringValue(),
        "grime");
    // The numeric parameter becomes a tweak; images never end up here.
    ASSERT_EQ(procedural.arraySize("tweaks"), 1u);
    EXPECT_EQ(procedural.arraySize("outputs"), 2u);
}

TEST_F(Effects, GenericPackagesHaveOneInputAndOneOutputWithoutChannel)
{
    const auto ref = ProceduralResourceRef::create(&generic, document.stack);
    const QList<Struct> inputs = createEffectInputs(context, *ref);
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(inputs.front().getPrimitive("identifier").stringValue(), "input");
    // Channel 0 stands for no channel in particular, and the output below carries an empty mask
    // for the same reason.
    EXPECT_EQ(inputs.front().getPrimitive("channelType").enumValue().value, 0);
    const Object procedural = createEffectProcedural(context, *ref);
    EXPECT_EQ(structsOf(procedural, "outputs", "channelTypes"), (Entries { { "output", 0 } }));
    EXPECT_EQ(procedural.getStructAt("outputs", 0).getPrimitive("identifierAlpha").stringValue(), "output_alpha");
    EXPECT_EQ(procedural.arraySize("sourcesInputs"), 1u);

    // A generic input with a per-channel output fits neither scheme, so nothing is mapped on
    // either side, and no failure is raised.
    FakeGraph neither;
    neither.imageInput("input").output("basecolor", "baseColor");
    const auto mixed = ProceduralResourceRef::create(&neither, document.stack);
    EXPECT_TRUE(createEffectInputs(context, *mixed).isEmpty());
    EXPECT_EQ(createEffectProcedural(context, *mixed).arraySize("outputs"), 0u);
}

TEST_F(Effects, RebuildReplacesEveryInputThroughTheModifier)
{
    Object filter = createProceduralFilter(context, false);
    // Five old inputs against two new ones: a rebuild that merely overwrote by index would leave
    // three of them behind.
    for (int i = 0; i < 5; ++i) {
        Struct old = context.createStruct("DataProceduralInput");
        old.setPrimitive("identifier", Primitive("old" + std::to_string(i)));
        filter.appendStruct("inputs", old);
    }
    document.layer(0).getObject("actions").appendObject("items", filter);
    // Declared before the modifier, which holds a pointer to it, so that it is destroyed after it.
    QUndoStack undo;
    DataModifier modifier(&undo);
    const auto ref = ProceduralResourceRef::create(&perChannel, document.stack);
    setProceduralEffect(filter, *ref, &modifier);
    EXPECT_EQ(structsOf(filter, "inputs", "channelType"), (Entries { { "basecolor", 0x1 }, { "height", 0x2 } }));
    EXPECT_EQ(filter.getPrimitive("channelTypes").uint32Value(), ~0x2u);
    EXPECT_EQ(filter.getObject("procedural").getByteArray("urlToTvsRes"),
        perChannel.resourceUrl().absolute().toString().toStdString());
    // Five removals, two new inputs and two further changes make nine commands, each a step of its
    // own because no macro is open.
    EXPECT_EQ(undo.count(), 5 + 2 + 2);
    while (undo.canUndo())
        undo.undo();
    // Undoing everything must bring back the old inputs and also the missing procedural, so each
    // change has to go through the modifier.
    EXPECT_EQ(filter.arraySize("inputs"), 5u);
    EXPECT_TRUE(filter.getObject("procedural").isNull());

    // Inside an open macro the removals are collected, and still empty the array once applied.
    modifier.startMacro("Set effect");
    setProceduralEffect(filter, *ref, &modifier);
    // While the macro is open the array still reads five. Code that waits for the size to drop
    // after each removal would not work here.
    EXPECT_EQ(filter.arraySize("inputs"), 5u);
    modifier.endMacro();
    EXPECT_EQ(structsOf(filter, "inputs", "channelType"), (Entries { { "basecolor", 0x1 }, { "height", 0x2 } }));
}

TEST_F(Effects, TheReplacementBuildsThroughTheInstalledHooks)
{
    const ResourceReplacementHooks& installed = resourceReplacementHooks();
    // Stops the test if either hook is missing, since both are called below.
    ASSERT_TRUE(installed.createProceduralSource && installed.createProceduralEffect);
    const Object source = installed.createProceduralSource(&context, &perChannel, document.stack, 1);
    // The last argument of the call is the channel mask of the new source.
    EXPECT_EQ(source.getPrimitive("channelTypes").uint32Value(), 0x1u);
    const Object effect = installed.createProceduralEffect(&context, &generic, document.stack);
    EXPECT_EQ(effect.arraySize("inputs"), 1u);
}
