// The engines whose previews need no rendering: image resources and bitmap sources fitted into the preview size
// (loaded at that size when nothing loaded them), the invalid-image picture over the checkerboard for what
// cannot be shown, and the fixed picture of every shader resource.
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "datapreview/src/VersionHash.h"
#include "datautils/src/PreviewsUtils.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "previewengines/src/PreviewEngineResources.h"
#include "previewengines/src/ResImage.h"
#include "previewengines/src/ResourceVersionHash.h"
#include "previewengines/src/StaticPreview.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourcesManager.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::PreviewEngines {
namespace {

// Takes ownership of `made` and runs it once at `size`. A null computation gives a null image, so
// a size check in the caller fails instead of the test crashing.
QImage computed(IPreviewsComputation* made, const QSize& size)
{
    std::unique_ptr<IPreviewsComputation> computation(made);
    if (!computation)
        return {};
    const QMap<QString, QImage> previews = computation->compute(PreviewComputationHints(size, 1, 1));
    // These engines deliver a single picture, under the default key.
    EXPECT_EQ(previews.keys(), QStringList { kDefaultPreviewKey });
    return previews.value(kDefaultPreviewKey);
}

// The invalid-image picture: at the requested size, the checkerboard showing in a corner, the red diagonal
// across the middle.
void expectInvalidImage(const QImage& picture, const QSize& size)
{
    // A fatal assertion in a helper leaves the helper alone; the calling test goes on.
    ASSERT_EQ(picture.size(), size);
    const QRgb corner = picture.pixel(1, 1);
    EXPECT_EQ(qAlpha(corner), 255);
    // Equal red and green mean that the corner shows a neutral square and not the diagonal.
    EXPECT_EQ(qRed(corner), qGreen(corner));
    const QRgb middle = picture.pixel(size.width() / 2, size.height() / 2);
    // The margin of 80 tells a clearly red pixel from the grey of the checkerboard.
    EXPECT_GT(qRed(middle), qGreen(middle) + 80);
}

// A temporary folder mounted as the context "shelf", holding one two-coloured picture. `dir` is
// declared first and so is removed last, after the archive and the registry are gone.
class ImageEnginesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        initPreviewEngineResources();
        // Maps the "style:" prefix to the root of the compiled-in resources, which is how the
        // shader picture's path is found below.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        shelf = registry.createContext(QStringLiteral("shelf"), folder.get());
        // A 1000 x 500 picture: blue on the left half, yellow on the right.
        QImage wide(1000, 500, QImage::Format_ARGB32);
        wide.fill(QColor(0, 0, 255));
        for (int y = 0; y < 500; ++y)
            for (int x = 500; x < 1000; ++x)
                wide.setPixel(x, y, qRgb(255, 255, 0));
        ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("wide.png"))));
    }

    // A new resource over the same wide.png under the given version. The caller owns it, and
    // letting go of the owner is how a test releases the image.
    Owner<ResourceImage> image(const char* version)
    {
        Owner<ResourceImage> made
            = ResourceImage::create(QStringLiteral("wide.png"), QUrl(QStringLiteral("/wide.png")), shelf, version);
        EXPECT_TRUE(made);
        return made;
    }

    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    ResImage engine;
};

// The side that meets the box first sets the scale and the other is divided down: 3 x 7 in 10 x 10
// takes height 10 and width 3 * 10 / 7 = 4. A size with a zero side has no aspect and gives the
// invalid size -1 x -1.
TEST(ResImageFitTest, TheBoxFitKeepsTheAspectInIntegers)
{
    const struct
    {
        QSize size, box, fitted;
    } cases[] = {
        { { 1000, 500 }, { 256, 256 }, { 256, 128 } },
        { { 500, 1000 }, { 256, 256 }, { 128, 256 } },
        { { 300, 150 }, { 128, 128 }, { 128, 64 } },
        { { 3, 7 }, { 10, 10 }, { 4, 10 } },
        { { 64, 64 }, { 128, 32 }, { 32, 32 } },
        { { 0, 5 }, { 10, 10 }, { -1, -1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResImage::fitted(c.size, c.box), c.fitted) << c.size.width() << "x" << c.size.height();
}

TEST_F(ImageEnginesTest, AnImageNothingLoadedIsLoadedAtThePreviewSize)
{
    Owner<ResourceImage> wide = image("abc.image");
    // Creating the resource must not load it, or the computation below would not be the one
    // choosing the load size.
    EXPECT_FALSE(wide->isLoaded());
    const QImage picture = computed(engine.createComputation(wide.get(), {}), QSize(256, 256));
    ASSERT_EQ(picture.size(), QSize(256, 128));
    // The colours meet at x = 128 after the reduction; columns 10 and 245 are far enough from that
    // edge to be untouched by filtering.
    EXPECT_EQ(picture.pixel(10, 64), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(245, 64), qRgb(255, 255, 0));
    const ResourceLockGuard guard(ResourceLockGuard::Read, wide.get(), true);
    // The resource itself now holds the reduced surface, 1000 x 500 fitted to 256 x 128, and not
    // merely the returned picture.
    EXPECT_EQ(wide->surfaceSize(), QSize(256, 128));
}

TEST_F(ImageEnginesTest, AnImageLoadedAtFullSizeIsReducedIntoTheBoxAndStaysFullSize)
{
    Owner<ResourceImage> wide = image("abc.image");
    // Loaded up front at full size, so the computation has to scale a copy down.
    wide->load();
    const QImage picture = computed(engine.createComputation(wide.get(), {}), QSize(128, 128));
    EXPECT_EQ(picture.size(), QSize(128, 64));
    const ResourceLockGuard guard(ResourceLockGuard::Read, wide.get(), true);
    // Other users of the resource may need all its pixels, so previewing must not shrink a surface
    // that was already loaded.
    EXPECT_EQ(wide->surfaceSize(), QSize(1000, 500));
}

TEST_F(ImageEnginesTest, TheResourceHashFollowsTheVersionBytes)
{
    Owner<ResourceImage> versioned = image("abc.image");
    EXPECT_EQ(engine.stateHash(versioned.get()), versionHash("abc.image"));
    Owner<ResourceImage> unversioned = image("");
    EXPECT_EQ(engine.stateHash(unversioned.get()), 0u);
    // The cast names the resource overload, since the engine hashes data objects as well.
    EXPECT_EQ(engine.stateHash(static_cast<AbstractResource*>(nullptr)), 0u);
    EXPECT_EQ(resourceVersionHash(nullptr), 0u);
    // Only images are previewed.
    EXPECT_EQ(engine.createComputation(static_cast<AbstractResource*>(nullptr), {}), nullptr);
}

TEST_F(ImageEnginesTest, AnImageReleasedBeforeItsComputationRunsGivesTheInvalidImage)
{
    Owner<ResourceImage> wide = image("abc.image");
    std::unique_ptr<IPreviewsComputation> computation(engine.createComputation(wide.get(), {}));
    // The computation exists but has not run. Dropping the owner here shows that it copes with a
    // resource that went away in between.
    wide = Owner<ResourceImage>();
    expectInvalidImage(computed(computation.release(), QSize(64, 64)), QSize(64, 64));
}

TEST_F(ImageEnginesTest, BitmapSourcesShowTheirImageOrTheInvalidImage)
{
    Owner<ResourceImage> wide = image("abc.image");
    DataContext document(shelf);
    Object source = document.createObject("DataSourceBitmap");
    // The hash of a source with no bitmap set, kept to show that binding one changes the state.
    const uint64_t empty = engine.stateHash(source);
    expectInvalidImage(computed(engine.createComputation(source, {}), QSize(96, 96)), QSize(96, 96));

    Object bitmap = document.createObject("DataBitmap");
    // Names the context, file and version of the image created above.
    bitmap.setPrimitive("urlToBitmapRes", Primitive(std::string("resource://shelf/wide.png?version=abc.image")));
    source.setObject("bitmap", bitmap);
    EXPECT_NE(engine.stateHash(source), empty);
    // 1000 x 500 fitted into 96 x 96 is 96 x 48; the invalid image would have filled the whole
    // square.
    EXPECT_EQ(computed(engine.createComputation(source, {}), QSize(96, 96)).size(), QSize(96, 48));

    // No such file is on the shelf, so the source has a bitmap object but nothing to show for it.
    bitmap.setPrimitive("urlToBitmapRes", Primitive(std::string("resource://shelf/gone.png")));
    expectInvalidImage(computed(engine.createComputation(source, {}), QSize(64, 64)), QSize(64, 64));
}

TEST_F(ImageEnginesTest, EveryShaderGetsTheSamePictureHashAndCacheVersion)
{
    // Both spellings of the path, with and without the slash after the prefix, must find the
    // picture.
    const QImage plain(QStringLiteral("style:previewengines/images/shader.png"));
    const QImage rooted(QStringLiteral("style:/previewengines/images/shader.png"));
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(rooted.isNull());
    StaticPreview shaders(QStringLiteral("style:previewengines/images/shader.png"));
    Owner<ResourceImage> one = image("a.image");
    Owner<ResourceImage> two = image("b.image");
    // The two resources differ in version, yet the hash is that of the one fixed picture. They are
    // images here because the engine does not look at the kind of resource.
    EXPECT_EQ(shaders.stateHash(one.get()), shaders.stateHash(two.get()));
    EXPECT_EQ(shaders.stateHash(nullptr), uint64_t(shaders.picture().cacheKey()));
    // The version is a non-negative int below the largest 32-bit value.
    EXPECT_GE(shaders.cacheVersion(), 0);
    EXPECT_LT(shaders.cacheVersion(), 2147483647);
    // `plain` was loaded separately from the same file, so equal versions mean that the pixels
    // count and not the QImage instance, unlike the cache key used for the state hash.
    EXPECT_EQ(StaticPreview(plain).cacheVersion(), shaders.cacheVersion());
    QImage other = plain.copy();
    // One changed pixel is enough to give another cache version.
    other.setPixel(0, 0, qRgba(1, 2, 3, 4));
    EXPECT_NE(StaticPreview(other).cacheVersion(), shaders.cacheVersion());

    std::unique_ptr<IPreviewsComputation> computation(shaders.createComputation(one.get(), {}));
    EXPECT_EQ(computation->cacheVariant(), shaders.cacheVersion());
    // The picture is fitted and not stretched: in a 100 x 50 box the height of 50 is the limit for
    // both sides.
    EXPECT_EQ(computation->compute(PreviewComputationHints(QSize(100, 50), 1, 1)).value(kDefaultPreviewKey).size(),
        QSize(50, 50));
}

} // namespace
} // namespace Qvx::PreviewEngines
