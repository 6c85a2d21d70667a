// Which channels a layer paints, on real paint documents: groups, paint and fill layers, masks, instances,
// procedural sources feeding one another, filters and disabled actions.
#include "previewengines/src/LayerSourceChannelTypes.h"

#include "data/src/DataContext.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Builds small layer trees by class and member name in one document, so that the test's table can
// state each layer in a few lines.
class LayerSourceChannelTypesTest : public ::testing::Test
{
protected:
    LayerSourceChannelTypesTest() { PaintData::registerPaintDataClasses(); }

    // `channelTypes` is a bit mask with one bit per channel; sources built here may carry several
    // bits at once.
    Object source(const char* className, uint32_t channelTypes)
    {
        Object made = context.createObject(className);
        made.setPrimitive("channelTypes", Primitive(channelTypes));
        return made;
    }
    // The stack that holds actions, used alike for a layer's content, its mask and the inside of
    // an action group.
    Object actions(std::initializer_list<Object> items)
    {
        Object stack = context.createObject("DataStackActions");
        for (const Object& item : items)
            stack.appendObject("items", item);
        return stack;
    }
    Object layer(const char* className, std::initializer_list<Object> items)
    {
        Object made = context.createObject(className);
        made.setObject("actions", actions(items));
        return made;
    }
    // A paint action keeps its sources in "sourceColor" while a fill action keeps them in
    // "sources", so the walk over a layer has to know both members.
    Object paint(uint32_t channelTypes, bool enabled = true)
    {
        Object action = context.createObject("DataActionPaint");
        action.setPrimitive("enabled", Primitive(enabled));
        action.appendObject("sourceColor", source("DataSourceUniform", channelTypes));
        return action;
    }
    Object fill(uint32_t channelTypes)
    {
        Object action = context.createObject("DataActionFill");
        action.appendObject("sources", source("DataSourceUniform", channelTypes));
        return action;
    }
    // A procedural whose one input is bound to `bound`.
    Object procedural(const Object& bound)
    {
        // The binding has two steps: the procedural lists input objects, and each of these points
        // at its source. The walk must pass through the input to reach `bound`.
        Object made = context.createObject("DataProcedural");
        Object input = context.createObject("DataProceduralInputsSource");
        input.setObject("source", bound);
        made.appendObject("sourcesInputs", input);
        return made;
    }
    // The layers sit in the group's own sub-stack and not in an action stack, so reaching them
    // takes recursion over layers.
    Object group(std::initializer_list<Object> layers)
    {
        Object made = context.createObject("DataLayerGroup");
        Object subStack = context.createObject("DataStackLayers");
        for (const Object& item : layers)
            subStack.appendObject("items", item);
        made.setObject("subStack", subStack);
        return made;
    }

    DataContext context;
};

TEST_F(LayerSourceChannelTypesTest, OrsTheChannelTypesOfEverySourceTheLayerReaches)
{
    // The layers are given as functions so that each one is built inside the loop, under the trace
    // that carries its name.
    const struct
    {
        const char* name;
        std::function<Object()> layer;
        uint32_t expected;
    } cases[] = {
        { "group of a paint layer and a fill layer",
            [&] {
                // 0x81 from the paint layer and 0x2000 from the fill layer combine to 0x2081.
                return group({ layer("DataLayerColor", { paint(0x81) }), layer("DataLayerColor", { fill(0x2000) }) });
            },
            0x2081 },
        { "paint only in the mask",
            [&] {
                Object made = layer("DataLayerColor", {});
                // The paint action with bit 0x1 hangs under "maskActions" alone. Painting a mask
                // does not paint that channel, so 0 is expected.
                made.setObject("maskActions", actions({ paint(0x1) }));
                return made;
            },
            0u },
        { "instance layer", [&] { return context.createObject("DataLayerInstance"); }, 0u },
        { "procedural source binding a bitmap",
            [&] {
                // Both ends count: the procedural source's own 0x1 and the 0x80 of the bitmap
                // feeding it give 0x81.
                Object fed = source("DataSourceProcedural", 0x1);
                fed.setObject("procedural", procedural(source("DataSourceBitmap", 0x80)));
                Object action = context.createObject("DataActionFill");
                action.appendObject("sources", fed);
                return layer("DataLayerColor", { action });
            },
            0x81u },
        { "decal, levels and colour selection add nothing",
            [&] {
                // None of these actions has a source set; they must be passed over without
                // failing.
                return layer("DataLayerColor",
                    { context.createObject("DataActionDecal"), context.createObject("DataActionFilterLevels"),
                        context.createObject("DataActionFilterColorSelection") });
            },
            0u },
        { "a disabled paint action still counts", [&] { return layer("DataLayerColor", { paint(0x4, false) }); },
            0x4u },
        { "an action group and a procedural filter",
            [&] {
                Object inner = context.createObject("DataActionGroup");
                // The group's nested paint gives 0x8 and the filter's bound input gives 0x10,
                // together 0x18.
                inner.setObject("subStack", actions({ paint(0x8) }));
                Object filter = context.createObject("DataActionFilterProcedural");
                filter.setObject("procedural", procedural(source("DataSourceUniform", 0x10)));
                return layer("DataLayerColor", { inner, filter });
            },
            0x18u },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The function adds bits to what the mask already holds, so it has to start from zero for
        // each case.
        uint32_t mask = 0;
        layerSourceChannelTypes(c.layer(), mask);
        EXPECT_EQ(mask, c.expected);
    }
    // A null source must leave the caller's bits alone: 0x100 is neither cleared nor extended.
    uint32_t mask = 0x100;
    sourceChannelTypes(Object(), mask);
    EXPECT_EQ(mask, 0x100u);
}

} // namespace
} // namespace Qvx
