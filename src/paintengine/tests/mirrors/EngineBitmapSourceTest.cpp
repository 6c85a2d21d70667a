// Bitmap mirrors and bitmap sources in a document of two texture sets with one layer each: a bitmap source
// mirrored under the first set's layer and a copy of it under the second set's layer, as an instancing layer
// mirrors what it shows. Resources are registered image resources, found by their URLs in a resource context.
#include "archive/src/FileSystemArchive.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/mirrors/EngineBitmap.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineSourceBitmap.h"
#include "paintengine/src/mirrors/EngineSourceKey.h"
#include "paintengine/tests/support/MirrorFixture.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourcesManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::PaintEngine::Test {
namespace {

// The copy is made with this key and the original with 0, which keeps two mirrors of the same data
// objects apart.
constexpr uint64_t kInstanceKey = 77;
// The fixed uids lie well above those the scene hands out from 100 on, so they can't collide.
constexpr uint64_t kSourceUid = 700;
constexpr uint64_t kBitmapUid = 701;

DataAdditionalMap additionalMap(DataAdditionalMapUsage usage, const char* url)
{
    DataAdditionalMap map;
    map.usage = usage;
    map.urlToBitmapRes = url;
    return map;
}

std::unique_ptr<DataBitmap> bitmapAt(uint64_t uid, const char* url)
{
    auto bitmap = std::make_unique<DataBitmap>();
    bitmap->uid = uid;
    bitmap->urlToBitmapRes = url;
    return bitmap;
}

struct BitmapScene
{
    // The first set has the normal map "/n1.png", an ID map "/id1.png" and an AO map "/ao1.png"; the second the
    // normal map "/n2.png" and, with `secondHasId`, the ID map "/id2.png". The source's bitmap names `url`.
    explicit BitmapScene(const std::string& url, bool secondHasId = true,
        DataColorSpace colorSpace = DataColorSpace_Auto, Int2 log2 = Int2(10, 10))
    {
        // A constructor can't use ASSERT, which returns a value-less result from the function.
        // Failures are recorded with EXPECT, and the tests check `original` and `copy` for null
        // before they use them.
        EXPECT_TRUE(dir.isValid());
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(folder->mount());
        shelf = manager.createContext(QStringLiteral("shelf"), folder.get());
        // Only resources are registered here; no image files are written. A bitmap counts as
        // available when its URL finds a resource, and "/gone.png" is left out so that one case
        // finds none.
        for (const char* name : { "n1.png", "n2.png", "id1.png", "id2.png", "ao1.png", "other.png" }) {
            const QString file = QString::fromLatin1(name);
            images.emplace_back(new ResourceImage(file, QUrl(QStringLiteral("/") + file), shelf, "v1"));
        }
        // Must be set before the document and the sources are mirrored, because bitmap URLs are
        // looked up in this context.
        engine.context.resources = shelf;

        document = std::make_unique<DataDocument>();
        document->uid = 1;
        document->normalMapSyscoord = DataNormalMapSyscoord_LeftHanded;
        document->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 1));
        document->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 1));
        DataMaterial& first = *document->materials[0];
        // The resolution is given as powers of two: (10, 10) stands for 1024 x 1024. Only the
        // first set gets the size the test asks for.
        first.resolutionLog2 = log2;
        first.normalMapBitmap.reset(bitmapAt(uid++, "/n1.png"));
        first.additionalMaps.push_back(additionalMap(DataAdditionalMapUsage_ID, "/id1.png"));
        first.additionalMaps.push_back(additionalMap(DataAdditionalMapUsage_AO, "/ao1.png"));
        DataMaterial& second = *document->materials[1];
        second.normalMapBitmap.reset(bitmapAt(uid++, "/n2.png"));
        if (secondHasId)
            second.additionalMaps.push_back(additionalMap(DataAdditionalMapUsage_ID, "/id2.png"));
        // The layer mirrors come into being here; they are the owners the two source mirrors need
        // below.
        engine.setDocument(*document);

        edited = std::make_unique<DataSourceBitmap>();
        edited->uid = kSourceUid;
        edited->opacity = 1.0f;
        edited->channelTypes = ~0u;
        edited->bitmap.reset(bitmapAt(kBitmapUid, url.c_str()));
        edited->bitmap->colorSpace = colorSpace;
        // The mirrors read this clone and not `edited`, so an edit in a test has no effect on them
        // until it is committed.
        snapshot.reset(static_cast<DataSourceBitmap*>(edited->clone()));
        auto* firstLayer = engine.mirror<TestLayer>(layerUid(0));
        auto* secondLayer = engine.mirror<TestLayer>(layerUid(1));
        EXPECT_NE(firstLayer, nullptr);
        EXPECT_NE(secondLayer, nullptr);
        if (!firstLayer || !secondLayer)
            return;
        // Both mirrors stand for the same data; they differ in the layer that owns them and in
        // their key.
        original = detail::instantiateAs<EngineSourceBitmap>(firstLayer, snapshot.get(), engine.context, 0);
        copy = detail::instantiateAs<EngineSourceBitmap>(secondLayer, snapshot.get(), engine.context, kInstanceKey);
    }
    ~BitmapScene()
    {
        // The mirrors are taken out of the engine while the tree and the registry still exist, and
        // only then deleted. The root follows, and the images go last, after everything that may
        // look them up.
        if (copy)
            removeMirror(copy.get(), engine.context);
        if (original)
            removeMirror(original.get(), engine.context);
        copy.reset();
        original.reset();
        engine.root.reset();
        engine.registry.clear();
        images.clear();
    }
    // Each set has one stack with one layer, so the first item is the layer that owns the source
    // mirror.
    uint64_t layerUid(std::size_t set) const { return document->materials[set]->stacks[0]->stack->items[0]->uid; }
    TestLayer* layer(std::size_t set) const { return engine.mirror<TestLayer>(layerUid(set)); }
    // A texture-set field of the document's set, committed.
    void commitTextureSet(std::size_t set, uint32_t field) { engine.commit(*document->materials[set], field); }

    // Members are destroyed from the bottom up, so the directory outlives the archive in it and
    // the manager outlives the images.
    QTemporaryDir dir;
    ResourcesManager_ manager;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    std::vector<Owner<ResourceImage>> images;
    MirrorHarness engine;
    uint64_t uid = 100;
    std::unique_ptr<DataDocument> document;
    std::unique_ptr<DataSourceBitmap> edited; // the document's source, edited and committed by the tests
    // Declared before the two mirrors, so that it outlives them even if the destructor's own
    // clean-up changes.
    std::unique_ptr<DataSourceBitmap> snapshot; // the engine's copy, read by both mirrors
    std::unique_ptr<EngineSourceBitmap> original;
    std::unique_ptr<EngineSourceBitmap> copy;
};

TEST(BitmapMirror, ACopyUnderAnotherTextureSetUsesThatSetsMapOfTheSameKind)
{
    struct Row
    {
        const char* url;
        bool secondHasId;
        const char* copyUrl;
        bool copyAvailable;
        bool originalAvailable;
    };
    // A copy's URL is looked up among the maps of the set that owns the document's mirror. If it
    // is a map there, the copy takes the map of the same kind from its own set, or an empty URL
    // when there is none. Any other URL is used unchanged.
    const Row rows[] = {
        { "/id1.png", true, "/id2.png", true, true },
        { "/id1.png", false, "", false, true }, // the second set has no ID map
        { "/n1.png", true, "/n2.png", true, true },
        { "/ao1.png", true, "", false, true },
        { "/other.png", true, "/other.png", true, true }, // not a map of the first set
        { "/id2.png", true, "/id2.png", true, true }, // a map of the second set only: not retargeted
        { "/gone.png", true, "/gone.png", false, false }, // no resource
        { "", true, "", false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.url) + (row.secondHasId ? "" : ", second set without ID map"));
        // A new scene for each row, since the URL and the second set's ID map are fixed at
        // construction.
        BitmapScene s(row.url, row.secondHasId);
        ASSERT_NE(s.original, nullptr);
        ASSERT_NE(s.copy, nullptr);
        const EngineBitmap* original = s.original->bitmapMirror();
        const EngineBitmap* copy = s.copy->bitmapMirror();
        ASSERT_NE(original, nullptr);
        ASSERT_NE(copy, nullptr);
        // Each source mirror has a bitmap mirror of its own, which is what lets the two resolve
        // one URL differently.
        ASSERT_NE(copy, original);
        EXPECT_EQ(original->resolvedUrl(), row.url) << "the document's own mirror is never retargeted";
        EXPECT_EQ(original->available(), row.originalAvailable);
        EXPECT_EQ(copy->resolvedUrl(), row.copyUrl);
        EXPECT_EQ(copy->available(), row.copyAvailable);
    }
}

TEST(BitmapMirror, TextureSetMapNoticesResolveTheCopiesAgainAndReRenderTheirOwners)
{
    BitmapScene s("/id1.png", false);
    ASSERT_NE(s.copy, nullptr);
    EngineBitmap* copy = s.copy->bitmapMirror();
    // "/id1.png" is the first set's ID map and the second set has none, so the copy starts with
    // nothing to show.
    ASSERT_EQ(copy->resolvedUrl(), "");
    // Clears the dirt left by the construction; otherwise a keep mask of 0 below would prove
    // nothing.
    s.engine.settle();
    // A renderer has to exist for the notice to drop it.
    s.copy->getRenderer(EngineSourceRequest {});
    ASSERT_EQ(s.copy->rendererCount(), 1u);

    // The second set gains an ID map: the copy living under it resolves to it, and its source re-renders.
    s.document->materials[1]->additionalMaps.push_back(additionalMap(DataAdditionalMapUsage_ID, "/id2.png"));
    s.commitTextureSet(1, EngineMaterial::AdditionalMaps);
    EXPECT_EQ(copy->resolvedUrl(), "/id2.png");
    EXPECT_TRUE(copy->available());
    EXPECT_EQ(s.copy->rendererCount(), 0u);
    // A keep mask of 0 means that nothing of the layer's earlier result is kept; -1 would mean
    // that it wasn't touched.
    EXPECT_EQ(s.layer(1)->keepMask(), 0);
    // The original belongs to the first set and isn't concerned by an edit of the second.
    EXPECT_EQ(s.original->bitmapMirror()->resolvedUrl(), "/id1.png");

    // The first set's ID map moves elsewhere: the notice reaches the copy through the document's own mirror,
    // and the bitmap's URL is no map of the first set any more.
    s.engine.settle();
    s.document->materials[0]->additionalMaps[0].urlToBitmapRes = "/other.png";
    s.commitTextureSet(0, EngineMaterial::AdditionalMaps);
    // With "/other.png" as the first set's ID map, "/id1.png" is an ordinary bitmap, so the copy
    // goes back to the URL as written, although its own set still has "/id2.png".
    EXPECT_EQ(copy->resolvedUrl(), "/id1.png");
    EXPECT_TRUE(copy->available());
    EXPECT_EQ(s.layer(1)->keepMask(), 0);
}

TEST(BitmapMirror, EditsOfTheBitmap)
{
    BitmapScene s("/other.png");
    ASSERT_NE(s.original, nullptr);
    s.engine.settle();
    // Made so that the colour-space edit has a renderer to drop.
    s.original->getRenderer(EngineSourceRequest {});

    // A colour-space edit re-renders the owner and leaves the URL alone.
    s.edited->bitmap->colorSpace = DataColorSpace_Linear;
    s.engine.commit(*s.edited->bitmap, EngineBitmap::ColorSpace);
    EXPECT_EQ(s.original->bitmapMirror()->resolvedUrl(), "/other.png");
    EXPECT_TRUE(s.original->bitmapMirror()->available());
    EXPECT_EQ(s.original->rendererCount(), 0u);
    EXPECT_EQ(s.layer(0)->keepMask(), 0);

    // A URL edit resolves again, in both mirrors.
    s.engine.settle();
    s.edited->bitmap->urlToBitmapRes = "/id1.png";
    s.engine.commit(*s.edited->bitmap, EngineBitmap::UrlToBitmapRes);
    EXPECT_EQ(s.original->bitmapMirror()->resolvedUrl(), "/id1.png");
    // "/id1.png" is the first set's ID map, so the copy takes "/id2.png" from the second set,
    // while the original uses the URL itself.
    EXPECT_EQ(s.copy->bitmapMirror()->resolvedUrl(), "/id2.png");
    EXPECT_EQ(s.layer(0)->keepMask(), 0);
    // An empty URL is a valid edit: the bitmap mirror stays, but it has nothing to show.
    s.edited->bitmap->urlToBitmapRes = "";
    s.engine.commit(*s.edited->bitmap, EngineBitmap::UrlToBitmapRes);
    EXPECT_FALSE(s.original->bitmapMirror()->available());

    // The bitmap goes: no mirror, and renderers stand for nothing.
    s.edited->bitmap.reset();
    s.engine.commit(static_cast<const DataSourceBitmap&>(*s.edited), EngineSourceBitmap::Bitmap);
    EXPECT_EQ(s.original->bitmapMirror(), nullptr);
    // The bitmap's mirror has to leave the registry too, or a later lookup by uid would reach a
    // deleted object.
    EXPECT_EQ(s.engine.registry.find(kBitmapUid), nullptr);
    // A source without a bitmap still gives a renderer, so callers need no null check; kind 0 and
    // an empty key tell them that there is nothing to render.
    EngineSourceRendererBase* renderer = s.original->getRenderer(EngineSourceRequest {});
    EXPECT_EQ(renderer->kind(), 0u);
    EXPECT_FALSE(renderer->key(EngineSourceVariation {}));
}

// The cast isn't checked: pass only renderers that come from a bitmap source.
const EngineBitmapDesc& descOf(EngineSourceRendererBase* renderer)
{
    return static_cast<EngineSourceBitmap::Renderer*>(renderer)->desc();
}

TEST(BitmapSource, TheDescriptionOfARequest)
{
    EngineSourceRequest normal;
    normal.channelType = DataChannelType_Normal;
    EngineSourceRequest colour;
    colour.channelType = DataChannelType_BaseColor;
    // The only mipmapped request of the table; where a bitmap is there it gives kind 5 instead of
    // 1.
    colour.mipmapped = 1;
    struct Row
    {
        const char* name;
        const char* url;
        DataColorSpace colorSpace;
        EngineSourceRequest request;
        int32_t size; // -1: unbounded
        int32_t sourceColorSpace;
        int32_t targetColorSpace;
        bool normalMap;
        uint32_t kind;
    };
    // Maps of the texture set are bounded by its size, 2^10 = 1024; other bitmaps are not. The
    // target follows the requested channel: 5 for normal, 1 for base colour. The source follows
    // the colour space, and only Auto on the normal map brings in the document's convention, 6 for
    // left-handed.
    const Row rows[] = {
        { "the normal map, Auto, left-handed", "/n1.png", DataColorSpace_Auto, normal, 1024, 6, 5, true, 1 },
        { "the normal map, explicit Linear", "/n1.png", DataColorSpace_Linear, normal, 1024, 1, 5, false, 1 },
        { "an additional map", "/id1.png", DataColorSpace_Passthru, colour, 1024, 1, 1, false, 5 },
        { "an ordinary bitmap", "/other.png", DataColorSpace_Auto, normal, -1, 0, 5, false, 1 },
        { "a missing bitmap", "/gone.png", DataColorSpace_Auto, colour, -1, 0, 1, false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BitmapScene s(row.url, true, row.colorSpace);
        ASSERT_NE(s.original, nullptr);
        EngineSourceRendererBase* renderer = s.original->getRenderer(row.request);
        const EngineBitmapDesc& d = descOf(renderer);
        EXPECT_EQ(d.url, row.url);
        EXPECT_EQ(d.width, row.size);
        EXPECT_EQ(d.height, row.size);
        EXPECT_EQ(d.format.sourceColorSpace, row.sourceColorSpace);
        EXPECT_EQ(d.format.targetColorSpace, row.targetColorSpace);
        EXPECT_EQ(s.original->normalMapDetected(), row.normalMap);
        EXPECT_EQ(renderer->kind(), row.kind);
        // A key exists exactly when there is something to render, so kind 0 goes with an empty
        // key.
        EXPECT_EQ(bool(renderer->key(EngineSourceVariation {})), row.kind != 0);
    }
}

TEST(BitmapSource, ANormalMapReadInTheDocumentsConventionFollowsItsChange)
{
    for (DataColorSpace colorSpace : { DataColorSpace_Auto, DataColorSpace_Linear }) {
        SCOPED_TRACE(int(colorSpace));
        // Two different exponents, 2^9 = 512 and 2^8 = 256, would show a swap of width and height.
        BitmapScene s("/n1.png", true, colorSpace, Int2(9, 8));
        ASSERT_NE(s.original, nullptr);
        EngineSourceRequest normal;
        normal.channelType = DataChannelType_Normal;
        EXPECT_EQ(descOf(s.original->getRenderer(normal)).width, 512);
        // Each call makes another renderer, so two exist from here on; the Linear case below
        // counts them.
        EXPECT_EQ(descOf(s.original->getRenderer(normal)).height, 256);
        s.engine.settle();

        s.document->normalMapSyscoord = DataNormalMapSyscoord_RightHanded;
        s.engine.commit(*s.document, EngineDocument::NormalMapSyscoord);
        if (colorSpace == DataColorSpace_Auto) {
            EXPECT_EQ(s.original->rendererCount(), 0u);
            EXPECT_EQ(s.layer(0)->keepMask(), 0);
            // The convention shows in the source colour space: 6 while left-handed, 5 after the
            // change to right-handed.
            EXPECT_EQ(descOf(s.original->getRenderer(normal)).format.sourceColorSpace, 5);
        } else {
            EXPECT_EQ(s.original->rendererCount(), 2u) << "an explicit colour space ignores the convention";
            // The layer isn't dirtied either, since nothing it shows depends on the convention.
            EXPECT_EQ(s.layer(0)->keepMask(), -1);
        }
    }
}

TEST(BitmapSource, EveryRequestMakesARendererAndAChangeDropsThemButOpacityKeepsTheKey)
{
    BitmapScene s("/other.png");
    ASSERT_NE(s.original, nullptr);
    EngineSourceRendererBase* a = s.original->getRenderer(EngineSourceRequest {});
    EngineSourceRendererBase* b = s.original->getRenderer(EngineSourceRequest {});
    EXPECT_NE(a, b);
    EXPECT_EQ(s.original->rendererCount(), 2u);
    // Taken before the commit, because the opacity edit drops `a` and `b` and they must not be
    // used after it.
    const EngineSourceKeyPtr before = a->key(EngineSourceVariation {});
    ASSERT_TRUE(before);

    s.edited->opacity = 0.25f;
    // The opacity is a field of the base class, so the commit goes through the base type together
    // with the base mirror's field number.
    s.engine.commit(static_cast<const DataSourceBase&>(*s.edited), EngineSourceBase::Opacity);
    EXPECT_EQ(s.original->rendererCount(), 0u);
    EngineSourceRendererBase* c = s.original->getRenderer(EngineSourceRequest {});
    const EngineSourceKeyPtr after = c->key(EngineSourceVariation {});
    ASSERT_TRUE(after);
    // Opacity isn't part of the key: what is stored under the key stays valid, and the new opacity
    // goes into the render's colour.
    EXPECT_TRUE(after->equals(*before));
    EXPECT_EQ(after->hash(), before->hash());
    // Without a frame there is nothing to decode into: a render without image in the new opacity.
    const std::unique_ptr<EngineSourceRender> render = c->render(nullptr, EngineSourceVariation {}, {});
    EXPECT_EQ(render->surface(), nullptr);
    EXPECT_FLOAT_EQ(render->color[3], 0.25f);
    // The colour isn't multiplied by the opacity: red stays 1 while alpha is 0.25.
    EXPECT_FLOAT_EQ(render->color[0], 1.0f);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
