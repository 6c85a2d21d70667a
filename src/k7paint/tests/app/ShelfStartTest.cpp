// The shelves of a real start: the user's shelf and the built-in one are crawled into the library, the user's
// shelf gets its standard folders, and an obsolete copy of the built-in shelf in the user's shelf goes.
#include "k7paint/tests/app/AppProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace Qvx::apptest;

// Seeds a private home with a small user shelf, runs the application once with `--test` until it
// exits, then judges the run by what is left on disk and in the log. The seeding has to come
// before the start, since the folders that already exist then decide which ones get a README. The
// listing and the log are read only after the process has ended.
void writePng(const QString& path, int seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(4, 4, QImage::Format_RGBA8888);
    // The channels stay within 0 to 255 for seeds 0 to 6: seed 4 gives red 160 and green 95. Each
    // seed has its own colour, so no two pictures are alike.
    image.fill(QColor(seed * 40, 255 - seed * 40, 90, 255));
    ASSERT_TRUE(image.save(path, "PNG"));
}

// The files and folders below `root`, relative, sorted.
QStringList listing(const QString& root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so both this list and the expected one are sorted before
    // they are compared.
    paths.sort();
    return paths;
}

TEST(TavrelLimnex, TheShelvesAreCrawledAtStartAndTheUserShelfGetsItsFolders)
{
    PrivateHome home;
    const QString shelf = home.home() + QStringLiteral("/Documents/Quarvex/Tavrel Limnex/shelf");
    for (int i = 0; i < 3; ++i)
        writePng(QStringLiteral("%1/textures/t%2.png").arg(shelf).arg(i), i);
    writePng(shelf + QStringLiteral("/shaders/picture.png"), 4);
    QDir().mkpath(shelf + QStringLiteral("/quarvex"));
    {
        // The inner scope closes the file, which flushes its text to disk before the application
        // starts.
        QFile version(shelf + QStringLiteral("/quarvex/VERSION.txt"));
        ASSERT_TRUE(version.open(QIODevice::WriteOnly));
        version.write("2.0\n");
    }
    DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH), { QStringLiteral("--test") }, home.environment(), 120);
    ASSERT_TRUE(app.process.waitForFinished(110000));
    const QString log = home.log();
    EXPECT_EQ(app.process.exitCode(), 0) << QString::fromLocal8Bit(app.process.readAll()).toStdString();

    QStringList expected;
    for (const char* folder : { "alphas", "colorluts", "effects", "emitters", "environments", "export-presets",
             "generators", "materials", "presets/brushes", "presets/materials", "presets/particles", "presets/tools",
             "procedurals", "receivers", "shaders/custom-ui", "shaders/mdl", "smart-masks", "smart-materials" })
        expected << QString::fromLatin1(folder) << QStringLiteral("%1/README.txt").arg(QString::fromLatin1(folder));
    // The seeded folders existed before the first crawl: they get no README.
    expected << QStringLiteral("shaders") << QStringLiteral("textures");
    // `presets` is listed by itself because only its subfolders are in the loop above, and it has
    // no README of its own.
    expected << QStringLiteral("presets") << QStringLiteral("shaders/picture.png") << QStringLiteral("textures/t0.png")
             << QStringLiteral("textures/t1.png") << QStringLiteral("textures/t2.png");
    expected.sort();
    QStringList found = listing(shelf);
    // Side files the shelf wrote back at exit are its own business.
    found = found.filter(QRegularExpression(QStringLiteral("^((?!\\.qvx_meta).)*$")));
    // The match is exact in both directions, so a `quarvex` folder still in the shelf would fail
    // here as an extra line.
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    QFile readme(shelf + QStringLiteral("/procedurals/README.txt"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    EXPECT_EQ(readme.readAll(), QByteArray("Put here tvar files to be used as procedurals\n"));

    EXPECT_TRUE(log.contains(QStringLiteral("Old Quarvex shelf successfully removed"))) << log.toStdString();
    const int userDuration = log.indexOf(QStringLiteral("Resources crawling duration: "));
    EXPECT_GE(userDuration, 0) << log.toStdString();
    const QRegularExpression durationOf(QStringLiteral("Resources crawling duration: \\d+ ms for:  \"([^\"]+)\""));
    QStringList crawled;
    // Only the last part of each path is kept: a path ending in `/Tavrel Limnex/shelf` gives
    // `shelf`.
    for (auto it = durationOf.globalMatch(log); it.hasNext();)
        crawled << QFileInfo(it.next().captured(1)).fileName();
    EXPECT_TRUE(crawled.contains(QStringLiteral("shelf"))) << log.toStdString();
    EXPECT_TRUE(crawled.contains(QStringLiteral("quarvex"))) << log.toStdString();
    const int userLine = log.indexOf(QStringLiteral("ms for:  \"%1\"").arg(shelf));
    ASSERT_GE(userLine, 0) << log.toStdString();
    // Four files are the three textures plus `shaders/picture.png`. The search starts at the user
    // shelf's own line, so an earlier count cannot satisfy it, and a missing one gives -1, which
    // fails too.
    EXPECT_GT(log.indexOf(QStringLiteral("Loaded 4 files in"), userLine), userLine) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("[DBG ERROR]"))) << log.toStdString();
}

} // namespace
