// Proves that a test executable keeps its settings and files away from the user's and from other test
// executables running at the same time.
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

bool insideTestTempDir(const QString& path)
{
    // The trailing slash keeps a sibling folder whose name merely begins with the run folder's
    // name from matching. The run folder itself does not count as inside either.
    const QString root = QDir(Qvx::testTempDir()).absolutePath() + QLatin1Char('/');
    return QDir(path).absolutePath().startsWith(root);
}

} // namespace

TEST(TestIsolation, StandardLocationsAreInsideTheRunFolder)
{
    // The system's temporary folder is the parent of the run folder and must count as outside,
    // which shows that the helper can answer false before the checks below rely on true.
    ASSERT_FALSE(insideTestTempDir(QDir::tempPath()));
    const struct
    {
        QStandardPaths::StandardLocation location;
        const char* name;
    } cases[] = {
        { QStandardPaths::HomeLocation, "home" },
        { QStandardPaths::DocumentsLocation, "documents" },
        { QStandardPaths::GenericConfigLocation, "generic config" },
        { QStandardPaths::AppConfigLocation, "application config" },
        { QStandardPaths::AppLocalDataLocation, "application data" },
        { QStandardPaths::GenericDataLocation, "generic data" },
        { QStandardPaths::CacheLocation, "cache" },
        { QStandardPaths::RuntimeLocation, "runtime" },
    };
    for (const auto& c : cases) {
        const QString path = QStandardPaths::writableLocation(c.location);
        // QDir reads an empty path as the working directory, so a location Qt cannot provide
        // normally fails here too.
        EXPECT_TRUE(insideTestTempDir(path)) << c.name << ": " << path.toStdString();
    }
    EXPECT_TRUE(insideTestTempDir(QDir::homePath())) << QDir::homePath().toStdString();
}

TEST(TestIsolation, SettingsFileIsInsideTheRunFolder)
{
    // The default constructor derives the file from the organisation and application names that
    // main sets.
    QSettings settings;
    EXPECT_TRUE(insideTestTempDir(settings.fileName())) << settings.fileName().toStdString();
    settings.setValue(QStringLiteral("TestIsolation/probe"), 1);
    // Syncing forces the write now, so that the status covers real file access.
    settings.sync();
    EXPECT_EQ(settings.status(), QSettings::NoError);
}
