// The walk over the resource URLs of a paint document and their conversion in one pass.

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataObjectArena.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataResourceUrls.h"
#include "paintdata/tests/classes/CompleteDocument.h"
#include "paintdata/tests/classes/PaintClasses.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <stdexcept>

using namespace Qvx;
using namespace Qvx::PaintData;
using PaintClassesTest::DocumentBuilder;

namespace {

// Every resource-URL member reachable through owning members, found from the field tables: what the walk
// must visit, in its order.
void referenceWalk(
    void* object, const ClassDescriptor* d, std::vector<ByteArray*>& urls, std::vector<const void*>* urlLess = nullptr)
{
    using namespace PaintClassesTest;
    if (urlLess && DataObjectArena::urlLessObjects().contains(object))
        urlLess->push_back(object); // read all the same: it must hold none
    for (const FieldDescriptor* f : allFields(d)) {
        switch (f->type) {
        case DataType_ByteArray:
            if (f->flags & FieldFlag_ResourceUrl)
                urls.push_back(reinterpret_cast<ByteArray*>(at(object, f)));
            break;
        case DataType_Pointer:
            if (DataContentBase* child = pointerAt(object, f).getBase())
                referenceWalk(child, child->descriptor(), urls, urlLess);
            break;
        case DataType_PointerArray:
            for (std::size_t i = 0; i < listAt(object, f).size(); ++i)
                referenceWalk(listAt(object, f).at(i), listAt(object, f).at(i)->descriptor(), urls, urlLess);
            break;
        case DataType_Array:
            for (std::size_t i = 0; i < arrayAt(object, f).size(); ++i)
                referenceWalk(arrayAt(object, f).at(i), arrayAt(object, f).elementDescriptor(), urls, urlLess);
            break;
        case DataType_Struct:
            referenceWalk(at(object, f), f->nested, urls, urlLess);
            break;
        default:
            break;
        }
    }
}

std::vector<ByteArray*> walked(DataObjectBase& root)
{
    std::vector<ByteArray*> urls;
    auto collect = [&urls](ByteArray& url) { urls.push_back(&url); };
    visitResourceUrls(root, collect);
    return urls;
}

// Converts by prefixing, once per distinct string, like the resource model's converter; may fail on a URL.
class FakeConverter final : public ResourceUrlConverter
{
public:
    DataContext* sourceContext = nullptr;
    int contextChanges = 0;
    int conversions = 0;
    std::string failOn = "\x01";

    void setSourceContext(DataContext* context) override
    {
        sourceContext = context;
        ++contextChanges;
    }
    std::string convert(const std::string& url) override
    {
        if (url == failOn)
            throw std::runtime_error("fail to save resource version data");
        auto [it, added] = cache_.emplace(url, std::string());
        if (added) {
            ++conversions;
            it->second = url.empty() ? url : "abs:" + url;
        }
        return it->second;
    }

private:
    std::map<std::string, std::string> cache_;
};

class ResourceUrlWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerPaintDataClasses();
        registerPaintPresetClasses();
    }

    static void setUrl(Object object, const char* member, const char* url)
    {
        object.setPrimitive(member, Primitive(ByteArray(url)));
    }
    static Struct additionalMap(DocumentBuilder& build, const char* url)
    {
        Struct map = build.structValue("DataAdditionalMap");
        map.setPrimitive("urlToBitmapRes", Primitive(ByteArray(url)));
        return map;
    }

    // A texture set with a normal map, one stack whose colour layer paints with one bitmap source, and two
    // additional maps.
    Object smallDocument(bool withNormalMap)
    {
        DocumentBuilder build(context_);
        Object document = build.object("DataDocument");
        Object material = build.append(document, "materials", "DataMaterial");
        if (withNormalMap)
            setUrl(build.set(material, "normalMapBitmap", "DataBitmap"), "urlToBitmapRes", "normal");
        Object layers = build.set(build.append(material, "stacks", "DataMaterialStack"), "stack", "DataStackLayers");
        Object actions = build.set(build.append(layers, "items", "DataLayerColor"), "actions", "DataStackActions");
        Object paint = build.append(actions, "items", "DataActionPaint");
        setUrl(build.set(build.append(paint, "sourceColor", "DataSourceBitmap"), "bitmap", "DataBitmap"),
            "urlToBitmapRes", "source");
        material.appendStruct("additionalMaps", additionalMap(build, "first"));
        material.appendStruct("additionalMaps", additionalMap(build, "second"));
        context_.setRoot(document);
        return document;
    }

    static std::vector<std::string> values(const std::vector<ByteArray*>& urls)
    {
        std::vector<std::string> texts;
        for (const ByteArray* url : urls)
            texts.push_back(*url);
        return texts;
    }

    DataContext context_;
};

} // namespace

TEST_F(ResourceUrlWalk, ReachesEveryResourceUrlOfACompleteDocumentInFieldOrder)
{
    // On the heap, and laid out by an arena as a decoded document is: there the walk passes over the objects
    // that reach no URL by their address alone.
    for (const bool inArena : { false, true }) {
        std::optional<DataObjectArena> arena;
        if (inArena)
            arena.emplace();
        DataContext context;
        Object document = DocumentBuilder(context).build();
        arena.reset();
        context.setRoot(document);
        int seed = 0;
        PaintClassesTest::fillValues(document.instance(), document.instance()->descriptor(), seed);

        std::vector<ByteArray*> expected;
        std::vector<const void*> urlLess;
        referenceWalk(document.instance(), document.instance()->descriptor(), expected, &urlLess);
        // Bitmaps, additional maps, procedurals, physics emitters and resource tweaks all hold some.
        ASSERT_GE(expected.size(), 8u);
        if (inArena) {
            ASSERT_GE(urlLess.size(), 10u) << "levels, strokes, float tweaks... lie aside";
        } else {
            ASSERT_TRUE(urlLess.empty());
        }
        EXPECT_EQ(walked(*document.instance()), expected) << inArena;
    }
}

TEST_F(ResourceUrlWalk, VisitsTheTextureSetInFieldOrder)
{
    Object document = smallDocument(true);
    EXPECT_EQ(
        values(walked(*document.instance())), (std::vector<std::string> { "normal", "source", "first", "second" }));

    // Without normal map the rest is still walked.
    Object bare = smallDocument(false);
    EXPECT_EQ(values(walked(*bare.instance())), (std::vector<std::string> { "source", "first", "second" }));
}

TEST_F(ResourceUrlWalk, RootsWithoutResourceUrlsOrOutsideTheDocumentGiveNothing)
{
    DocumentBuilder build(context_);
    EXPECT_TRUE(walked(*build.object("DataDocument").as<DataObjectBase>()).empty());

    // Preset roots are handed over through their content object, never walked themselves.
    Object preset = build.object("DataLayersPreset");
    Object group = build.set(preset, "layerGroup", "DataLayerGroup");
    Object actions = build.set(group, "maskActions", "DataStackActions");
    Object fill = build.append(actions, "items", "DataActionFill");
    setUrl(
        build.set(build.append(fill, "sources", "DataSourceBitmap"), "bitmap", "DataBitmap"), "urlToBitmapRes", "mask");
    EXPECT_TRUE(walked(*preset.as<DataObjectBase>()).empty());
    EXPECT_EQ(values(walked(*group.as<DataObjectBase>())), std::vector<std::string> { "mask" });

    // Any object of the document may be the root; an empty URL is handed over like any other.
    Object tweak = build.object("DataTweakResourceUrl");
    EXPECT_EQ(values(walked(*tweak.as<DataObjectBase>())), std::vector<std::string> { "" });
}

TEST_F(ResourceUrlWalk, ConvertsEveryUrlOnceThroughTheConverter)
{
    Object document = smallDocument(true);
    // The same URL twice: one conversion, two rewritten fields.
    document.as<DataDocument>()->materials[0]->additionalMaps[1].urlToBitmapRes = "first";
    FakeConverter converter;
    convertResourceUrls(document, converter);
    EXPECT_EQ(converter.sourceContext, &context_);
    EXPECT_EQ(converter.conversions, 3);
    EXPECT_EQ(values(walked(*document.instance())),
        (std::vector<std::string> { "abs:normal", "abs:source", "abs:first", "abs:first" }));
}

TEST_F(ResourceUrlWalk, ConversionErrors)
{
    FakeConverter converter;
    try {
        convertResourceUrls(Object(), converter);
        ADD_FAILURE() << "a null handle was converted";
    } catch (const DataException& e) {
        EXPECT_STREQ(e.what(), "Null object access");
    }
    EXPECT_EQ(converter.contextChanges, 0);

    // A failing conversion ends the walk: what came before keeps its new value, nothing is rolled back.
    Object document = smallDocument(true);
    converter.failOn = "first";
    EXPECT_THROW(convertResourceUrls(document, converter), std::runtime_error);
    EXPECT_EQ(values(walked(*document.instance())),
        (std::vector<std::string> { "abs:normal", "abs:source", "first", "second" }));
}
