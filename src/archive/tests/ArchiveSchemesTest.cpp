// The two archives that carry the application's URL schemes, and the creation helper behind them.

#include "archive/src/ArchiveSchemes.h"

#include "archive/src/FileSystemArchive.h"
#include "archive/src/QtResourceArchive.h"
#include "testsupport/src/GlTestContext.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qvx;

// Each helper hands back an archive that is already registered, and the registration lasts as long
// as the archive does: lookups by URL find it while its unique_ptr holds it and give null once
// both are reset.
TEST(ArchiveSchemes, FileAndQtSchemesAreMountedAndFound)
{
    std::unique_ptr<AbstractArchive> files = createFileScheme();
    std::unique_ptr<AbstractArchive> resources = createQtScheme();
    ASSERT_NE(files, nullptr);
    ASSERT_NE(resources, nullptr);
    EXPECT_TRUE(files->isMounted());
    EXPECT_FALSE(files->isReadOnly());
    EXPECT_TRUE(resources->isReadOnly());

    const QString path = testTempDir() + "/scheme.txt";
    const QUrl fileUrl = QUrl::fromLocalFile(path);
    EXPECT_EQ(AbstractArchive::archiveForUrl(fileUrl), files.get());
    QIODevice* out = files->open(fileUrl, QIODevice::WriteOnly);
    ASSERT_NE(out, nullptr);
    out->write("written");
    files->close(out);
    // The bytes are read with a plain QFile, so the check does not rest on the archive's own
    // reading. It has to come after close().
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "written");

    const QUrl resourceUrl("qt:///archive-tests/data/hello.txt");
    EXPECT_EQ(AbstractArchive::archiveForUrl(resourceUrl), resources.get());
    EXPECT_TRUE(resources->exists(resourceUrl));

    files.reset();
    resources.reset();
    EXPECT_EQ(AbstractArchive::archiveForUrl(fileUrl), nullptr);
    EXPECT_EQ(AbstractArchive::archiveForUrl(resourceUrl), nullptr);
}

TEST(ArchiveSchemes, AnArchiveThatCannotMountIsNotReturned)
{
    EXPECT_EQ(createMountedArchive<FileSystemArchive>(QUrl("http://example.org/"), AbstractArchive::ReadOnly), nullptr);
    EXPECT_EQ(createMountedArchive<QtResourceArchive>(QUrl("file:///")), nullptr);
    // Each root refused above has a scheme its archive does not serve. The lookups show that a
    // failed mount leaves no registration behind, which would otherwise lead to an archive already
    // destroyed.
    EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("http://example.org/a")), nullptr);
    EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("file:///tmp/a")), nullptr);
}
