// The sources of a tool reduced to what the engine renders: one transparency source with the one procedural
// output it uses, and in a mask one untagged colour source.

#include "paintedition/src/ActionSources.h"

#include "data/src/DataContext.h"
#include "data/src/Struct.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

class ActionSourcesTest : public ::testing::Test
{
protected:
    void SetUp() override { PaintData::registerPaintDataClasses(); }

    // A procedural source for `channelTypes` whose graph has one output per tag.
    Object procedural(uint32_t channelTypes, const std::vector<uint32_t>& outputTags)
    {
        Object source = context.createObject("DataSourceProcedural");
        source.setPrimitive("channelTypes", Primitive(channelTypes));
        Object graph = context.createObject("DataProcedural");
        for (uint32_t tag : outputTags) {
            Struct output = context.createStruct("DataProceduralOutput");
            output.setPrimitive("channelTypes", Primitive(tag));
            output.setPrimitive("identifier", Primitive(std::to_string(tag)));
            graph.appendStruct("outputs", output);
        }
        source.setObject("procedural", graph);
        return source;
    }
    static std::vector<std::pair<std::string, uint32_t>> outputsOf(const Object& source)
    {
        std::vector<std::pair<std::string, uint32_t>> outputs;
        const Object graph = source.getObject("procedural");
        for (std::size_t i = 0; i < graph.arraySize("outputs"); ++i) {
            const Struct output = graph.getStructAt("outputs", int32_t(i));
            outputs.emplace_back(
                output.getPrimitive("identifier").stringValue(), output.getPrimitive("channelTypes").uint32Value());
        }
        return outputs;
    }

    DataContext context;
};

TEST_F(ActionSourcesTest, TheTransparencyKeepsItsFirstSourceAndItsProceduralTheOutputOfItsChannels)
{
    Object tool = context.createObject("DataActionPaint");
    const Object first = procedural(2, { 1, 2, 4 });
    tool.appendObject("sourceTransparent", first);
    tool.appendObject("sourceTransparent", context.createObject("DataSourceUniform"));
    tool.appendObject("sourceTransparent", context.createObject("DataSourceUniform"));

    GlobalRecorder log;
    EXPECT_TRUE(normalizeProceduralSource(tool, false));
    ASSERT_EQ(tool.arraySize("sourceTransparent"), 1u);
    EXPECT_EQ(tool.getObjectAt("sourceTransparent", 0).uid(), first.uid());
    const std::vector<std::pair<std::string, uint32_t>> kept { { "2", 0u } };
    EXPECT_EQ(outputsOf(first), kept) << "the output formerly tagged 2, now tagged 0";
    EXPECT_TRUE(log.recorder->taken().empty());

    // No output for the source's channels: none is left, with a warning, and the tool still goes.
    Object lonely = context.createObject("DataActionPaint");
    const Object unmatched = procedural(8, { 1, 2 });
    lonely.appendObject("sourceTransparent", unmatched);
    EXPECT_TRUE(normalizeProceduralSource(lonely, false));
    EXPECT_TRUE(outputsOf(unmatched).empty());
    const std::vector<Recorded> said = log.recorder->taken();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].severity, LogSeverity::Warning);
    EXPECT_EQ(said[0].channel, QStringLiteral("EngineIntegrationHelpers"));
    EXPECT_EQ(said[0].message, QStringLiteral("Procedural source pushed without outputs."));

    // The stroke edition delegate's name does the same.
    Object again = context.createObject("DataActionPaint");
    again.appendObject("sourceTransparent", context.createObject("DataSourceUniform"));
    again.appendObject("sourceTransparent", context.createObject("DataSourceUniform"));
    EXPECT_TRUE(prepareActionSources(again, false));
    EXPECT_EQ(again.arraySize("sourceTransparent"), 1u);
}

TEST_F(ActionSourcesTest, InAMaskTheColourSourceIsOneUntaggedSource)
{
    Object fill = context.createObject("DataActionFill");
    const Object colour = procedural(0x1, { 0x1, 0x80 });
    fill.appendObject("sources", colour);
    Object roughness = context.createObject("DataSourceUniform");
    roughness.setPrimitive("channelTypes", Primitive(uint32_t(0x80)));
    fill.appendObject("sources", roughness);

    EXPECT_TRUE(normalizeProceduralSource(fill, true));
    ASSERT_EQ(fill.arraySize("sources"), 1u);
    const Object kept = fill.getObjectAt("sources", 0);
    EXPECT_EQ(kept.uid(), colour.uid()) << "the base colour source feeds a mask";
    EXPECT_EQ(kept.getPrimitive("channelTypes").uint32Value(), 0u);
    const std::vector<std::pair<std::string, uint32_t>> outputs { { "1", 0u } };
    EXPECT_EQ(outputsOf(kept), outputs);

    // A tool without a colour source has nothing to paint a mask with; its slot stays as it was.
    Object empty = context.createObject("DataActionFill");
    EXPECT_FALSE(normalizeProceduralSource(empty, true));
    EXPECT_EQ(empty.arraySize("sources"), 0u);
    EXPECT_TRUE(normalizeProceduralSource(empty, false));

    // A tool type with no colour-source slot at all paints a mask as it is.
    Object eraser = context.createObject("DataActionEraser");
    EXPECT_TRUE(normalizeProceduralSource(eraser, true));
}

} // namespace
} // namespace Qvx
