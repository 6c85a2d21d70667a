// Version-0 data that uses what only the oldest steps convert (bitmap-fill stacks, the project's normal-map
// link, effect layers, stencils, physics emitters, fill matrices), lifted through the whole chain and bound
// to the current classes.

#include "MigrationTrees.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Object.h"
#include "data/src/Translation.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataResourceUrls.h"
#include "paintdata/src/PaintDataSerializer.h"
#include "paintdata/src/PaintDataSerializerContext.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace Qvx::MigrationTest;

namespace {

class LinkedImage final : public PaintDataCreatedResource
{
public:
    // The same text stands in ProjectWithLink::readEntry and in the URL list the test expects, so
    // change all three together.
    std::string resourceUrlText() const override { return "resource://project/normal.png?version=3"; }
    // Answers as a resource without metadata does: the caller gets back its own default.
    QVariant metaData(const QString&, const QVariant& defaultValue) const override { return defaultValue; }
    void setUsage(quint32) override { }
};

// Describes a project that has a single entry, the normal-map link, and can create resources. The
// migration sees it through the serializer context.
class ProjectWithLink final : public PaintDataProjectAccess
{
public:
    bool hasEntry(const QString& path) const override { return path == QLatin1String("paint/normal.link"); }
    std::optional<QByteArray> readEntry(const QString&) const override
    {
        // The path is ignored, so any entry asked for yields the link; hasEntry is what limits the
        // project to one.
        return QByteArray("resource://project/normal.png?version=3");
    }
    bool hasResourceContext() const override { return true; }
    std::unique_ptr<PaintDataCreatedResource> createImageResource(const QUrl&) override
    {
        // Each call makes a new object and hands it to the caller, whatever URL was asked for. The
        // test counts what the context has collected.
        return std::make_unique<LinkedImage>();
    }
};

// Values are written as a kind followed by its numbers or text, and lists sit under "@items". The
// stack hangs directly on the document here, whereas the test finds it under the first material
// afterwards. The first fill has a background colour and an empty bitmap URL, the second a real
// bitmap; together they are the input for the merged fill.
const char* const kVersionZero = R"({"@type": "DataDocument", "uid": ["UInt64", 1],
    "resolutionLog2": ["Int2", 11, 11], "selections": {"@items": []},
    "channels": {"@items": [{"@type": "DataChannel", "type": ["Enum", 1], "format": ["Enum", 0]}]},
    "stack": {"@type": "DataStackLayers", "items": {"@items": [
        {"@type": "DataLayerColor", "label": ["ByteArray", "Fill"], "actions": {"@type": "DataStackActions", "items": {"@items": [
            {"@type": "DataActionFillBitmap", "channelTypes": ["UInt", 8388607], "backgroundColor": ["Float4", 1, 0.5, 0, 0.5],
             "bitmap": {"@type": "DataBitmap", "urlToBitmapRes": ["ByteArray", ""]}},
            {"@type": "DataActionFillBitmap", "channelTypes": ["UInt", 1],
             "bitmap": {"@type": "DataBitmap", "urlToBitmapRes": ["ByteArray", "resource://p/wood.png"]}}]}}},
        {"@type": "DataLayerEffect", "label": ["ByteArray", "Blur"]},
        {"@type": "DataLayerColor", "label": ["ByteArray", "Paint"], "actions": {"@type": "DataStackActions", "items": {"@items": [
            {"@type": "DataActionStencil", "stencilMatrix": ["Matrix3", 2, 0, 0, 0, 2, 0, 0, 0, 1],
             "brush": {"@type": "DataBrush", "stampsEmitter": {"@type": "DataEmitterPhysics",
                "urlEmitter": ["ByteArray", "resource://p/sparks.emitter"],
                "tweaks": {"@items": [{"@type": "DataTweakFloat", "identifier": ["ByteArray", "gravity"], "value": ["Float", 9]}]}}},
             "sourceColor": {"@items": [{"@type": "DataSourceProcedural",
                "procedural": {"@type": "DataProcedural", "urlToTvsRes": ["ByteArray", "resource://p/noise.tvs"]}}]}},
            {"@type": "DataActionFill", "matrix": ["Matrix3", 2, 0, 0, 0, 4, 0, 0, 0, 1],
             "sources": {"@items": [{"@type": "DataSourceUniform", "color": ["Float3", 0, 1, 0]}]}}]}}}]}}})";

class Chain : public ::testing::Test
{
protected:
    // The classes have to be registered before translateToData binds stored type names such as
    // "DataDocument" to them.
    void SetUp() override { PaintData::registerPaintDataClasses(); }
};

// Duplicates are kept, so a URL that is referred to twice appears twice and fails an exact
// comparison.
std::vector<std::string> urlsOf(PaintData::DataObjectBase& root)
{
    std::vector<std::string> urls;
    auto collect = [&urls](PaintData::ByteArray& url) {
        // Members without a resource have an empty URL and would otherwise fill the list with
        // blanks.
        if (!url.empty())
            urls.push_back(url);
    };
    PaintData::visitResourceUrls(root, collect);
    // Sorting makes the result independent of the order in which the members are visited.
    std::sort(urls.begin(), urls.end());
    return urls;
}

} // namespace

TEST_F(Chain, VersionZeroDataBindsToTheCurrentClasses)
{
    // Declared before the context, which holds a pointer to it, and therefore destroyed after it.
    ProjectWithLink project;
    PaintDataSerializerContext context(&project);
    DynamicValue stored = tree(kVersionZero);
    // Lifts the tree in place, with 0 as the version it starts from; the binding below reads the
    // changed tree.
    ASSERT_TRUE(PaintDataSerializer::instance().updateData(stored, 0, &context));
    // The link is the one thing in this project that needs a resource made, so a second one would
    // mean it was converted twice.
    EXPECT_EQ(context.createdResources.size(), 1u);

    std::unique_ptr<DataContext> bound;
    try {
        bound = translateToData(stored).second;
    } catch (const DataException& e) {
        // Puts the reason for a failed binding into the test report and leaves the test, since
        // there is no document to look at.
        FAIL() << e.what();
    }
    ASSERT_NE(bound, nullptr);
    Object document = bound->root();
    // Has to stop the test on another type, because the document is used as a DataDocument below.
    ASSERT_EQ(document.typeName(), "DataDocument");

    // Every resource the version-0 project referred to, the linked normal map included, is still referred to.
    EXPECT_EQ(urlsOf(*document.instance()),
        (std::vector<std::string> { "resource://p/noise.tvs", "resource://p/sparks.emitter", "resource://p/wood.png",
            "resource://project/normal.png?version=3" }));

    // The effect layer is gone; the merged fill holds a uniform and a bitmap source.
    auto& material = *document.as<PaintData::DataDocument>()->materials[0];
    ASSERT_EQ(material.stacks.size(), 1u);
    std::vector<std::string> labels;
    // This pointer and the next refer into the document, so they are valid only while bound is
    // alive.
    const PaintData::DataActionFill* mergedFill = nullptr;
    const PaintData::DataActionPaintProj* projection = nullptr;
    // A std::function, because the lambda calls itself for groups and a lambda held in auto cannot
    // name itself in its own body.
    std::function<void(const PaintData::DataStackActions&)> findActions = [&](const PaintData::DataStackActions& s) {
        for (const PaintData::DataActionBase* action : s.items) {
            // Two sources identify the merged fill: the fill in the "Paint" layer has a single
            // uniform source and is passed over.
            if (auto* fill = dynamic_cast<const PaintData::DataActionFill*>(action); fill && fill->sources.size() == 2)
                mergedFill = fill;
            if (auto* paint = dynamic_cast<const PaintData::DataActionPaintProj*>(action))
                projection = paint;
            // Actions may have been wrapped in groups on the way up, so the search goes down into
            // them; a group without a stack is skipped.
            if (auto* group = dynamic_cast<const PaintData::DataActionGroup*>(action); group && group->subStack)
                findActions(*group->subStack);
        }
    };
    std::function<void(const PaintData::DataStackLayers&)> findLayers = [&](const PaintData::DataStackLayers& s) {
        for (const PaintData::DataLayerBase* layer : s.items) {
            // Group labels are recorded too, so an effect layer that had become a group would
            // still be found by its name.
            labels.push_back(layer->label);
            // Only layers of this base class have actions, and the pointer to them may be null.
            if (auto* paint = dynamic_cast<const PaintData::DataLayerPaintBase*>(layer); paint && paint->actions)
                findActions(*paint->actions);
            if (auto* group = dynamic_cast<const PaintData::DataLayerGroup*>(layer); group && group->subStack)
                findLayers(*group->subStack);
        }
    };
    findLayers(*material.stacks[0]->stack);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Blur"), 0);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Fill"), 1);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Paint"), 1);
    ASSERT_NE(mergedFill, nullptr);
    // Comparing descriptors checks for the exact class. The order counts as well: the uniform
    // source of the lower fill comes before the bitmap.
    EXPECT_EQ(mergedFill->sources[0]->descriptor(), PaintData::DataSourceUniform::staticDescriptor());
    EXPECT_EQ(mergedFill->sources[1]->descriptor(), PaintData::DataSourceBitmap::staticDescriptor());
    // The stencil became a projection paint action.
    EXPECT_NE(projection, nullptr);
}
