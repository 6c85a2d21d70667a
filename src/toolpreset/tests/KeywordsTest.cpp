// The behaviour keywords a tool preset's data gives: one setter call for types 1, 2 and 4, none otherwise,
// and which members count for which type.

#include "ToolPresetTestSupport.h"
#include "resources/src/ResourceMetaData.h"

#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using namespace ToolPresetTest;

// Builds preset data by hand instead of capturing it, so a test can pair a tool with a type that a
// capture would refuse. One context owns the objects of a test.
struct Keywords : ::testing::Test
{
    Keywords() { registerClasses(); }

    Object tweak(const std::string& identifier)
    {
        Object t = context.createObject("DataTweakFloat");
        t.setPrimitive("identifier", Primitive(PaintData::ByteArray(identifier)));
        return t;
    }
    // A procedural source whose graph has a tweak of `identifier`.
    Object procedural(const std::string& identifier)
    {
        Object source = context.createObject("DataSourceProcedural");
        Object graph = context.createObject("DataProcedural");
        // The tweak sits on the graph and not on the source, so the walk has to pass through the
        // source to find it.
        graph.appendObject("tweaks", tweak(identifier));
        source.setObject("procedural", graph);
        return source;
    }
    // The type is a plain number here, which lets the tests store values the enum does not name.
    // An invalid tool leaves "preset" unset.
    Object data(const Object& tool, uint32_t type)
    {
        Object root = context.createObject("DataToolPreset");
        root.setPrimitive("type", Primitive(type));
        if (tool.isValid())
            root.setObject("preset", tool);
        return root;
    }
    // The calls the setter sees: -1 for none, else the keywords of the one call (sorted).
    std::pair<int, QStringList> collect(const Object& root)
    {
        // Starts at 0, so data of an unknown type comes back as 0 calls with an empty list.
        int calls = 0;
        QStringList keywords;
        ResourcePresetDef::collectMetaData(root, [&](const ResourceMetaData::Key& key, const QVariant& value) {
            ++calls;
            // Compares addresses, not contents: the walk has to report under the one shared key
            // object.
            EXPECT_EQ(&key, &MetaDataKeys::resourceKeywords());
            keywords = value.toStringList();
        });
        // The keywords come out of a hash set in no fixed order, so they are sorted before they
        // are compared.
        keywords.sort();
        return { calls, keywords };
    }

    DataContext context;
};

// Each row builds a tool and lists the keywords expected for types 1, 2 and 4. Builders are
// functions because the tool is made afresh for each type, so no preset shares its tool with
// another.
TEST_F(Keywords, ByToolAndType)
{
    using Build = std::function<Object()>;
    const QStringList none, dynamic { "dynamicstroke" }, seed { "randomseed" }, both { "dynamicstroke", "randomseed" };
    const struct
    {
        const char* what;
        Build tool;
        QStringList material, brush, whole; // types 1, 2, 4
    } rows[] = {
        { "no tool", [] { return Object(); }, none, none, none },
        { "time on the colour source",
            [&] {
                Object paint = makeTool(context, "DataActionPaint");
                // A colour source is left out by the brush type, hence the empty middle column.
                paint.appendObject("sourceColor", procedural("$time"));
                return paint;
            },
            dynamic, none, dynamic },
        { "stampIndex on the transparency source",
            [&] {
                Object paint = makeTool(context, "DataActionPaint");
                // The mirror case: a material preset leaves the transparency sources out.
                paint.appendObject("sourceTransparent", procedural("stampIndex"));
                return paint;
            },
            none, dynamic, dynamic },
        { "both sources give one keyword",
            [&] {
                Object paint = makeTool(context, "DataActionPaintProj");
                // Material sees the colour source and brush the transparency source, while the
                // whole tool sees both and still reports the shared keyword once.
                paint.appendObject("sourceColor", procedural("$time"));
                paint.appendObject("sourceTransparent", procedural("stampIndex"));
                return paint;
            },
            dynamic, dynamic, dynamic },
        { "the stencil never counts",
            [&] {
                Object paint = makeTool(context, "DataActionPaint");
                // The identifier would give a keyword anywhere else, so the empty result is due to
                // the stencil alone.
                paint.setObject("sourceStencil", procedural("$randomseed"));
                return paint;
            },
            none, none, none },
        { "a physics emitter's receiver tweaks",
            [&] {
                // The tweak hangs on the brush and not on a source list, so it counts for the
                // material type too, although a clone tool could not be captured as a material.
                Object clone = makeTool(context, "DataActionClone", "DataEmitterPhysics");
                clone.getObject("brush")
                    .getObject("stampsEmitter")
                    .appendObject("tweaksReceiver", tweak("$randomseed"));
                return clone;
            },
            seed, seed, seed },
        { "a stroke emitter has none", [&] { return makeTool(context, "DataActionEraser", "DataEmitterStroke"); }, none,
            none, none },
        { "group, fill, sources' inputs",
            [&] {
                // The walk goes from the group through its stack to the fill, then to the outer
                // graph, whose "other" gives nothing, and through that graph's input to the inner
                // "$randomseed". No step asks the type, so the three columns agree.
                Object group = context.createObject("DataActionGroup");
                Object stack = context.createObject("DataStackActions");
                group.setObject("subStack", stack);
                Object fill = makeTool(context, "DataActionFill");
                stack.appendObject("items", fill);
                Object outer = procedural("other");
                Object inputs = context.createObject("DataProceduralInputsSource");
                inputs.setObject("source", procedural("$randomseed"));
                outer.getObject("procedural").appendObject("sourcesInputs", inputs);
                fill.appendObject("sources", outer);
                return group;
            },
            seed, seed, seed },
        { "a procedural filter",
            [&] {
                Object filter = context.createObject("DataActionFilterProcedural");
                Object graph = context.createObject("DataProcedural");
                // Two tweaks with different keywords on one graph, so the result is a list of two.
                graph.appendObject("tweaks", tweak("stampIndex"));
                graph.appendObject("tweaks", tweak("$randomseed"));
                filter.setObject("procedural", graph);
                return filter;
            },
            both, both, both },
        { "case and keywords are not identifiers",
            [&] {
                Object paint = makeTool(context, "DataActionPaint");
                // "$Time" differs from "$time" in case, and "randomseed" is the keyword rather
                // than the identifier "$randomseed"; neither matches.
                paint.appendObject("sourceColor", procedural("$Time"));
                paint.appendObject("sourceColor", procedural("randomseed"));
                return paint;
            },
            none, none, none },
    };
    for (const auto& row : rows) {
        const std::pair<uint32_t, QStringList> types[] = { { 1, row.material }, { 2, row.brush }, { 4, row.whole } };
        for (const auto& [type, expected] : types) {
            const auto [calls, keywords] = collect(data(row.tool(), type));
            // One call is expected even where the list is empty, as for the row without a tool.
            EXPECT_EQ(calls, 1) << row.what << " type " << type;
            EXPECT_EQ(keywords, expected) << row.what << " type " << type;
        }
    }
    // Any other type: no call at all.
    for (const uint32_t type : { 0u, 3u, 8u }) {
        Object paint = makeTool(context, "DataActionPaint");
        // This source would give "dynamicstroke" for type 1 or 4, so the absence of a call comes
        // from the type alone.
        paint.appendObject("sourceColor", procedural("$time"));
        EXPECT_EQ(collect(data(paint, type)).first, 0) << type;
    }
}

TEST_F(Keywords, TypedAccessErrors)
{
    // Returns the message of the error, or "no error". The callback fails the test if it runs,
    // since the typed access has to throw before anything is reported.
    const auto failure = [&](const Object& root) {
        try {
            ResourcePresetDef::collectMetaData(root, [](const ResourceMetaData::Key&, const QVariant&) { FAIL(); });
        } catch (const DataException& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(failure(Object()), "Null object access is invalid.");
    EXPECT_EQ(failure(context.createObject("DataBitmap")), "Bad typed access : invalid type");
    // The callback is an empty function: with type 4 and no tool the walk still reaches its one
    // report, and calling it throws.
    EXPECT_THROW(ResourcePresetDef::collectMetaData(data(Object(), 4), {}), std::bad_function_call);
}

} // namespace
} // namespace Qvx
