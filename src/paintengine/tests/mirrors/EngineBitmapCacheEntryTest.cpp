// Bitmap entries over real image resources: a PNG written in code, read through a resource that counts its
// loads, decoded into the engine's source cache.
#include "paintengine/src/mirrors/EngineBitmapCacheEntry.h"

#include "archive/src/FileSystemArchive.h"
#include "log/src/LogManager.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"
#include "paintengine/src/tiles/EngineTileConversion.h"
#include "paintengine/tests/support/SurfaceFixture.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourcesManager.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>

namespace Qvx::PaintEngine::Test {
namespace {

// Each load is counted before the base class does it, so a load that fails is counted too. The
// atomic keeps the count exact even if loads come from several threads.
class CountingImage : public ResourceImage
{
public:
    using ResourceImage::ResourceImage;
    void doLoad() override
    {
        ++loads;
        ResourceImage::doLoad();
    }
    std::atomic<int> loads { 0 };
};

// Only errors of the channel "EngineBitmapLoad" are kept, so other log output can't upset a
// comparison with an exact list of messages.
struct ErrorCapture : ILogDelegate
{
    void log(LogSeverity severity, const LogChannel& channel, const QString& message) override
    {
        if (severity == LogSeverity::Error && channel == QStringLiteral("EngineBitmapLoad"))
            errors << message;
    }
    QStringList errors;
};

class EngineBitmapCacheEntryTest : public SurfaceTest
{
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this test the
        // setup would go on and hand a missing pool to the cache.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        manager = std::make_unique<ResourcesManager_>();
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        shelf = manager->createContext(QStringLiteral("shelf"), folder.get());
        QImage png(8, 8, QImage::Format_RGBA8888);
        // Red grows with x and green with y, so a pixel tells where it came from: (2, 0) is red
        // 60, green 0. The largest value is 30 * 7 = 210, which fits in a byte.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                png.setPixel(x, y, qRgba(30 * x, 30 * y, 100, 255));
        ASSERT_TRUE(png.save(dir.filePath(QStringLiteral("bitmap.png"))));
        bitmap = add(QStringLiteral("bitmap.png"));
        // A budget of 2^30 bytes is far above what these small bitmaps need, so nothing is evicted
        // until a test lowers it.
        cache = std::make_unique<EngineSourceRenderCache>(pool.get(), uint64_t(1) << 30);
        loader = EngineBitmapLoadContext { cache.get(), pool.get(), shelf };
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the cache works on the pool and goes first, the
        // images go before their manager and the archive, and the base fixture with the pool comes
        // last.
        cache.reset();
        owners.clear();
        manager.reset();
        folder.reset();
        SurfaceTest::TearDown();
    }
    // The image belongs to `owners`; the returned pointer is good only until TearDown clears that
    // list.
    CountingImage* add(const QString& name)
    {
        auto* image = new CountingImage(name, QUrl(QStringLiteral("/") + name), shelf, "v1");
        owners.emplace_back(image);
        return image;
    }
    // A width and height of -1 ask for the bitmap at its own size, here 8 x 8.
    static EngineBitmapDesc desc(int32_t w, int32_t h, const ConversionParams& p, const char* url = "/bitmap.png")
    {
        EngineBitmapDesc d;
        d.url = url;
        d.width = w;
        d.height = h;
        d.format = p;
        return d;
    }

    QTemporaryDir dir;
    std::unique_ptr<ResourcesManager_> manager;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    std::vector<Owner<ResourceImage>> owners;
    CountingImage* bitmap = nullptr;
    std::unique_ptr<EngineSourceRenderCache> cache;
    EngineBitmapLoadContext loader;
};

// The two differ in their second and fourth values only. That is enough for separate cache entries
// and for another texture format: GL_SRGB8_ALPHA8 for this one, GL_RGBA8 for the plain one.
const ConversionParams kSrgbToLinear { 0, 2, 1, 2, 2, 2, 0 };
const ConversionParams kPlain { 0, 1, 1, 1, 2, 2, 0 };

TEST_F(EngineBitmapCacheEntryTest, UsersShareEntriesAndIdleOnesWaitForTheBudget)
{
    // Two users of one description share one entry and one surface; the image is loaded once.
    EngineBitmapEntryHandle a1 = desc(-1, -1, kSrgbToLinear).decode(loader);
    EngineBitmapEntryHandle a2 = desc(-1, -1, kSrgbToLinear).decode(loader);
    ASSERT_TRUE(a1);
    EXPECT_EQ(a1.get(), a2.get());
    EXPECT_EQ(a1->useCount(), 2u);
    EXPECT_EQ(bitmap->loads, 1);
    EngineSurface* shared = a1->surface.firstSurface();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->texture().desc().internalFormat, GLenum(GL_SRGB8_ALPHA8));
    // The PNG's top row is the texture's last: uploaded bottom-up.
    const std::vector<uint8_t> px = readBytes(shared->texture().texture());
    // Byte (7 * 8 + 2) * 4 = 232 is the red of the pixel at x = 2 in the last texture row. It
    // holds pixel (2, 0) of the PNG, red 60 and green 0.
    EXPECT_EQ(px[(7 * 8 + 2) * 4 + 0], 60);
    EXPECT_EQ(px[(7 * 8 + 2) * 4 + 1], 0);

    // Another load size, another conversion: entries of their own.
    EngineBitmapEntryHandle b = desc(4, 4, kSrgbToLinear).decode(loader);
    ASSERT_TRUE(b);
    EXPECT_NE(b.get(), a1.get());
    EXPECT_EQ(b->surface.firstSurface()->size(), (EngineVec2i { 4, 4 }));
    // The image was held at full size, so the 4 x 4 request has to load it a second time.
    EXPECT_EQ(bitmap->loads, 2);
    EngineBitmapEntryHandle c = desc(-1, -1, kPlain).decode(loader);
    ASSERT_TRUE(c);
    EXPECT_NE(c.get(), a1.get());
    EXPECT_EQ(c->surface.firstSurface()->texture().desc().internalFormat, GLenum(GL_RGBA8));
    EXPECT_EQ(cache->size(), 3u);

    // Released entries stay; the full-size one is found again without loading (the image is held at 4 x 4 now).
    a1.reset();
    // Assigning an empty handle gives the use back just as reset() does. The shared entry becomes
    // idle only here, when its second user is gone.
    a2 = EngineBitmapEntryHandle();
    b.reset();
    c.reset();
    EXPECT_EQ(cache->idleCount(), 3u);
    const int loadsBefore = bitmap->loads;
    EngineBitmapEntryHandle again = desc(-1, -1, kSrgbToLinear).decode(loader);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->surface.firstSurface(), shared);
    EXPECT_EQ(bitmap->loads, loadsBefore);
    // A use takes the entry out of the idle ones again, which leaves the 4 x 4 and the plain
    // entry.
    EXPECT_EQ(cache->idleCount(), 2u);

    // Over budget, idle entries go oldest release first; the active one stays.
    cache->setBudget(cache->totalBytes());
    EngineBitmapEntryHandle d(createBitmapEntry(
        *cache, 0, OglUtils::OglTextureDesc { 8, 8, 0, GL_RGBA8 }, desc(-1, -1, kPlain, "/other.png")));
    EXPECT_EQ(cache->lookup(desc(4, 4, kSrgbToLinear)), nullptr);
    EXPECT_EQ(cache->lookup(desc(-1, -1, kPlain)), nullptr);
    EXPECT_EQ(cache->lookup(desc(-1, -1, kSrgbToLinear)), again.get());
    EXPECT_EQ(cache->size(), 2u);
}

TEST_F(EngineBitmapCacheEntryTest, NothingToDecodeGivesNoEntry)
{
    QFile junk(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The resource can be found but its content can't be decoded, which sets this case apart from
    // a missing resource.
    junk.write("not an image at all");
    junk.close();
    CountingImage* broken = add(QStringLiteral("broken.png"));
    const auto capture = QSharedPointer<ErrorCapture>::create();
    LogManager_::createInstance()->addDelegate(capture);
    capture->errors.clear();

    struct Row
    {
        const char* url;
        bool logged;
    };
    // An empty or unknown URL gives an empty handle silently; an error is logged only when a
    // resource was found and its decoding failed.
    const Row rows[] = { { "", false }, { "/missing.png", false }, { "/broken.png", true } };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.url);
        capture->errors.clear();
        EXPECT_FALSE(desc(-1, -1, kPlain, r.url).decode(loader));
        EXPECT_EQ(capture->errors,
            r.logged ? QStringList { QStringLiteral("Failed to decode bitmap.\n") + QString::fromUtf8(r.url) }
                     : QStringList {});
    }
    // Shows that the broken image was really read and not turned down earlier.
    EXPECT_GE(broken->loads, 1);
    EXPECT_EQ(cache->size(), 0u);
    // The log manager outlives the test and would otherwise go on feeding this delegate.
    LogManager_::instance()->removeDelegate(capture);
}

TEST_F(EngineBitmapCacheEntryTest, HandlesCountUses)
{
    // The cache owns the entry; the handles only count its uses. That is why `e` can still be read
    // at the end, when no handle refers to it.
    EngineBitmapCacheEntry* e
        = createBitmapEntry(*cache, 0, OglUtils::OglTextureDesc { 2, 2, 0, GL_RGBA8 }, desc(2, 2, kPlain));
    EngineBitmapEntryHandle h1(e);
    EngineBitmapEntryHandle h2 = h1;
    EXPECT_EQ(e->useCount(), 2u);
    h2 = h1; // the same entry: nothing changes
    EXPECT_EQ(e->useCount(), 2u);
    // A move hands the use over without counting: h1 and `moved` now hold the two uses.
    EngineBitmapEntryHandle moved = std::move(h2);
    EXPECT_EQ(e->useCount(), 2u);
    EngineBitmapEntryHandle other(
        createBitmapEntry(*cache, 0, OglUtils::OglTextureDesc { 2, 2, 0, GL_RGBA8 }, desc(2, 2, kSrgbToLinear)));
    moved = other; // releases e first
    EXPECT_EQ(e->useCount(), 1u);
    EXPECT_FALSE(e->isIdle());
    h1.reset();
    EXPECT_TRUE(e->isIdle());
}

} // namespace
} // namespace Qvx::PaintEngine::Test
