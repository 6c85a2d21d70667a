/*
 * Checks which objects a `LayerPreviewVisitor` collects when it walks a paint document. The
 * fixture builds a document with one texture set and one stack, and its helpers add layers while
 * noting under a readable name each object the visitor should find. The tests then walk from the
 * stack, the texture set or the document, translate the collected objects back to names and
 * compare those with the expected set.
 */
#include "renderservice/src/LayerPreviewVisitor.h"

#include "data/src/DataContext.h"
#include "datautils/src/DocumentBuilders.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace Qvx;

namespace {

// A texture set's stack built with the document builders; `named` keeps the objects the rows expect.
class StackFixture : public ::testing::Test
{
public:
    // Builds the chain document, "materials", "stacks", "stack", where the last member holds the
    // `layers` object that the helpers fill. The table test also calls this by hand for each row,
    // so it must leave a complete new document every time.
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        document = context.createObject("DataDocument");
        context.setRoot(document);
        Object material = context.createObject("DataMaterial");
        document.appendObject("materials", material);
        stack = context.createObject("DataMaterialStack");
        material.appendObject("stacks", stack);
        layers = context.createObject("DataStackLayers");
        stack.setObject("stack", layers);
    }

    // Notes the layer's actions rather than the layer, since the content is what the visitor
    // collects. Returns the layer itself.
    Object paintLayer(Object into, const std::string& name, bool withMask)
    {
        Object layer = createPaintLayer(context);
        into.appendObject("items", layer);
        named[name + ".actions"] = layer.getObject("actions");
        if (withMask)
            named[name + ".mask"] = addMask(layer);
        return layer;
    }
    Object fillLayer(Object into, const std::string& name)
    {
        Object layer = createFillLayer(context, 1, {});
        into.appendObject("items", layer);
        named[name + ".actions"] = layer.getObject("actions");
        return layer;
    }
    // Returns the sub-stack, not the folder, so the result can be passed as `into` to place layers
    // or further folders inside it.
    Object folder(Object into, const std::string& name, bool withMask = false)
    {
        Object f = createFolder(context);
        into.appendObject("items", f);
        named[name + ".subStack"] = f.getObject("subStack");
        if (withMask)
            named[name + ".mask"] = addMask(f);
        return f.getObject("subStack");
    }
    // Noted under the bare name, with no member suffix, because the visitor is expected to collect
    // the instance layer itself.
    Object instance(Object into, const std::string& name, bool withMask)
    {
        Object layer = context.createObject("DataLayerInstance");
        into.appendObject("items", layer);
        named[name] = layer;
        if (withMask)
            named[name + ".mask"] = addMask(layer);
        return layer;
    }
    Object addMask(Object layer)
    {
        Object mask = context.createObject("DataStackActions");
        layer.setObject("maskActions", mask);
        return mask;
    }

    // An object that no helper noted becomes "?", which no row expects, so a stray find fails the
    // comparison. Being a set, the result hides duplicates; the size check after the second walk
    // covers those.
    std::set<std::string> collectedNames(const LayerPreviewVisitor& visitor) const
    {
        std::set<std::string> out;
        for (const Object& o : visitor.collected()) {
            std::string name = "?";
            for (const auto& [n, object] : named)
                if (object == o)
                    name = n;
            out.insert(name);
        }
        return out;
    }

    DataContext context;
    Object document, stack, layers;
    std::map<std::string, Object> named;
};

} // namespace

TEST_F(StackFixture, CollectsMasksContentSubStacksAndInstances)
{
    const struct
    {
        const char* name;
        std::function<void(StackFixture&)> build;
        std::set<std::string> expected;
    } rows[] = {
        { "a paint layer with a mask and a fill layer without one",
            [](StackFixture& f) {
                f.paintLayer(f.layers, "paint", true);
                f.fillLayer(f.layers, "fill");
            },
            { "paint.actions", "paint.mask", "fill.actions" } },
        { "nested folders: both sub-stacks and every nested layer",
            [](StackFixture& f) {
                // `outer` holds `a` and `inner`, and `inner` holds `b` and `c`. Two sub-stacks,
                // three sets of actions and the masks of `outer` and `c` make seven objects.
                Object outer = f.folder(f.layers, "outer", true);
                f.paintLayer(outer, "a", false);
                Object inner = f.folder(outer, "inner");
                f.fillLayer(inner, "b");
                f.paintLayer(inner, "c", true);
            },
            { "outer.subStack", "outer.mask", "a.actions", "inner.subStack", "b.actions", "c.actions", "c.mask" } },
        { "an instance layer contributes itself and its mask",
            [](StackFixture& f) {
                f.instance(f.layers, "plain", false);
                f.instance(f.layers, "masked", true);
            },
            { "plain", "masked", "masked.mask" } },
        { "an empty stack", [](StackFixture&) {}, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new document in the same context, and `named` is emptied so that no
        // object of the previous row can lend its name.
        TearDown();
        named.clear();
        SetUp();
        row.build(*this);
        LayerPreviewVisitor visitor;
        stack.getObject("stack").accept(visitor);
        EXPECT_EQ(collectedNames(visitor), row.expected);
        // A second walk finds the same objects: nothing new.
        stack.getObject("stack").accept(visitor);
        // Compares the raw count, not the names: for the nested folders it must still be 7 after
        // two walks, where collecting again would give 14.
        EXPECT_EQ(visitor.collected().size(), row.expected.size());
    }
}

// Only the four members are entered: a walk from the document reaches the stacks through "materials"
// only if that member were entered, which it is not; from the texture set it goes through "stacks".
TEST_F(StackFixture, OnlyTheStackMembersAreEntered)
{
    // The masked layer gives the walk something to find, so the empty result from the document
    // cannot come from an empty stack.
    paintLayer(layers, "paint", true);
    LayerPreviewVisitor fromDocument;
    document.accept(fromDocument);
    EXPECT_TRUE(fromDocument.collected().empty());

    LayerPreviewVisitor fromMaterial;
    // Index 0 is the one texture set that `SetUp` appended.
    document.getObjectAt("materials", 0).accept(fromMaterial);
    EXPECT_EQ(collectedNames(fromMaterial), (std::set<std::string> { "paint.actions", "paint.mask" }));

    // Struct members are never entered, and a null object is not collected.
    LayerPreviewVisitor visitor;
    // The begin calls are made directly, without a walk; false is the answer that keeps a walk
    // from entering the member.
    EXPECT_FALSE(visitor.beginStruct(Struct()));
    EXPECT_FALSE(visitor.beginObject(Object()));
    EXPECT_TRUE(visitor.collected().empty());
}
