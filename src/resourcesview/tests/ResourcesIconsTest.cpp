/*
 * Checks the icons composed for shelf resources, from the pixels of one composition up to the
 * cache and the tool tips. composeIcon() is tested alone first: its result is saved as PNG and
 * compared by ImageMagick with a drawing that a Python script makes from the same inputs. Later
 * tests go through ResourcesIcons::instance(), which picks a badge from a resource's keywords,
 * caches compositions by resource and size, and follows the previews manager's update signal. The
 * fixture supplies the fake resources and a temporary folder for the image files, so the first and
 * last tests need python3, and the first needs compare too.
 */
#include "resourcesview/src/ResourcesIcons.h"

#include "ResourcesViewTestSupport.h"
#include "previews/src/PreviewsManager.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using namespace ResourcesViewTest;
using A = AbstractResource;

const QString kScripts = QStringLiteral(LIMNEX_RESOURCESVIEW_TESTS_DIR "/data/");

// Returns what the program printed, standard output and error merged and trimmed, and the callers
// compare that text with the exact output they expect. A program that cannot be started also ends
// in "(timed out)", because waitForFinished() returns false for it as well.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QStringLiteral("(timed out)");
    return QString::fromUtf8(process.readAll()).trimmed();
}

// A preview with a pattern, so that a shifted or scaled paste shows.
QPixmap pattern(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    // Red and green climb by 4 per pixel and wrap after 64, while blue flips between 200 and 40
    // from each pixel to its neighbour: (0, 0) is 0, 0, 40 and (1, 0) is 4, 0, 200. A shift by a
    // single pixel therefore changes the colours nearly everywhere, not just at the border.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4 % 256, y * 4 % 256, (x + y) % 2 ? 200 : 40, 255));
    return QPixmap::fromImage(image);
}

// One flat colour lets a test probe a single pixel and know whether the preview or something else
// was painted there, even after scaling.
QPixmap solid(const QSize& size, QColor color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

struct ResourcesIconsTest : ::testing::Test
{
    ShelfRegistry registry;
    QTemporaryDir dir;
};

// The composition is compared with a drawing made by PIL from the grid size alone.
TEST_F(ResourcesIconsTest, CompositionsEqualAnIndependentDrawing)
{
    // One composition: the icon size asked for, the size of the source preview, whether a badge is
    // cut in, and the size the finished pixmap must have.
    struct Row
    {
        int size;
        QSize preview;
        bool badge;
        QSize canvas;
    };
    // The canvases fit a margin of a twentieth of the size, rounded down, on each side: 64 gives 3
    // and so 70, 32 gives 1 and so 34, 100 gives 5 and so 110. The 64 × 32 and 40 × 64 previews
    // show that the canvas follows the size asked for and stays square.
    const Row rows[] = {
        { 64, QSize(64, 64), false, QSize(70, 70) },
        { 32, QSize(32, 32), false, QSize(34, 34) },
        { 64, QSize(64, 32), false, QSize(70, 70) },
        { 64, QSize(40, 64), false, QSize(70, 70) },
        { 64, QSize(64, 64), true, QSize(70, 70) },
        { 32, QSize(32, 32), true, QSize(34, 34) },
        { 100, QSize(100, 100), true, QSize(110, 110) },
    };
    const QPixmap badgePixmap = solid(QSize(16, 16), QColor(20, 60, 250));
    for (const Row& row : rows) {
        // The name is both the trace text and the stem of the row's files, such as 64_64x64_0. The
        // last digit is needed: the first and fifth rows differ in the badge alone and would
        // otherwise write to the same files.
        const QString name = QStringLiteral("%1_%2x%3_%4")
                                 .arg(row.size)
                                 .arg(row.preview.width())
                                 .arg(row.preview.height())
                                 .arg(row.badge);
        SCOPED_TRACE(name.toStdString());
        const QPixmap preview = pattern(row.preview);
        const QIcon badge = row.badge ? QIcon(badgePixmap) : QIcon();
        const QIcon icon = ResourcesIcons::composeIcon(QIcon(preview), QSize(row.size, row.size), badge);
        // With the canvas as the single available size, pixmap(row.canvas) below returns the
        // composition unscaled, which a comparison pixel by pixel depends on.
        ASSERT_EQ(icon.availableSizes(QIcon::Normal), QList<QSize>({ row.canvas }));
        ASSERT_EQ(icon.availableSizes(QIcon::Selected), QList<QSize>({ row.canvas }));
        const QString actual = dir.filePath(name + QStringLiteral("_actual.png"));
        const QString previewFile = dir.filePath(name + QStringLiteral("_preview.png"));
        const QString badgeFile = dir.filePath(QStringLiteral("badge.png"));
        const QString expected = dir.filePath(name + QStringLiteral("_expected.png"));
        ASSERT_TRUE(icon.pixmap(row.canvas).save(actual));
        ASSERT_TRUE(preview.save(previewFile));
        ASSERT_TRUE(badgePixmap.save(badgeFile));
        // The script takes its arguments by position: size, preview, the badge if there is one,
        // and the output file last.
        QStringList arguments = { kScripts + QStringLiteral("draw_icon.py"), QString::number(row.size), previewFile };
        if (row.badge)
            arguments << badgeFile;
        arguments << expected;
        // Silence means success. A Python traceback goes to standard error, which run() merges in,
        // so it fails here and is shown in the message.
        ASSERT_EQ(run(QStringLiteral("/usr/bin/python3"), arguments), QString());
        // The AE metric is the number of differing pixels, so "0" means that both images are
        // identical. compare prints it to standard error, hence the merged channels in run().
        EXPECT_EQ(run(QStringLiteral("compare"), { "-metric", "AE", actual, expected, dir.filePath("diff.png") }),
            QStringLiteral("0"));
    }
}

TEST_F(ResourcesIconsTest, BadgesComeFromKeywords)
{
    struct Row
    {
        QStringList keywords;
        int kind;
        const char* text;
    };
    // With both keywords the dynamic stroke badge wins. The last row shows that keywords must
    // match exactly: neither other capitals nor an added space is accepted.
    const Row rows[] = {
        { {}, 0, "" },
        { { "randomseed" }, 1, "Includes Randomness" },
        { { "dynamicstroke" }, 2, "Dynamic Stroke Compatible" },
        { { "randomseed", "dynamicstroke" }, 2, "Dynamic Stroke Compatible" },
        { { "RandomSeed", "dynamic stroke" }, 0, "" },
    };
    ResourcesIcons& icons = ResourcesIcons::instance();
    for (const Row& row : rows) {
        FakeResource* resource = registry.add({ "r", "shelf", A::TEXTURE, row.keywords });
        EXPECT_EQ(ResourcesIcons::badgeKind(resource), row.kind);
        EXPECT_EQ(icons.badgeText(resource), QString::fromLatin1(row.text));
        EXPECT_EQ(icons.badgeIcon(resource).isNull(), row.kind == 0);
        // A QIcon made from a file name is not null even if the file cannot be read, so the check
        // above does not prove that the image exists. Rendering a pixmap does.
        if (row.kind != 0) {
            EXPECT_FALSE(icons.badgeIcon(resource).pixmap(16, 16).isNull()) << "the badge image did not load";
        }
    }
    EXPECT_EQ(ResourcesIcons::badgeKind(nullptr), 0);
}

// A cut at 64 × 64 with the real badge: the triangle's corner pixels are transparent, the badge square is
// painted, and outside both the preview is intact.
TEST_F(ResourcesIconsTest, TheRealBadgeIsCutIntoTheCorner)
{
    FakeResource* resource = registry.add({ "r", "shelf", A::TEXTURE, { "randomseed" } });
    const QIcon badge = ResourcesIcons::instance().badgeIcon(resource);
    const QImage image = ResourcesIcons::composeIcon(QIcon(solid(QSize(64, 64), Qt::red)), QSize(64, 64), badge)
                             .pixmap(70, 70)
                             .toImage();
    // The preview spans 3..66; the triangle's legs run 27 pixels from (67, 67), so the pixels next to its
    // slanted edge, (66, 41) and (41, 66), are cut, and those on it are not.
    EXPECT_EQ(image.pixelColor(66, 41).alpha(), 0);
    EXPECT_EQ(image.pixelColor(41, 66).alpha(), 0);
    // Both points have coordinates that add up to 106, while the cut ones above add up to 107, so
    // the two pairs fix the slanted edge to the exact pixel.
    EXPECT_EQ(image.pixelColor(66, 40), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(40, 66), QColor(Qt::red));
    // The margin is 3 pixels wide, so (2, 2) is the last pixel on the diagonal before the preview
    // starts.
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    // Not red and not transparent together mean that the badge was painted here, whatever colours
    // its image has.
    EXPECT_NE(image.pixelColor(58, 58), QColor(Qt::red));
    EXPECT_GT(image.pixelColor(58, 58).alpha(), 0);
}

TEST_F(ResourcesIconsTest, UpdatesRecomposeOnlyChangedPreviewsAndAnnounceEveryCachedSize)
{
    // The manager is constructed before followPreviewsManager(), which takes no argument and so
    // has to find it by itself.
    PreviewsManager_ previews;
    FakeResource* resource = registry.add({ "r", "shelf", A::TEXTURE });
    FakeResource* other = registry.add({ "o", "shelf", A::TEXTURE });
    ResourcesIcons& icons = ResourcesIcons::instance();
    icons.followPreviewsManager();
    QSignalSpy cached(&icons, &ResourcesIcons::cachedPreviewUpdated);
    // These calls put two sizes of one resource and one size of another into the cache. The counts
    // below rest on them: an update of the first resource must announce 32 and 48 and leave the
    // other resource out.
    icons.icon(resource, QSize(32, 32));
    icons.icon(resource, QSize(48, 48));
    icons.icon(other, QSize(32, 32));

    const QIcon red(solid(QSize(48, 48), Qt::red));
    const PreviewsKey key = PreviewsKey::forResource(resource);
    emit previews.previewsUpdated(key, { { QStringLiteral("__DEFAULT_PREVIEW__"), red } });
    ASSERT_EQ(cached.count(), 2);
    EXPECT_EQ(cached.at(0).at(0).value<PreviewsKey>(), key);
    const QIcon composed = icons.icon(resource, QSize(32, 32));
    EXPECT_EQ(composed.pixmap(34, 34).toImage().pixelColor(17, 17), QColor(Qt::red));

    // The same icon again: nothing is composed, yet both sizes are announced.
    emit previews.previewsUpdated(key, { { QStringLiteral("__DEFAULT_PREVIEW__"), red } });
    EXPECT_EQ(cached.count(), 4);
    // Equal cache keys mean the very same icon. A new composition would have received a new key
    // even with identical pixels.
    EXPECT_EQ(icons.icon(resource, QSize(32, 32)).cacheKey(), composed.cacheKey());

    // A stale key (another version) and a key of a resource never asked for announce nothing.
    cached.clear();
    resource->setVersion("v2");
    emit previews.previewsUpdated(key, { { QStringLiteral("__DEFAULT_PREVIEW__"), red } });
    FakeResource* unseen = registry.add({ "u", "shelf", A::TEXTURE });
    emit previews.previewsUpdated(PreviewsKey::forResource(unseen), {});
    EXPECT_EQ(cached.count(), 0);

    // A resource destroyed and a new one at the same address never share a composition.
    const QIcon before = icons.icon(other, QSize(32, 32));
    registry.destroy(other);
    FakeResource* next = registry.add({ "n", "shelf", A::TEXTURE });
    // Whether the address is reused is up to the allocator, so the check runs when it happens and
    // is passed over otherwise.
    if (static_cast<AbstractResource*>(next) == static_cast<AbstractResource*>(other)) {
        EXPECT_NE(icons.icon(next, QSize(32, 32)).cacheKey(), before.cacheKey());
    }
    // An icon too big for the whole cache is still answered.
    EXPECT_EQ(icons.icon(next, QSize(3000, 3000)).availableSizes().value(0), QSize(3300, 3300));
}

TEST_F(ResourcesIconsTest, ToolTipsCarryThePreviewAt256AndTheBadge)
{
    setDefaultPreviewIcon(QIcon(solid(QSize(64, 64), Qt::green)));
    FakeResource* plain = registry.add({ "folder/Plain <b>", "shelf", A::TEXTURE });
    FakeResource* random = registry.add({ "Random", "shelf", A::TEXTURE, { "randomseed" } });
    ResourcesIcons& icons = ResourcesIcons::instance();
    const QString plainTip = icons.toolTip(plain);
    const QString randomTip = icons.toolTip(random);
    // The default preview does not belong to the fixture, so it is put back before the first
    // check. A failing ASSERT below leaves the test at once and would otherwise carry the green
    // icon into later tests.
    setDefaultPreviewIcon(QIcon());

    EXPECT_TRUE(plainTip.startsWith(
        QStringLiteral("<div style=\"margin-right: 2px;\" align=\"center\"><img src=\"data:image/png;base64,")));
    // Of folder/Plain <b> the tip shows the part after the last slash, escaped so that the name
    // cannot act as markup.
    EXPECT_TRUE(plainTip.endsWith(QStringLiteral("<br/>Plain &lt;b&gt;</div>")));
    EXPECT_FALSE(plainTip.contains(QStringLiteral("<table")));
    EXPECT_TRUE(randomTip.contains(QStringLiteral("<br/>Random<table style=\"margin: 0px auto;\">")));
    EXPECT_TRUE(randomTip.contains(QStringLiteral("<span>Includes Randomness</span>")));

    // Captures the encoded image and the width and height written next to it, so that the loop can
    // hold the attributes against the decoded file.
    const QRegularExpression image(
        QStringLiteral("data:image/png;base64,([A-Za-z0-9+/=]+)\" width=\"(\\d+)\" height=\"(\\d+)\""));
    auto match = image.globalMatch(randomTip);
    QStringList sizes;
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        const QString file = dir.filePath(QStringLiteral("tip%1.png").arg(sizes.size()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromBase64(found.captured(1).toLatin1()));
        out.close();
        sizes << run(QStringLiteral("/usr/bin/python3"), { kScripts + QStringLiteral("image_size.py"), file });
        EXPECT_EQ(found.captured(2) + ' ' + found.captured(3), sizes.last());
    }
    // Fixes the number and the order of the images, the preview before the badge. Without it a tip
    // in which the expression matched nothing would pass, as the loop would not run at all.
    EXPECT_EQ(sizes, QStringList({ "256 256", "16 16" }));
}

} // namespace
} // namespace Qvx
