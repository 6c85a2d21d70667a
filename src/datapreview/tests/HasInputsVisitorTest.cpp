// Whether a tree holds procedural inputs: the visit step on each kind of object, and the walk over a document.
#include "datapreview/src/HasInputsVisitor.h"

#include "data/src/DataContext.h"
#include "datautils/src/DocumentBuilders.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

using namespace PaintData;

TEST(HasInputsVisitorTest, OnlyProceduralInputsAreFoundAndStopTheWalk)
{
    registerPaintDataClasses();
    DataContext context;
    const struct
    {
        const char* className; // nullptr: a null object
        bool goesOn;
        bool found;
    } cases[] = {
        { nullptr, true, false },
        { "DataProceduralInputsSource", false, true },
        // What holds the inputs, and other sources, are walked through.
        { "DataProcedural", true, false },
        { "DataSourceProcedural", true, false },
        { "DataSourceUniform", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className ? c.className : "null");
        const Object object = c.className ? context.createObject(c.className) : Object();
        HasInputsVisitor visitor;
        EXPECT_EQ(visitor.beginObject(object), c.goesOn);
        EXPECT_EQ(visitor.found, c.found);
    }
}

TEST(HasInputsVisitorTest, ProceduralInputsAreFoundAnywhereInTheTree)
{
    registerPaintDataClasses();
    DataContext context;
    Object document = context.create<DataDocument>();
    context.setRoot(document);
    Object material = context.create<DataMaterial>();
    document.appendObject("materials", material);
    HasInputsVisitor empty;
    document.accept(empty);
    EXPECT_FALSE(empty.found);

    // A texture set whose fill layer paints a procedural source.
    Object source = context.create<DataSourceProcedural>();
    Object procedural = context.create<DataProcedural>();
    source.setObject("procedural", procedural);
    Object stack = context.create<DataMaterialStack>();
    material.appendObject("stacks", stack);
    Object layers = context.create<DataStackLayers>();
    stack.setObject("stack", layers);
    Object fill = createFillLayer(context, 1, {});
    layers.appendObject("items", fill);
    fill.getObject("actions").getObjectAt("items", 0).appendObject("sources", source);
    HasInputsVisitor withoutInputs;
    document.accept(withoutInputs);
    EXPECT_FALSE(withoutInputs.found);

    procedural.appendObject("sourcesInputs", context.create<DataProceduralInputsSource>());
    HasInputsVisitor nested;
    document.accept(nested);
    EXPECT_TRUE(nested.found);
}

} // namespace
} // namespace Qvx
