// Step 0 on stored version-0 trees: the member set of version 1, the material split with the former
// normal-map link, the bitmap-fill merge and the widened channel masks.

#include "MigrationTrees.h"
#include "StepTest.h"
#include "data/src/DataException.h"
#include "paintdata/src/PaintDataSerializerContext.h"

#include <gtest/gtest.h>
#include <thread>

using namespace Qvx;
using namespace Qvx::MigrationTest;

namespace {

// Holds the URL and meta data given by FakeProject and records the usage that the step sets, for
// the test to read back.
class FakeImage final : public PaintDataCreatedResource
{
public:
    FakeImage(std::string url, QVariantMap metaData)
        : url_(std::move(url))
        , metaData_(std::move(metaData))
    {
    }
    std::string resourceUrlText() const override { return url_; }
    QVariant metaData(const QString& key, const QVariant& defaultValue) const override
    {
        // The caller's default comes back only for an absent key. A present value that is no
        // number is returned as it is, which is why those two cases expect different coordinate
        // systems below.
        return metaData_.value(key, defaultValue);
    }
    void setUsage(quint32 usage) override { usage_ = usage; }
    quint32 usage() const { return usage_; }

private:
    std::string url_;
    QVariantMap metaData_;
    quint32 usage_ = 0;
};

// A project whose archive holds at most the link entry; images are valid unless told otherwise.
class FakeProject final : public PaintDataProjectAccess
{
public:
    // Each flag breaks the way from the link entry to the image at a different point; with all of
    // them true the normal map is found.
    bool hasLink = true;
    bool linkOpens = true;
    bool hasContext = true;
    bool imagesValid = true;
    QVariantMap imageMetaData;
    mutable QStringList readEntries;
    QList<QUrl> requestedImages;

    bool hasEntry(const QString& path) const override { return hasLink && path == QLatin1String("paint/normal.link"); }
    std::optional<QByteArray> readEntry(const QString& path) const override
    {
        readEntries << path;
        if (!hasEntry(path) || !linkOpens)
            return std::nullopt;
        // The entry ends with a line break, while the test expects the image to be requested by
        // the URL without it.
        return QByteArray("resource://project/normal.png?version=3\n");
    }
    bool hasResourceContext() const override { return hasContext; }
    std::unique_ptr<PaintDataCreatedResource> createImageResource(const QUrl& url) override
    {
        requestedImages << url;
        // A null pointer is how the project reports an invalid image.
        if (!imagesValid)
            return nullptr;
        // The resource's URL is fixed and does not depend on the requested one, so the test has to
        // check requestedImages separately.
        return std::make_unique<FakeImage>("resource://project/normal.png?version=3", imageMetaData);
    }
};

// The stack, channels, resolution and selections still lie on the document here, beside a texture
// set without any members. The "gone" members are unknown to version 1 and must disappear. The
// DataLayerEffect layer must come back as null in its old place, so that the layer after it keeps
// its index.
const char* const kVersionZeroDocument = R"({"@type": "DataDocument", "uid": ["UInt64", 7],
    "channels": {"@items": [{"@type": "DataChannel", "type": ["Enum", 1], "gone": ["UInt", 1]}]},
    "resolutionLog2": ["Int2", 11, 11],
    "selections": {"@items": []},
    "materials": {"@items": [{"@type": "DataMaterial"}]},
    "gone": ["UInt", 3],
    "stack": {"@type": "DataStackLayers", "items": {"@items": [
        {"@type": "DataLayerEffect", "actions": {"@type": "DataStackActions", "items": {"@items": [{"@type": "Unknown"}]}}},
        {"@type": "DataLayerColor", "label": ["ByteArray", "base"], "gone": ["Bool", true]}]}}})";

// The document above in version 1; the texture set's normal map and coordinate system are appended by the
// tests.
const char* const kVersionOneDocument = R"({"@type": "DataDocument", "uid": ["UInt64", 7],
    "materials": {"@items": [{"@type": "DataMaterial",
        "channels": {"@items": [{"@type": "DataChannel", "format": ["Enum", 0], "type": ["Enum", 1],
            "uid": ["UInt64", 0], "userName": ["ByteArray", ""]}]},
        "resolutionLog2": ["Int2", 11, 11],
        "selections": {"@items": []},
        "sceneMaterialName": ["ByteArray", ".*"],
        "stack": {"@type": "DataStackLayers", "uid": ["UInt64", 0], "items": {"@items": [null,
            {"@type": "DataLayerColor", "actions": null, "enabled": ["Bool", false], "label": ["ByteArray", "base"],
             "maskActions": null, "maskInitial": ["Enum", 0], "perChannelBlending": {"@items": []},
             "uid": ["UInt64", 0], "maskEnabled": ["Bool", true]}]}}
        %1}]}})";

// Puts the normal-map members in place of %1. The marker follows a finished member, so the
// inserted text has to begin with a comma. The order of members in the text is free, since both
// sides are compared after normalising.
std::string versionOneDocument(const char* normalMap)
{
    return QString::fromLatin1(kVersionOneDocument).arg(QLatin1String(normalMap)).toStdString();
}

const char* const kNoNormalMap = R"(, "normalMapBitmap": null, "normalMapSyscoord": ["Enum", 0])";

// Parses a new tree for each call, because runStep changes the tree it is given.
DynamicValue liftedDocument(DataSerializerUserData* userData)
{
    DynamicValue stored = tree(kVersionZeroDocument);
    runStep(0, stored, userData);
    return stored;
}

} // namespace

// The whole text is compared, so a stack or channel list left behind on the document would fail as
// surely as one missing from the texture set.
TEST(Step0, TheDocumentMovesIntoOneTextureSetWithoutDuplicates)
{
    // Without context (presets) the texture set has no normal map.
    EXPECT_EQ(dump(liftedDocument(nullptr)), normalised(versionOneDocument(kNoNormalMap).c_str()));
}

TEST(Step0, TheFormerNormalMapLinkBecomesTheTextureSetNormalMap)
{
    // The linked bitmap carries 3 for alpha type and colour space, unlike the bitmaps of former
    // fills, which get 0. The %1 here is the coordinate system and is filled in before the text
    // goes into the document.
    const char* const linked = R"(, "normalMapBitmap": {"@type": "DataBitmap", "alphaType": ["Enum", 3],
        "colorSpace": ["Enum", 3], "uid": ["UInt64", 0],
        "urlToBitmapRes": ["ByteArray", "resource://project/normal.png?version=3"]}, "normalMapSyscoord": ["Enum", %1])";
    struct Case
    {
        const char* name;
        void (*setUp)(FakeProject&);
        int syscoord; // -1: no normal map
    };
    // The cases differ in one point each from a project where all works. Without meta data the
    // step's own default leads to 1; the text "x" is present, so that default is not used and the
    // result is 0. Every break on the way to the image gives a document without normal map, not an
    // error.
    const Case cases[] = {
        { "no meta data: the default format counts", [](FakeProject&) {}, 1 },
        { "format 0", [](FakeProject& p) { p.imageMetaData["NormalMapFormat"] = 0; }, 0 },
        { "format 1", [](FakeProject& p) { p.imageMetaData["NormalMapFormat"] = 1; }, 1 },
        { "format not a number", [](FakeProject& p) { p.imageMetaData["NormalMapFormat"] = "x"; }, 0 },
        { "no link entry", [](FakeProject& p) { p.hasLink = false; }, -1 },
        { "link entry cannot be opened", [](FakeProject& p) { p.linkOpens = false; }, -1 },
        { "no resource context", [](FakeProject& p) { p.hasContext = false; }, -1 },
        { "invalid image", [](FakeProject& p) { p.imagesValid = false; }, -1 },
    };
    for (const Case& c : cases) {
        FakeProject project;
        c.setUp(project);
        PaintDataSerializerContext context(&project);
        const DynamicValue lifted = liftedDocument(&context);
        if (c.syscoord < 0) {
            EXPECT_EQ(dump(lifted), normalised(versionOneDocument(kNoNormalMap).c_str())) << c.name;
            // When no normal map results, no resource may be left in the context either.
            EXPECT_TRUE(context.createdResources.empty()) << c.name;
            continue;
        }
        const std::string normalMap = QString::fromLatin1(linked).arg(c.syscoord).toStdString();
        EXPECT_EQ(dump(lifted), normalised(versionOneDocument(normalMap.c_str()).c_str())) << c.name;
        // Must hold before the first resource is accessed below.
        ASSERT_EQ(context.createdResources.size(), 1u) << c.name;
        // The cast relies on FakeProject being the only maker of resources in this test.
        EXPECT_EQ(static_cast<FakeImage&>(*context.createdResources[0]).usage(), 16u) << c.name;
        EXPECT_EQ(project.requestedImages, QList<QUrl> { QUrl("resource://project/normal.png?version=3") }) << c.name;
    }
}

// Three actions become three sources of one fill, in the same order. The first turns into a
// uniform source whose colour is multiplied by the former alpha: 1, 0.5, 0 with alpha 0.5 gives
// 0.5, 0.25, 0. The second keeps its bitmap but loses the unknown member "old". The paint action,
// which is no bitmap fill, still takes a place, as a bitmap source with mask 0 and no bitmap. The
// masks 5 and 8388607 move to the sources unchanged, while the new fill itself gets the full
// 32-bit mask.
TEST(Step0, ABitmapFillStackBecomesOneFillWithOneSourcePerFormerFill)
{
    DynamicValue stored = tree(R"({"@type": "DataStackActions", "items": {"@items": [
        {"@type": "DataActionFillBitmap", "channelTypes": ["UInt", 5], "backgroundColor": ["Float4", 1, 0.5, 0, 0.5],
         "bitmap": {"@type": "DataBitmap", "urlToBitmapRes": ["ByteArray", ""]}},
        {"@type": "DataActionFillBitmap", "channelTypes": ["UInt", 8388607],
         "bitmap": {"@type": "DataBitmap", "urlToBitmapRes": ["ByteArray", "resource://p/a.png"], "old": ["UInt", 1]}},
        {"@type": "DataActionPaint"}]}})");
    runStep(0, stored);
    EXPECT_EQ(dump(stored), normalised(R"({"@type": "DataStackActions", "uid": ["UInt64", 0], "items": {"@items": [
        {"@type": "DataActionFill", "addressing": ["Enum", 0], "enabled": ["Bool", true], "filtering": ["Enum", 0],
         "matrix": ["Matrix3", "identity"], "selection": ["WeakRef", 0], "tags": ["UInt", 0], "uid": ["UInt64", 0],
         "channelTypes": ["UInt", 4294967295], "sources": {"@items": [
            {"@type": "DataSourceUniform", "channelTypes": ["UInt", 5], "color": ["Float3", 0.5, 0.25, 0],
             "opacity": ["Float", 1], "uid": ["UInt64", 0]},
            {"@type": "DataSourceBitmap", "channelTypes": ["UInt", 8388607], "opacity": ["Float", 1], "uid": ["UInt64", 0],
             "bitmap": {"@type": "DataBitmap", "alphaType": ["Enum", 0], "colorSpace": ["Enum", 0], "uid": ["UInt64", 0],
                        "urlToBitmapRes": ["ByteArray", "resource://p/a.png"]}},
            {"@type": "DataSourceBitmap", "channelTypes": ["UInt", 0], "opacity": ["Float", 1], "uid": ["UInt64", 0],
             "bitmap": null}]}}]}})"));
}

TEST(Step0, ActionsAreEnabledAndOnlyTheFullOldMaskWidens)
{
    // The stack does not start with a bitmap fill, so its actions stay, bitmap fills included.
    DynamicValue stored = tree(R"({"@type": "DataStackActions", "items": {"@items": [
        {"@type": "DataActionFilterLevels", "channelTypes": ["UInt", 8388607]},
        {"@type": "DataActionFilterLevels", "channelTypes": ["UInt", 5]},
        {"@type": "DataActionFilterLevels"},
        {"@type": "DataActionFillBitmap", "channelTypes": ["UInt", 8388607]},
        {"@type": "DataActionFill", "sources": {"@items": [{"@type": "DataSourceProcedural"}, {"@type": "DataSourceUniform"}]}},
        {"@type": "DataActionCustom", "kept": ["UInt", 1]}]}})");
    runStep(0, stored);
    const DynamicValue::Array& items = *stored.member("items").array();
    // The loop below indexes expectedMasks by item, so a different count has to stop the test
    // here.
    ASSERT_EQ(items.size(), 6u);
    // In item order: the full old mask 8388607 (0x7FFFFF) widens to all 32 bits, and 5 stays as it
    // is. A missing mask becomes 0 on the levels filter, but the full mask on the fill and on the
    // custom action. The bitmap fill widens like the first item.
    const uint32_t expectedMasks[] = { 0xFFFFFFFFu, 5u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].memberAt("channelTypes").value<uint32_t>(), expectedMasks[i]) << i;
        EXPECT_TRUE(items[i].memberAt("enabled").value<bool>()) << i;
    }
    // Proves that the merge into one fill did not happen.
    EXPECT_EQ(items[3].typeName(), "DataActionFillBitmap");
    const DynamicValue::Array& sources = *items[4].memberAt("sources").array();
    // Only the procedural source gains this member; the uniform one beside it must not.
    EXPECT_EQ(sources[0].memberAt("strokeWires").value<uint32_t>(), 16u);
    EXPECT_FALSE(sources[1].hasMember("strokeWires"));
    // A class version 1 does not list keeps every member.
    EXPECT_EQ(items[5].memberAt("kept").value<uint32_t>(), 1u);
}

// A primitive in place of the list is reported as damaged data, not dropped or replaced by an
// empty list.
TEST(Step0, FillSourcesThatAreNotAListFailTheDecode)
{
    DynamicValue stored = tree(R"({"@type": "DataActionFill", "sources": ["UInt", 1]})");
    EXPECT_THROW(runStep(0, stored), DataException);
}

TEST(Step0, AnotherThreadConformsAgainstItsOwnNames)
{
    // Computed on the main thread before the worker starts, so the two threads meet the names in
    // different orders.
    const std::string expected = normalised(versionOneDocument(kNoNormalMap).c_str());
    // The result leaves the worker as text, because member numbers have a meaning only in the
    // thread that gave them; names can be compared across threads.
    std::string fromThread;
    std::thread worker([&fromThread] {
        // Meet the names in another order than the main thread did, so that their numbers differ.
        for (const char* name : { "zzz", "stack", "userName", "uid", "format", "perChannelBlending" })
            DynamicValueNames::idOf(name, std::strlen(name));
        fromThread = dump(liftedDocument(nullptr));
    });
    // The worker writes fromThread by reference, so it must have ended before the text is read.
    worker.join();
    EXPECT_EQ(fromThread, expected);
}
