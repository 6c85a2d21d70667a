/*
 * Checks that the build's version constants have the expected form and agree with each other, then
 * compares the revision with the git repository of the sources.
 */
#include "platform/src/BuildInfo.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace Qvx::Platform {
namespace {

TEST(BuildInfo, CarriesTheVersionAndRevisionOfTheBuild)
{
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(BuildInfo::softwareVersion()).hasMatch())
        << BuildInfo::softwareVersion().toStdString();
    EXPECT_GE(BuildInfo::buildNumber(), 0);
    // Put together here from its parts: version "0.1.0", build 0 and a revision starting with
    // f603e65 give "0.1.0+0.f603e65".
    EXPECT_EQ(BuildInfo::fullVersion(),
        QStringLiteral("%1+%2.%3")
            .arg(BuildInfo::softwareVersion())
            .arg(BuildInfo::buildNumber())
            .arg(BuildInfo::sourcesVersion().left(7)));

    QProcess git;
    git.setWorkingDirectory(LIMNEX_SOURCE_DIR);
    git.start("git", { "rev-parse", "HEAD" });
    // Taken when git cannot be started or the sources are in no repository; the build is then
    // expected to have recorded "Unknown".
    if (!git.waitForFinished() || git.exitCode() != 0) {
        EXPECT_EQ(BuildInfo::sourcesVersion(), "Unknown");
        return;
    }
    // The revision is read at build time: it is one of HEAD's, which may have moved on since.
    const QString revision = BuildInfo::sourcesVersion();
    ASSERT_TRUE(QRegularExpression("^[0-9a-f]{40}$").match(revision).hasMatch()) << revision.toStdString();
    QProcess check;
    check.setWorkingDirectory(LIMNEX_SOURCE_DIR);
    // Prints the object's type, so a revision the repository does not know gives no "commit".
    check.start("git", { "cat-file", "-t", revision });
    ASSERT_TRUE(check.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()).trimmed(), "commit");
}

} // namespace
} // namespace Qvx::Platform
